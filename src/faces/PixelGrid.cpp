// Outline fonts drawn on a pixel grid: every point of every outline on a
// multiple of em/N font units, N the design's dots an em (8 for an 8-dot
// design). Drawn at a whole multiple of N pixels each dot is a square of
// whole pixels; at any other size dots come out one pixel wider or narrower
// here and there, and the design is lost. A dot font drawn by hand with
// its edges a unit or two off an em/N grid (its em no multiple of N) is
// known by its outlines alone: straight edges across and down, no curve.
#include "faces/PixelGrid.h"

#include "faces/Face.h"
#include "faces/FontFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The grids looked for: from a 5-dot design to a 32-dot one.
constexpr int kMinGrid = 5;
constexpr int kMaxGrid = 32;

// A point may miss its grid line by this many font units: a grid of em/N
// units where em is no multiple of N is rounded to whole units.
constexpr long kGridSlack = 1;

// The sample the check reads: ASCII, the kana, and the first kanji the font
// has, at most this many; a font with none of those, its first characters.
// A few hundred outlines decide as well as all of them: a design on a grid
// has every glyph on it, and a free one leaves it within a glyph or two.
constexpr int kSampleKanji = 64;
// A font is taken for dots drawn by hand from its outlines alone only when
// this many glyphs of the sample (a few test fonts' boxes are not a design)
// are straight edges, and three in five of the edges whole dots.
constexpr int kMinDotGlyphs = 64;
constexpr int kSampleOthers = 256;

// The glyphs of the sample, by glyph index, each once.
std::vector<FT_UInt> SampleGlyphs(FT_Face face) {
    std::vector<FT_UInt> glyphs;
    auto add = [&](FT_ULong c) {
        if (const FT_UInt gi = FT_Get_Char_Index(face, c);
            gi != 0 && std::find(glyphs.begin(), glyphs.end(), gi) == glyphs.end())
            glyphs.push_back(gi);
    };
    for (FT_ULong c = 0x21; c <= 0x7E; ++c)
        add(c);
    for (FT_ULong c = 0x3041; c <= 0x30FA; ++c)
        add(c);
    int kanji = 0;
    for (FT_ULong c = 0x4E00; c <= 0x9FFF && kanji < kSampleKanji; ++c)
        if (FT_Get_Char_Index(face, c) != 0) {
            add(c);
            ++kanji;
        }
    if (glyphs.empty()) {
        FT_UInt gi = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &gi);
             gi != 0 && int(glyphs.size()) < kSampleOthers; c = FT_Get_Next_Char(face, c, &gi))
            add(c);
    }
    return glyphs;
}

int MeasureGrid(const std::string& file, int index) {
    faces::Library l;
    if (!l.lib)
        return 0;
    faces::FontData data;
    try {
        data = faces::FontBytes(file);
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
    // Whether every outline is made of dots' edges alone: straight lines
    // across and down, no curve; and the lengths of those edges.
    bool rectilinear = true;
    std::vector<long> edges;
    int glyphs = 0;
    // The glyphs its characters draw: a font's .notdef box is often drawn
    // freely beside a design on a grid.
    for (const FT_UInt gi : SampleGlyphs(face)) {
        if (left == 0 && !rectilinear)
            break;
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        const FT_Outline& o = face->glyph->outline;
        ++glyphs;
        for (int c = 0, start = 0; c < o.n_contours && rectilinear; start = o.contours[c++] + 1)
            for (int p = start; p <= o.contours[c] && rectilinear; ++p) {
                const int q = p < o.contours[c] ? p + 1 : start;
                const FT_Vector a = o.points[p], b = o.points[q];
                rectilinear = FT_CURVE_TAG(o.tags[p]) == FT_CURVE_TAG_ON && (a.x == b.x || a.y == b.y);
                edges.push_back(std::labs(long(b.x - a.x)) + std::labs(long(b.y - a.y)));
            }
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
    // Dots drawn by hand on a grid of their own, their edges a little off
    // it here and there (a dot font whose em is no multiple of its dots): the
    // grid most of the edges are whole dots of.
    if (!rectilinear || glyphs < kMinDotGlyphs || em <= 0)
        return 0;
    int best = 0;
    long bestFit = 0;
    for (int n = kMinGrid; n <= kMaxGrid; ++n) {
        const double dot = double(em) / n;
        long fit = 0;
        for (const long e : edges) {
            const double off = std::abs(double(e) - std::round(double(e) / dot) * dot);
            fit += e > 0 && off <= std::max(2.0, 0.12 * dot);
        }
        if (fit > bestFit) {
            bestFit = fit;
            best = n;
        }
    }
    return bestFit * 10 >= long(edges.size()) * 6 ? best : 0;
}

} // namespace

int PixelGrid(const std::string& file, int index) {
    // Once a face a process: every preview of the same font asks again.
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, int> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (const auto it = known.find({file, index}); it != known.end())
            return it->second;
    }
    const int grid = MeasureGrid(file, index);
    std::lock_guard<std::mutex> hold(lock);
    known[{file, index}] = grid;
    return grid;
}

bool DrawnOnItsGrid(const std::string& file, int face, int em) {
    const int grid = PixelGrid(file, face);
    return grid > 0 && em % grid == 0;
}
