#include "bank/Compose.h"

#include "bank/Legibility.h"
#include "bank/Topology.h"
#include "fontfind/Characters.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A mark's shapes, largest first: rows of '#' (ink) and '.'.
struct MarkShape {
    char32_t Mark;
    bool Below;
    bool Attached; // below: touching the letter (cedilla, ogonek); else one blank row between
    bool Right;    // at the letter's right foot (ogonek)
    std::vector<std::vector<const char*>> Forms;
};

const std::vector<MarkShape>& Marks() {
    static const std::vector<MarkShape> marks = {
        {0x0300, false, false, false, {{"##.", ".##"}}},            // grave
        {0x0301, false, false, false, {{".##", "##."}}},            // acute
        {0x0302, false, false, false, {{".#.", "#.#"}}},            // circumflex
        {0x0303, false, false, false, {{".##.#", "#.##."}}},        // tilde
        {0x0304, false, false, false, {{"####"}}},                  // macron
        {0x0306, false, false, false, {{"#..#", ".##."}}},          // breve
        {0x0307, false, false, false, {{"##"}}},                    // dot above
        {0x0308, false, false, false, {{"#..#"}, {"#.#"}}},         // diaeresis
        {0x030A, false, false, false, {{".#.", "#.#", ".#."}}},     // ring
        {0x030B, false, false, false, {{".#.#", "#.#."}}},          // double acute
        {0x030C, false, false, false, {{"#.#", ".#."}}},            // caron
        {0x0323, true, false, false, {{"##"}}},                     // dot below
        {0x0326, true, false, false, {{".#", "#."}}},               // comma below
        {0x0327, true, true, false, {{".#.", "..#", "##."}, {".#", "##"}}}, // cedilla
        {0x0328, true, true, true, {{".#", "#.", ".##"}, {"#.", ".##"}}},  // ogonek
        {0x0331, true, false, false, {{"####"}}},                   // macron below
    };
    return marks;
}

const MarkShape* ShapeOf(char32_t mark) {
    for (const MarkShape& m : Marks())
        if (m.Mark == mark)
            return &m;
    return nullptr;
}

bool IsBaseLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The parts of cu: its letter and at most a mark above and one below.
struct Parts {
    char16_t Letter = 0;
    const MarkShape* Above = nullptr;
    const MarkShape* Below = nullptr;
};

std::optional<Parts> PartsOf(char16_t cu) {
    if (!((cu >= 0x00C0 && cu <= 0x024F) || (cu >= 0x1E00 && cu <= 0x1EFF)))
        return std::nullopt;
    const std::u32string parts = CanonicalParts(cu);
    if (parts.size() < 2 || parts.size() > 3 || !IsBaseLetter(parts[0]))
        return std::nullopt;
    Parts p;
    p.Letter = char16_t(parts[0]);
    for (std::size_t k = 1; k < parts.size(); ++k) {
        const MarkShape* m = ShapeOf(parts[k]);
        if (!m)
            return std::nullopt;
        const MarkShape*& slot = m->Below ? p.Below : p.Above;
        if (slot)
            return std::nullopt;
        slot = m;
    }
    // Letters whose mark the fonts draw as another shape: the caron of d l t
    // L as an apostrophe beside them, the cedilla of g as a comma above.
    if (p.Above && p.Above->Mark == 0x030C && std::u16string_view(u"dltL").find(p.Letter) != std::u16string_view::npos)
        return std::nullopt;
    if (p.Below && p.Below->Mark == 0x0327 && p.Letter == 'g')
        return std::nullopt;
    return p;
}

using Rows = std::array<std::uint16_t, kCellSize>;

struct Box {
    int x0 = kCellSize, y0 = kCellSize, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
};

