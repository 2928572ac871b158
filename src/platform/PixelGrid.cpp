// Outline fonts drawn on a pixel grid: every point of every outline on a
// multiple of em/N font units, N the design's dots an em (8 for an 8-dot
// design). Drawn at a whole multiple of N pixels each dot is a square of
// whole pixels; at any other size dots come out one pixel wider or narrower
// here and there, and the design is lost.
#include "platform/Fonts.h"

#include "Face.h"
#include "FontFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The grids looked for: from a 5-dot design to a 32-dot one.
constexpr int kMinGrid = 5;
constexpr int kMaxGrid = 32;

// A point may miss its grid line by this many font units: a grid of em/N
// units where em is no multiple of N is rounded to whole units.
constexpr long kGridSlack = 1;

} // namespace

int PixelGrid(const std::string& file, int index) {
    platform::Library l;
    if (!l.lib)
        return 0;
    platform::FontData data;
    try {
        data = platform::FontBytes(file);
    } catch (const EFontError&) {
        return 0;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(l.lib, data->data(), FT_Long(data->size()), index, &face) != 0)
        return 0;
    const long em = FT_IS_SCALABLE(face) ? face->units_per_EM : 0;
    // Grids still possible: a point off a grid line rules that grid out, and
    // the scan stops once none is left (after a glyph or two for a font
    // drawn freely).
    bool possible[kMaxGrid + 1] = {};
    int left = 0;
    for (int n = kMinGrid; n <= kMaxGrid && em > 0; ++n)
        left += possible[n] = true;
    long points = 0;
    // The glyphs its characters draw: a font's .notdef box is often drawn
    // freely beside a design on a grid.
    FT_UInt gi = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0 && left > 0;
         c = FT_Get_Next_Char(face, c, &gi)) {
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        const FT_Outline& o = face->glyph->outline;
        for (int p = 0; p < o.n_points && left > 0; ++p) {
            ++points;
            for (const long v : {long(o.points[p].x), long(o.points[p].y)})
                for (int n = kMinGrid; n <= kMaxGrid; ++n) {
                    if (!possible[n])
                        continue;
                    // v * n / em off a whole number by at most kGridSlack units.
                    const long r = ((v * n) % em + em) % em;
                    if (std::min(r, em - r) > kGridSlack * n) {
                        possible[n] = false;
                        --left;
                    }
                }
        }
    }
    FT_Done_Face(face);
    if (points == 0)
        return 0;
    for (int n = kMinGrid; n <= kMaxGrid; ++n)
        if (possible[n])
            return n;
    return 0;
}
