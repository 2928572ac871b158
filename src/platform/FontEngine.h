// Opening fonts and rendering single glyphs as 1-bit ink: the part of the
// drawing layer that speaks to fontconfig and FreeType. Used by the canvas;
// nothing outside src/platform includes this header.
#pragma once

#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One rendered glyph, ink as one byte a pixel (0 or 1).
struct GlyphImage {
    int Left = 0; // columns from the pen position to the image's left edge
    int Top = 0;  // rows from the image's top edge down to the baseline
    int Width = 0;
    int Rows = 0;
    int Advance = 0; // whole pixels
    TGlyphSource Source = TGlyphSource::None;
    std::vector<std::uint8_t> Ink;
};

// Line decorations in whole pixels relative to the baseline (positive = down).
struct Decoration {
    int Offset = 0;
    int Thickness = 1;
};

class Face;
struct FallbackList;

// A TFont opened on this thread: its face at its em, and the faces that stand
// in for code units it lacks. Instances are shared by the canvases of one
// thread and never cross threads.
class OpenFont {
public:
    // Opens (or finds in this thread's cache) the font a TFont names.
    // Throws EFontError when it cannot be opened.
    static std::shared_ptr<OpenFont> For(const TFont& font);

    ~OpenFont();
    const TFontFacts& Facts() const { return facts_; }
    int LineHeight() const { return facts_.Ascent + facts_.Descent; }
    Decoration Underline() const;
    Decoration StrikeOut() const;

    // Renders cp from the face, else (when allowed) from the first fallback
    // face that maps it. The image stays valid until the next call.
    const GlyphImage& Render(char32_t cp, bool allowFallback);
    // The advance alone, without keeping an image.
    int Advance(char32_t cp, bool allowFallback) { return Render(cp, allowFallback).Advance; }

private:
    OpenFont() = default;
    int FallbackFor(char32_t cp);

    TFont request_;
    TFontFacts facts_;
    std::shared_ptr<Face> face_;
    std::unique_ptr<FallbackList> fallbacks_;
    std::vector<std::int16_t> fallbackOf_; // per BMP code unit: -2 unknown, -1 none
    GlyphImage image_;
};

} // namespace platform
