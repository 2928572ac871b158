// One rendered glyph as the drawing layer passes it on.
#pragma once

#include "faces/Font.h"

#include <cstdint>
#include <vector>

namespace faces {

// Glyph images larger than this on either side are cut: no cell or preview
// can show more, and absurd boxes in a hostile font must not cost memory.
constexpr int kMaxImageSide = 512;

// An outline of more points than this is not drawn: the most complex glyph
// of the fonts we know (DejaVu Sans) has some 850, and a 16-dot font drawn
// as a square a dot has at most 1,024, while a hostile font's glyph of
// 30,000 points costs milliseconds at every code point that maps it.
constexpr int kMaxOutlinePoints = 8192;
// A glyph of at least this many outline points is drawn once a face and
// kept, whatever number of code points map to it.
constexpr int kKeptOutlinePoints = 1024;

// One rendered glyph, ink as one byte a pixel (0 or 1).
struct GlyphImage {
    int Left = 0; // columns from the pen position to the image's left edge
    int Top = 0;  // rows from the image's top edge down to the baseline
    int Width = 0;
    int Rows = 0;
    int Advance = 0;  // whole pixels
    GlyphFacts Facts; // its source, how it was drawn (nothing of clipping: that is the canvas's)
    // The line of the face the glyph came from: a fallback face is laid out
    // in a cell by its own line, at the size that fits the font's.
    int LineAscent = 0;
    int LineHeight = 0;
    std::vector<std::uint8_t> Ink;
    // Drawn as TRaster::Coverage: how much of each pixel the outline covers,
    // 0 to 255, in Ink's shape. Empty otherwise.
    std::vector<std::uint8_t> Coverage;

    void Clear() {
        Left = Top = Width = Rows = Advance = 0;
        Facts = {};
        LineAscent = LineHeight = 0;
        Ink.clear();
        Coverage.clear();
    }
};

} // namespace faces