Box InkBox(const Rows& rows) {
    Box b;
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (rows[std::size_t(y)] & (0x8000u >> x)) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// The record of cu drawn alone with font; nothing when it is not whole.
std::optional<Rows> DrawnAlone(TCanvas* canvas, const TFont& font, char16_t cu) {
    if (!DrawAlone(canvas, font, cu))
        return std::nullopt;
    const GlyphFacts& f = canvas->LastDraw();
    if (f.Clipped || f.NotRendered || (f.LostStroke && !f.Repaired))
        return std::nullopt;
    Rows rows{};
    TBitmap* cell = canvas->Target();
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (cell->ScanLine(y)[x] & 1)
                rows[std::size_t(y)] |= std::uint16_t(0x8000u >> x);
    return rows;
}

// Rows moved by dx columns and dy rows; nothing when ink would leave the cell.
std::optional<Rows> Moved(const Rows& rows, int dx, int dy) {
    Rows out{};
    for (int y = 0; y < kCellSize; ++y) {
        const std::uint32_t row = rows[std::size_t(y)];
        if (!row)
            continue;
        const int ty = y + dy;
        if (ty < 0 || ty >= kCellSize)
            return std::nullopt;
        const std::uint32_t wide = row << 8; // 8 spare columns either side
        const std::uint32_t moved = dx >= 0 ? wide >> dx : wide << -dx;
        if (moved & ~(std::uint32_t(0xFFFF) << 8))
            return std::nullopt;
        out[std::size_t(ty)] = std::uint16_t(moved >> 8);
    }
    return out;
}

// The dotless form of i or j: the letter's own dotless glyph when the same
// face draws it, else the letter with its dot (the top piece) taken off.
std::optional<Rows> Dotless(char16_t letter, const Rows& rows, std::uint16_t first, BankBytes bank,
                            const GlyphFacts* notes) {
    const char16_t dotless = letter == 'i' ? 0x0131 : 0x0237;
    const GlyphFacts& lf = notes[letter - first];
    const GlyphFacts& df = notes[dotless - first];
    if (df.Source == lf.Source && df.FallbackFace == lf.FallbackFace && df.Range == lf.Range &&
        !df.Bitmap && !df.Clipped) {
        const Rows d = RowsOf(bank.data() + std::size_t(dotless - first) * kGlyphBytes);
        if (!InkBox(d).Empty())
            return d;
    }
    // The dot: the rows above the first blank row under the letter's top.
    const Box b = InkBox(rows);
    int gap = -1;
    for (int y = b.y0; y <= b.y1; ++y)
        if (!rows[std::size_t(y)]) {
            gap = y;
            break;
        }
    if (gap < 0)
        return std::nullopt;
    Rows out = rows;
    for (int y = b.y0; y < gap; ++y)
        out[std::size_t(y)] = 0;
    return out;
}

// A mark's form put into rows with its top-left at (x, y); false where it
// would leave the cell or touch ink already there.
bool Put(Rows& rows, const std::vector<const char*>& form, int x, int y) {
    Rows out = rows;
    for (std::size_t r = 0; r < form.size(); ++r)
        for (int c = 0; form[r][c]; ++c) {
            if (form[r][c] != '#')
                continue;
            const int px = x + c, py = y + int(r);
            if (px < 0 || py < 0 || px >= kCellSize || py >= kCellSize)
                return false;
            const std::uint16_t bit = std::uint16_t(0x8000u >> px);
            if (out[std::size_t(py)] & bit)
                return false;
            out[std::size_t(py)] |= bit;
        }
    rows = out;
    return true;
}

int FormWidth(const std::vector<const char*>& form) {
    return int(std::strlen(form.front()));
}

// The form of m for a letter of box's width: the diaeresis's dots wide apart
// on a wide letter.
const std::vector<const char*>& FormFor(const MarkShape& m, const Box& box, std::size_t k) {
    if (m.Mark == 0x0308 && m.Forms.size() > 1)
        return box.x1 - box.x0 + 1 >= 5 ? m.Forms[0] : m.Forms[1];
    return m.Forms[std::min(k, m.Forms.size() - 1)];
}

// The mark above letter (its rows, box): its bottom row one blank row or
// more over the letter's top, over the letter's ink, where the letter with
// it is nearest its design and furthest from the designs of its letter's
// other accented forms (siblings) as a reader compares them; with no design
// given, centred, one row over. False when it does not fit.
bool PutAbove(Rows& rows, const Box& box, const MarkShape& m, const CellCoverage& design,
              const std::vector<const CellCoverage*>& siblings) {
    const auto& form = FormFor(m, box, 0);
    const int w = FormWidth(form), h = int(form.size());
    const int lowest = box.y0 - 2 - (h - 1); // its top row, lowest it may sit
    if (lowest < 0)
        return false;
    const int centred = std::clamp(int((box.x0 + box.x1) / 2.0 - (w - 1) / 2.0 + 0.5), 0, kCellSize - w);
    if (design.empty())
        return Put(rows, form, centred, lowest);
    std::optional<Rows> best;
    std::pair<long, long> bestScore; // the least margin over the siblings, then nearness
    for (int top = std::max(0, lowest - 1); top <= lowest; ++top)
        for (int x = std::max(0, centred - 2); x <= std::min(kCellSize - w, centred + 2); ++x) {
            Rows tried = rows;
            if (!Put(tried, form, x, top))
                continue;
            const CellInk ink = InkOf(RecordOfRows(tried));
            const std::pair<long, long> score{LeastNearerBy(ink, design, siblings),
                                              -DesignDistance(ink, design)};
            if (!best || score > bestScore) {
                best = tried;
                bestScore = score;
            }
        }
    if (!best)
        return false;
    rows = *best;
    return true;
}

bool PutBelow(Rows& rows, const Box& box, const MarkShape& m) {
    for (std::size_t k = 0; k < m.Forms.size(); ++k) {
        const auto& form = FormFor(m, box, k);
        const int w = FormWidth(form), h = int(form.size());
        const int top = box.y1 + (m.Attached ? 1 : 2);
        if (top + h > kCellSize)
            continue;
        int x = m.Right ? box.x1 - 1 : int((box.x0 + box.x1) / 2.0 - (w - 1) / 2.0 + 0.5);
        if (m.Attached && !m.Right) {
            // The cedilla's stem under the letter's middle column of ink on its last row.
            const std::uint16_t last = rows[std::size_t(box.y1)];
            int from = -1, to = -1;
            for (int c = 0; c < kCellSize; ++c)
                if (last & (0x8000u >> c)) {
                    from = from < 0 ? c : from;
                    to = c;
                }
            if (from >= 0)
                x = (from + to) / 2 - int(std::strchr(form[0], '#') - form[0]);
        }
        x = std::clamp(x, 0, kCellSize - w);
        if (Put(rows, form, x, top))
            return true;
    }
    return false;
}

} // namespace

