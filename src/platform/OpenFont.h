// A TFont opened on one thread: the face it names and the faces that stand in
// for code units it lacks. What the canvas holds; private to the drawing layer.
#pragma once

#include "Face.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FallbackList;

// Instances are shared by the canvases of one thread and never cross threads.
class OpenFont {
public:
    // Opens (or finds in this thread's cache) the font a TFont names.
    // Throws EFontError when it cannot be opened.
    static std::shared_ptr<OpenFont> For(const TFont& font);

    ~OpenFont();
    const TFontFacts& Facts() const { return facts_; }
    int LineHeight() const { return facts_.Ascent + facts_.Descent; }
    Decoration Underline() const { return face_->Underline(); }
    Decoration StrikeOut() const { return face_->StrikeOut(); }

    // Renders cp from the face, else (when allowed) from the first fallback
    // face that maps it; an image with Source None when no face has it. The
    // image stays valid until the next call.
    const GlyphImage& Render(char32_t cp, bool allowFallback);

private:
    OpenFont() = default;
    int FallbackFor(char32_t cp);

    TFont request_;
    TFontFacts facts_;
    std::shared_ptr<Face> face_;
    std::unique_ptr<FallbackList> fallbacks_; // looked up on the first missing code unit
    std::vector<std::int16_t> fallbackOf_;    // per BMP code unit: -2 unknown, -1 none
    GlyphImage image_;
};

} // namespace platform
