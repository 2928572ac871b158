// The em layout's classes of running text (ASCII, and the other Latin,
// Greek, Cyrillic and punctuation): which class a character is in, and the
// em and baseline each class is drawn at so that its glyphs are whole and
// its lines keep one baseline.
#include "glyph/OpenFont.h"

#include "glyph/FontCache.h"
#include "fontfind/FontLookup.h"
#include "faces/PixelGrid.h"
#include "fontfind/Fonts.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>

namespace glyph {

namespace {

// The classes of running text the em layout places apart from the em box,
// each by its code points.
struct TextClassRanges {
    const char* Name;
    std::vector<std::pair<char32_t, char32_t>> Ranges;
};
const TextClassRanges kTextClasses[] = {
    {"ASCII", {{0x21, 0x7E}}},
    {"other Latin, Greek, Cyrillic and punctuation",
     {{0xA1, 0x2FF},     // Latin-1, Latin Extended-A and -B, IPA, modifier letters
      {0x370, 0x52F},    // Greek, Cyrillic
      {0x1E00, 0x1FFF},  // Latin Extended Additional, Greek Extended
      {0x2010, 0x205E},  // general punctuation
      {0x20A0, 0x20BF}}} // currency
};
constexpr int kTextClassCount = int(sizeof kTextClasses / sizeof kTextClasses[0]);

} // namespace

int OpenFont::TextClassOf(char32_t cp, const faces::GlyphImage& atEm) const {
    // A glyph as wide as the em is a full-width design; not an ASCII letter
    // or digit, whose advance may round up to the em (a wide M or W) in a
    // font whose Latin is proportional.
    const bool alnum = cp < 0x80 && std::isalnum(int(cp));
    if (atEm.Advance >= facts_.Em && !alnum)
        return -1;
    for (int k = 0; k < kTextClassCount; ++k)
        for (const auto& [first, last] : kTextClasses[k].Ranges)
            if (cp >= first && cp <= last)
                return k;
    return -1;
}

namespace {

// How far the ink of glyph images reaches above their baseline (the top row
// counted) and below it, the most of any: the rows a class needs.
struct InkReach {
    int Above = 0, Below = 0;
    void Add(const faces::GlyphImage& g) {
        int x0, x1, y0, y1;
        if (!InkBox(g, x0, x1, y0, y1))
            return;
        Above = std::max(Above, g.Top - y0);
        Below = std::max(Below, y1 - g.Top + 1);
    }
    bool WholeAt(int baseline, int cellHeight) const {
        return Above <= baseline && Below <= cellHeight - baseline;
    }
};

// How many of reaches are whole on baseline b.
int WholeCount(const std::vector<InkReach>& reaches, int b, int cellHeight) {
    return int(std::count_if(reaches.begin(), reaches.end(),
                             [&](const InkReach& r) { return r.WholeAt(b, cellHeight); }));
}

// The rows the lowercase letters of Latin-1 and Latin Extended-A need, each
// drawn by face (narrower than its em, as running text is).
std::vector<InkReach> LowercaseReach(const faces::Face& face) {
    std::vector<InkReach> lower;
    faces::GlyphImage g;
    for (char32_t cp = 0xDF; cp <= 0x17F; ++cp) {
        const unsigned gi = face.GlyphIndex(cp);
        if (!gi || !u_islower(UChar32(cp)))
            continue;
        g.Clear();
        if (face.Render(gi, g) && g.Advance < face.Em())
            lower.emplace_back().Add(g);
    }
    return lower;
}


// At most this share of a class, and at least one glyph, may be placed on
// its own so that the rest keep the font's em: one low line or one tall
// accented capital does not make a whole alphabet smaller.
constexpr int kAloneShare = 50; // one in fifty
// Of the lowercase accented letters set with ASCII, the tallest one in ten
// (an accent over an ascender: ĥ ĺ ľ) may be drawn smaller or with its
// accent closer rather than the whole of Latin made smaller for them.
constexpr int kLatinShare = 10;

} // namespace

const OpenFont::TextPlacement& OpenFont::PlaceTextClass(int k, int cellWidth, int cellHeight) {
    TextPlacement& p = PlaceClass(k, cellWidth, cellHeight);
    if (k == 0 && !p.LatinChecked) {
        p.LatinChecked = true;
        SetLatinOnOneLine(p, cellHeight);
    }
    return p;
}

void OpenFont::SetLatinOnOneLine(TextPlacement& p, int cellHeight) {
    if (!p.Facts.Placed || !p.Facts.Whole || !p.Drawn)
        return;
    const std::vector<InkReach> lower = LowercaseReach(*p.Drawn);
    const int allowed = std::max(1, int(lower.size()) / kLatinShare);
    if (WholeCount(lower, p.Facts.Baseline, cellHeight) >= int(lower.size()) - allowed)
        return;
    // A pixel font drawn at a whole multiple of its grid keeps its em: its
    // dots are its design.
    if (DrawnOnItsGrid(facts_.File, facts_.FaceIndex, facts_.Em))
        return;
    std::vector<unsigned> ascii;
    faces::GlyphImage g;
    for (char32_t cp = 0x21; cp <= 0x7E; ++cp)
        if (const unsigned gi = face_->GlyphIndex(cp)) {
            g.Clear();
            if (face_->Render(gi, g) && TextClassOf(cp, g) == 0)
                ascii.push_back(gi);
        }
    const int box = p.Facts.EmBoxBaseline;
    int baseline = -1;
    const faces::Face* fitting = LargestFitting(
        *face_, facts_.File, facts_.FaceIndex, p.Facts.Em - 1, [&](const faces::Face& face) {
            InkReach all;
            for (unsigned gi : ascii) {
                g.Clear();
                if (face.Render(gi, g))
                    all.Add(g);
            }
            const std::vector<InkReach> small = LowercaseReach(face);
            const int need = int(small.size()) - std::max(1, int(small.size()) / kLatinShare);
            baseline = -1;
            for (int b = 0; b <= cellHeight; ++b)
                if (all.WholeAt(b, cellHeight) && WholeCount(small, b, cellHeight) >= need &&
                    (baseline < 0 || std::abs(b - box) < std::abs(baseline - box)))
                    baseline = b;
            return baseline >= 0;
        });
    if (!fitting)
        return;
    p.Facts.Em = fitting->Em();
    p.Drawn = fitting;
    p.Facts.Baseline = baseline;
    p.Alone.clear();
    p.Facts.Alone.clear();
}

OpenFont::TextPlacement& OpenFont::PlaceClass(int k, int cellWidth, int cellHeight) {
    TextPlacement& p = textClass_[{k, cellWidth, cellHeight}];
    p.Facts.Name = kTextClasses[k].Name;
    if (p.Computed || request_.Layout != TLayout::Em || !face_->StrikeSizes().empty())
        return p;
    p.Computed = true;
    // The class, and the rows each of its glyphs needs, at the font's em.
    struct Member {
        char32_t cp;
        unsigned gi;
        InkReach reach;
    };
    std::vector<Member> members;
    faces::GlyphImage g;
    InkReach reach;
    for (const auto& [first, last] : kTextClasses[k].Ranges)
        for (char32_t cp = first; cp <= last; ++cp) {
            const unsigned gi = face_->GlyphIndex(cp);
            if (!gi)
                continue;
            g.Clear();
            if (!face_->Render(gi, g))
                continue;
            if (TextClassOf(cp, g) == k) {
                members.push_back({cp, gi, {}});
                members.back().reach.Add(g);
                reach.Add(g);
            } else if (HasInkByNature(cp)) {
                p.Facts.LeftOut.push_back(cp); // a full-width design, left in the em box
            }
        }
    p.Facts.Glyphs = int(members.size());
    p.Facts.EmBoxBaseline = (cellHeight - LineHeight()) / 2 + facts_.Ascent;
    if (members.empty())
        return p;
    p.Facts.Placed = true;
    const int box = p.Facts.EmBoxBaseline;
    // Latin, Greek, Cyrillic and their punctuation are set with ASCII: at its
    // em and on its baseline, so that "café" reads as one word. The few that
    // are not whole there are placed on their own.
    if (k > 0) {
        const TextPlacement& ascii = PlaceTextClass(0, cellWidth, cellHeight);
        if (ascii.Facts.Placed && ascii.Facts.Whole && ascii.Drawn) {
            p.Facts.Em = ascii.Facts.Em;
            p.Facts.Baseline = ascii.Facts.Baseline;
            p.Drawn = ascii.Drawn;
            for (Member& m : members) {
                if (ascii.Drawn != face_.get()) {
                    g.Clear();
                    m.reach = {};
                    if (ascii.Drawn->Render(m.gi, g))
                        m.reach.Add(g);
                }
                if (!m.reach.WholeAt(p.Facts.Baseline, cellHeight)) {
                    // A letter keeps the line's baseline, drawn smaller where
                    // it must be (an accented capital); anything else moves
                    // as little as keeps it whole.
                    if (!u_isalpha(UChar32(m.cp))) {
                        p.Alone[m.gi] = PlaceAlone(m.gi, p.Facts.Em, p.Facts.Baseline, cellHeight);
                        p.Facts.Alone.push_back(m.cp);
                        continue;
                    }
                    // Its accent drawn closer to the letter where a gap
                    // between them leaves room, as a hand-drawn font draws it.
                    const int over = m.reach.Above - p.Facts.Baseline;
                    g.Clear();
                    if (over > 0 && m.reach.Below <= cellHeight - p.Facts.Baseline &&
                        p.Drawn->Render(m.gi, g) && AccentCloser(g, over)) {
                        p.Closer[m.gi] = over;
                        p.Facts.Closer.push_back(m.cp);
                        continue;
                    }
                    p.Alone[m.gi] =
                        PlaceOnBaseline(m.gi, p.Facts.Em, p.Facts.Baseline, cellHeight);
                    p.Facts.Alone.push_back(m.cp);
                }
            }
            return p;
        }
    }
    // At the font's em, the baseline that keeps the most whole, nearest the
    // em box's; where all but a few are whole there, those few are placed
    // on their own and the rest keep the em.
    if (reach.Above + reach.Below > cellHeight) {
        // For ASCII, of the baselines that keep as many whole, the one that
        // keeps the most lowercase accented letters whole too.
        const std::vector<InkReach> lower =
            k == 0 ? LowercaseReach(*face_) : std::vector<InkReach>{};
        int best = box, bestWhole = -1, bestLower = -1;
        for (int b = 0; b <= cellHeight; ++b) {
            int whole = 0;
            for (const Member& m : members)
                whole += m.reach.WholeAt(b, cellHeight);
            const int lowerWhole = WholeCount(lower, b, cellHeight);
            if (whole > bestWhole || (whole == bestWhole && lowerWhole > bestLower) ||
                (whole == bestWhole && lowerWhole == bestLower &&
                 std::abs(b - box) < std::abs(best - box)))
                best = b, bestWhole = whole, bestLower = lowerWhole;
        }
        const int alone = int(members.size()) - bestWhole;
        if (alone <= std::max(1, int(members.size()) / kAloneShare)) {
            p.Facts.Em = facts_.Em;
            p.Facts.Baseline = best;
            p.Drawn = face_.get();
            for (const Member& m : members)
                if (!m.reach.WholeAt(best, cellHeight)) {
                    p.Alone[m.gi] = PlaceAlone(m.gi, facts_.Em, best, cellHeight);
                    p.Facts.Alone.push_back(m.cp);
                }
            return p;
        }
    }
    // The largest em, from the font's down, at which every one is whole down
    // the cell. Across, each glyph is centred by its advance as any other,
    // and a glyph wider than the cell is not the class's matter.
    const faces::Face* fitting = LargestFitting(
        *face_, facts_.File, facts_.FaceIndex, facts_.Em, [&](const faces::Face& face) {
            if (&face != face_.get()) {
                reach = {};
                for (const Member& m : members) {
                    g.Clear();
                    if (face.Render(m.gi, g))
                        reach.Add(g);
                }
            }
            return reach.Above + reach.Below <= cellHeight;
        });
    if (fitting) {
        p.Facts.Em = fitting->Em();
        p.Drawn = fitting;
        // As near the em box's baseline as keeps them all whole; for ASCII,
        // of those baselines the one on which most lowercase letters of
        // Latin-1 and Latin Extended-A, accents and all, are whole too, so
        // that "café" is set on one line at one size.
        p.Facts.Baseline = std::clamp(box, reach.Above, cellHeight - reach.Below);
        if (k == 0) {
            const std::vector<InkReach> lower = LowercaseReach(*fitting);
            int best = p.Facts.Baseline;
            for (int b = reach.Above; b <= cellHeight - reach.Below; ++b)
                if (WholeCount(lower, b, cellHeight) > WholeCount(lower, best, cellHeight) ||
                    (WholeCount(lower, b, cellHeight) == WholeCount(lower, best, cellHeight) &&
                     std::abs(b - box) < std::abs(best - box)))
                    best = b;
            p.Facts.Baseline = best;
        }
        return p;
    }
    // Nothing fits: the em box's placement, as before.
    p.Facts.Whole = false;
    p.Facts.Em = facts_.Em;
    p.Facts.Baseline = box;
    p.Drawn = face_.get();
    return p;
}

std::pair<const faces::Face*, int> OpenFont::PlaceAlone(unsigned gi, int from, int baseline,
                                                 int cellHeight) {
    // Moved as little from the class's baseline as makes it whole; taller
    // than the cell, drawn at the largest smaller em at which it fits.
    faces::GlyphImage g;
    InkReach r;
    const faces::Face* fitting =
        LargestFitting(*face_, facts_.File, facts_.FaceIndex, from, [&](const faces::Face& face) {
            g.Clear();
            r = {};
            if (face.Render(gi, g))
                r.Add(g);
            return r.Above + r.Below <= cellHeight;
        });
    if (!fitting)
        return {from == facts_.Em ? face_.get() : &SmallerFace(facts_.File, facts_.FaceIndex, from),
                baseline};
    return {fitting, std::clamp(baseline, r.Above, cellHeight - r.Below)};
}

std::pair<const faces::Face*, int> OpenFont::PlaceOnBaseline(unsigned gi, int from, int baseline,
                                                      int cellHeight) {
    faces::GlyphImage g;
    const faces::Face* fitting =
        LargestFitting(*face_, facts_.File, facts_.FaceIndex, from, [&](const faces::Face& face) {
            g.Clear();
            InkReach r;
            if (face.Render(gi, g))
                r.Add(g);
            return r.WholeAt(baseline, cellHeight);
        });
    if (!fitting)
        return PlaceAlone(gi, from, baseline, cellHeight);
    return {fitting, baseline};
}

std::vector<TextClassFacts> OpenFont::TextClasses(int cellWidth, int cellHeight) {
    std::vector<TextClassFacts> all;
    for (int k = 0; k < kTextClassCount; ++k)
        all.push_back(PlaceTextClass(k, cellWidth, cellHeight).Facts);
    all.push_back(face_->StrikePlacement(cellHeight));
    return all;
}

// Moves the ink above the first gap of blank rows in a glyph (its accent)
// down by n rows, the gap keeping at least one row; false, the glyph as it
// was, when there is no such gap.
bool AccentCloser(faces::GlyphImage& g, int n) {
    auto blank = [&](int y) {
        const auto row = g.Ink.begin() + std::ptrdiff_t(y) * g.Width;
        return std::none_of(row, row + g.Width, [](std::uint8_t v) { return v != 0; });
    };
    int top = 0;
    while (top < g.Rows && blank(top))
        ++top;
    int gap = top;
    while (gap < g.Rows && !blank(gap))
        ++gap;
    int below = gap;
    while (below < g.Rows && blank(below))
        ++below;
    if (gap >= g.Rows || below >= g.Rows || below - gap <= n)
        return false;
    for (int y = gap - 1; y >= top; --y) {
        std::copy_n(g.Ink.begin() + std::ptrdiff_t(y) * g.Width, g.Width,
                    g.Ink.begin() + std::ptrdiff_t(y + n) * g.Width);
        std::fill_n(g.Ink.begin() + std::ptrdiff_t(y) * g.Width, g.Width, std::uint8_t(0));
    }
    return true;
}

} // namespace glyph