namespace {

// A letter and its accented forms in the bank, in code point order.
struct Family {
    char16_t Letter;
    std::vector<std::pair<char16_t, Parts>> Forms;
};

// What every family of a bank is composed with.
struct Setting {
    std::uint16_t First;
    BankBytes Bank;
    GlyphFacts* Notes;
    TFont Plain;    // the font's own face alone, for letters a range draws
    TFont Coverage; // the designs at the cell's size
    int EmPixels;
};

// fam's forms composed, drawn on canvas: how many.
int ComposeFamily(const Family& fam, const Setting& s, TCanvas* canvas) {
    const std::uint16_t first = s.First;
    BankBytes bank = s.Bank;
    GlyphFacts* notes = s.Notes;
    const TFont& plain = s.Plain;
    int composed = 0;
    // Each form's design, drawn once: what a mark is placed to be told
    // apart from.
    std::map<char16_t, CellCoverage> designs;
    auto designOf = [&](char16_t cu) -> const CellCoverage& {
        auto it = designs.find(cu);
        if (it == designs.end())
            it = designs.emplace(cu, DesignOf(canvas, s.Coverage, cu)).first;
        return it->second;
    };
    // The letter's other forms with a mark above that the same face draws.
    auto siblings = [&](char16_t cu) {
        std::vector<const CellCoverage*> others;
        const GlyphFacts& f = notes[cu - first];
        for (const auto& [other, parts] : fam.Forms) {
            const GlyphFacts& o = notes[other - first];
            if (other == cu || !parts.Above || parts.Below || o.Source != f.Source ||
                o.FallbackFace != f.FallbackFace || o.Range != f.Range || o.Bitmap)
                continue;
            if (const CellCoverage& d = designOf(other); !d.empty())
                others.push_back(&d);
        }
        return others;
    };
    // Each form as composed, before any is put in the bank.
    struct Made {
        char16_t Cu;
        GlyphRecord Record;
        bool Smaller, SameFace;
        bool DrawnAsLetter; // the font's drawing has its letter's rows
    };
    std::vector<Made> made;
    // The letter as its forms are drawn from, and its design.
    std::optional<Rows> letterDrawn;
    CellCoverage letterDesign;
    for (const auto& [cu, parts] : fam.Forms) {
        const GlyphFacts& f = notes[cu - first];
        const GlyphFacts& lf = notes[fam.Letter - first];
        if (f.Source == TGlyphSource::None || f.Bitmap)
            continue;
        // The letter and its accented form from one outline face: the
        // letter's record, or, where a range draws the letter and the font
        // its accented form, the font's own letter.
        const bool sameFace = f.Source == lf.Source && f.FallbackFace == lf.FallbackFace &&
                              f.Range == lf.Range && !lf.Bitmap && !lf.Clipped;
        const bool fontsOwn = f.Source == TGlyphSource::Font && f.Range < 0;
        if (!sameFace && !fontsOwn)
            continue;
        Rows letter{};
        if (sameFace) {
            letter = RowsOf(bank.data() + std::size_t(fam.Letter - first) * kGlyphBytes);
        } else if (const std::optional<Rows> own = DrawnAlone(canvas, plain, fam.Letter)) {
            letter = *own;
        }
        if (InkBox(letter).Empty())
            continue;
        if (!letterDrawn) {
            letterDrawn = letter;
            letterDesign = sameFace ? designOf(fam.Letter)
                                    : DesignOf(canvas, CoverageFont(plain), fam.Letter);
        }
        if (parts.Above && (fam.Letter == 'i' || fam.Letter == 'j')) {
            const std::optional<Rows> d = Dotless(fam.Letter, letter, first, bank, notes);
            if (!d)
                continue;
            letter = *d;
        }
        const CellCoverage designed = designOf(cu);
        Rows rows = letter;
        bool smaller = false;
        if (parts.Above) {
            Box box = InkBox(rows);
            const std::vector<const CellCoverage*> others = siblings(cu);
            bool put = PutAbove(rows, box, *parts.Above, designed, others);
            // No room over the letter: the letter at a smaller em, on its
            // baseline and centred as it was, from the font's own face.
            if (!put && fontsOwn && fam.Letter >= 'A' && fam.Letter <= 'Z') {
                const Box was = InkBox(letter);
                const int shapes = Topology(InkOf(RecordOfRows(letter)), kCellSize).first;
                for (int em = s.EmPixels - 1; em >= s.EmPixels * 2 / 3 && !put; --em) {
                    TFont less = plain;
                    less.Height = -em;
                    const std::optional<Rows> drawn = DrawnAlone(canvas, less, fam.Letter);
                    if (!drawn)
                        continue;
                    const Box b = InkBox(*drawn);
                    if (b.Empty())
                        continue;
                    const int dx = (was.x0 + was.x1 - b.x0 - b.x1) / 2;
                    const std::optional<Rows> placed = Moved(*drawn, dx, was.y1 - b.y1);
                    if (!placed ||
                        Topology(InkOf(RecordOfRows(*placed)), kCellSize).first != shapes)
                        continue;
                    rows = *placed;
                    box = InkBox(rows);
                    put = PutAbove(rows, box, *parts.Above, designed, others);
                    smaller = put;
                }
            }
            if (!put)
                continue;
        }
        if (parts.Below && !PutBelow(rows, InkBox(letter), *parts.Below))
            continue;
        // Whether the font drew it as its letter with a mark: the rows of
        // the letter the same (an accented letter hinted apart from its
        // letter, an é whose bowl is a row taller than e's, is not).
        const Rows was = RowsOf(bank.data() + std::size_t(cu - first) * kGlyphBytes);
        const Box lb = InkBox(letter);
        bool asLetter = true;
        for (int y = lb.y0; y <= lb.y1; ++y)
            asLetter = asLetter && was[std::size_t(y)] == letter[std::size_t(y)];
        made.push_back({cu, RecordOfRows(rows), smaller, sameFace, asLetter});
    }
    if (made.empty())
        return 0;
    // Each form is composed where the font's drawing is not its letter with
    // a mark, or where composing tells it apart from as many of its letter's
    // other forms (and the letter) as the font's drawing does: at 11 or 12
    // pixels a font's accents can say more than a mark of two rows. Forms
    // are taken in code point order (Latin-1's first), each against the
    // others as already decided.
    auto recordAt = [&](char16_t cu) {
        GlyphRecord r;
        std::memcpy(r.data(), bank.data() + std::size_t(cu - first) * kGlyphBytes, kGlyphBytes);
        return r;
    };
    std::vector<char16_t> members{fam.Letter};
    std::vector<CellInk> ink{InkOf(RecordOfRows(*letterDrawn))};
    for (const Made& m : made) {
        members.push_back(m.Cu);
        ink.push_back(InkOf(recordAt(m.Cu)));
    }
    // How many of the others a reader tells member k apart from, drawn as mine.
    auto design = [&](std::size_t j) -> const CellCoverage& {
        return j == 0 ? letterDesign : designOf(members[j]);
    };
    auto apart = [&](std::size_t k, const CellInk& mine) {
        int n = 0;
        for (std::size_t j = 0; j < members.size(); ++j)
            n += j != k && ToldApart(mine, ink[j], design(k), design(j));
        return n;
    };
    for (std::size_t k = 1; k < members.size(); ++k) {
        const Made& m = made[k - 1];
        CellInk composedInk = InkOf(m.Record);
        if (m.DrawnAsLetter && apart(k, composedInk) < apart(k, ink[k]))
            continue;
        ink[k] = std::move(composedInk);
        std::memcpy(bank.data() + std::size_t(m.Cu - first) * kGlyphBytes, m.Record.data(),
                    kGlyphBytes);
        GlyphFacts& f = notes[m.Cu - first];
        f.Composed = true;
        f.Smaller = m.Smaller;
        f.Moved = false;
        f.Clipped = false;
        f.ClipEdges = 0;
        if (m.SameFace) {
            // Its letter's strokes, as drawn.
            const GlyphFacts& lf = notes[fam.Letter - first];
            f.LostStroke = lf.LostStroke;
            f.Repaired = lf.Repaired;
            f.DrawnWith = lf.DrawnWith;
        }
        ++composed;
    }
    return composed;
}

} // namespace

