// One FreeType face at one pixel size: its line metrics and decorations, and
// its glyphs rendered as 1-bit ink.
#pragma once

#include "FontFile.h"
#include "platform/Graphics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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

    void Clear() {
        Left = Top = Width = Rows = Advance = 0;
        Source = TGlyphSource::None;
        Ink.clear();
    }
};

// Line decorations in whole pixels relative to the baseline (positive = down).
struct Decoration {
    int Offset = 0;
    int Thickness = 1;
};

// A FreeType library instance; faces keep theirs alive. One a thread.
struct Library {
    FT_Library lib = nullptr;
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

class Face {
public:
    // Opens face index of file at the size request asks for (its Height), with
    // bold and italic simulated where request asks for them and the face has
    // neither. Throws EFontError naming the file when it cannot be opened or sized.
    Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face ft() const { return face_; }
    int Em() const { return em_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    std::string Family() const { return face_->family_name ? face_->family_name : ""; }
    Decoration Underline() const { return underline_; }
    Decoration StrikeOut() const { return strike_; }

    // The glyph index of a Unicode code point, 0 when the face has none.
    unsigned GlyphIndex(char32_t cp) const;
    // Renders glyph index gi into img (Source untouched). False, with img
    // empty, when FreeType cannot load or render it.
    bool Render(unsigned gi, GlyphImage& img) const;

private:
    void ChooseSize(const TFont& request);
    void Metrics();

    std::shared_ptr<Library> lib_;
    FontData data_; // the file's bytes, alive as long as the face
    FT_Face face_ = nullptr;
    int em_ = 0;
    int ascent_ = 0, descent_ = 0;
    bool symbolMap_ = false;
    bool boldSynth_ = false, italicSynth_ = false;
    Decoration underline_, strike_;
    mutable std::vector<std::uint8_t> scratch_; // reused by every bold glyph
};

} // namespace platform