int ComposeAccented(std::uint16_t first, BankBytes bank, GlyphFacts* notes, BankPainter& painter,
                    const TFont& font) {
    // Latin lives in the first bank.
    if (first > 0x00C0 || first + kGlyphsPerBank <= 0x00C0)
        return 0;
    auto inBank = [&](char16_t cu) { return cu >= first && cu - first < int(kGlyphsPerBank); };
    // The letters with forms to compose, each a family of its own: no form
    // of one depends on another's, so they are drawn on every thread.
    std::map<char16_t, Family> byLetter;
    for (char16_t cu = 0x00C0; cu <= 0x1EFF; ++cu) {
        if (cu == 0x0250)
            cu = 0x1E00;
        if (!inBank(cu))
            continue;
        if (const std::optional<Parts> parts = PartsOf(cu); parts && inBank(parts->Letter)) {
            Family& fam = byLetter[parts->Letter];
            fam.Letter = parts->Letter;
            fam.Forms.emplace_back(cu, *parts);
        }
    }
    std::vector<Family> families;
    for (auto& [letter, fam] : byLetter)
        families.push_back(std::move(fam));
    TFont plain = font;
    plain.Ranges.clear();
    const Setting setting{first, bank, notes, plain, CoverageFont(font),
                          painter.Canvas()->Facts().Em};
    std::atomic<std::size_t> next{0};
    std::atomic<int> composed{0};
    painter.Each([&](TCanvas* canvas) {
        for (std::size_t i; (i = next.fetch_add(1)) < families.size();)
            composed += ComposeFamily(families[i], setting, canvas);
        canvas->Font.Assign(font);
    });
    return composed;
}
