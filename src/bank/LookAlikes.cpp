#include "bank/LookAlikes.h"

#include "bank/Topology.h"
#include "faces/PixelGrid.h"

#include "format/Format.h"
#include "fontfind/Fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

// The em the designs are compared at, in a square twice as wide: large
// enough that an accent or a stroke's end is many pixels.
constexpr int kDesignEm = 64;
constexpr int kDesignSide = 2 * kDesignEm;
// Designs whose ink differs in more than this share of the larger one's are
// apart (è é differ by their accents, some 15 %; a Latin A and a Greek Alpha
// drawn from one outline by none).
constexpr double kDesignShare = 0.02;

// Box-drawing characters and block elements are drawn to join their
// neighbours: one drawn again would leave a gap in a frame.
bool JoinsNeighbours(char16_t cu) {
    return cu >= 0x2500 && cu <= 0x259F;
}

// The font with each range given the same change as the font.
TFont WithRanges(TFont f, const std::function<void(TFontRange&)>& change) {
    for (TFontRange& r : f.Ranges)
        change(r);
    return f;
}

} // namespace

struct LookAlikes::Drawn {
    bool Ok = false; // drawn, with ink, whole in the cell
    GlyphRecord Record{};
    GlyphFacts Facts;
    long Distance = std::numeric_limits<long>::max();
    std::vector<std::uint8_t> Coverage; // for the coverage rendering
    const TFont* Font = nullptr;        // the rendering; none for the record as it was
    std::vector<std::uint8_t> Ink;      // the cell, a byte a pixel
    bool Graft = false; // the glyph as it was, the rendering's only where designs differ
    bool Elsewhere = false; // it changes the glyph where the designs do not differ
    bool Whole = true;      // it keeps the design's pieces and holes
};

LookAlikes::LookAlikes(const TFont& font) : font_(font) {
    // The design: the outline as drawn, at a large em, with no hinting and
    // no fitting to a cell.
    design_ = WithRanges(font, [](TFontRange& r) {
        r.Height = 0;
        r.Hinting = THinting::None;
        r.Layout = TLayout::Line;
        r.Place = {};
    });
    design_.Height = -kDesignEm;
    design_.Hinting = THinting::None;
    design_.KeepHinting = true;
    design_.Layout = TLayout::Line;
    design_.Place = {};
    design_.Style.Exclude(TFontStyle::fsUnderline);
    design_.Style.Exclude(TFontStyle::fsStrikeOut);

    coverage_ = font;
    coverage_.Raster = TRaster::Coverage;
    coverage_.KeepHinting = true;
    // The other hintings, each kept as FreeType draws it.
    for (THinting h : {THinting::Native, THinting::Auto, THinting::None}) {
        TFont f = WithRanges(font, [h](TFontRange& r) { r.Hinting = h; });
        f.Hinting = h;
        f.KeepHinting = true;
        if (!f.SameFace(font))
            candidates_.push_back(f);
    }
    // An em a pixel smaller, the font's and each range's of its own.
    auto smaller = [](int height) { return height < 0 ? height + 1 : height > 1 ? height - 1 : height; };
    TFont less = WithRanges(font, [&](TFontRange& r) { r.Height = smaller(r.Height); });
    less.Height = smaller(font.Height);
    if (less.Height != font.Height)
        candidates_.push_back(less);
}

LookAlikes::~LookAlikes() = default;

// A drawing thread's designs: the square they are drawn in, and each
// character's design and shape once drawn.
class LookAlikes::Designer {
public:
    Designer(const TFont& design, bool fallback) : design_(design) {
        square_.SetPixelFormat(TPixelFormat::pf8bit);
        square_.SetSize(kDesignSide, kDesignSide);
        square_.Canvas()->SetFallback(fallback);
    }

    // The outline of cu at the design em: the design square's ink, a bit a
    // pixel, row by row.
    const std::vector<std::uint64_t>& Design(char16_t cu) {
        auto& d = designs_[cu];
        if (!d.empty())
            return d;
        TCanvas* c = square_.Canvas();
        c->Brush.Style = TBrushStyle::bsSolid;
        c->Brush.Color = PaletteIndex(0);
        c->FillRect(TRect{0, 0, kDesignSide, kDesignSide});
        c->Font.Assign(design_);
        c->Font.Color = PaletteIndex(255);
        const char16_t text[2] = {cu, 0};
        TRect r{0, 0, kDesignSide, kDesignSide};
        // Placed as a cell places it (a mark centred by its ink), at scale.
        DrawTextW(c->Handle(), text, 1, &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CELL);
        // One bit a pixel, 64 to a word.
        d.assign(std::size_t(kDesignSide) * kDesignSide / 64, 0);
        for (int y = 0; y < kDesignSide; ++y)
            for (int x = 0; x < kDesignSide; ++x)
                if (c->Target()->ScanLine(y)[x] & 1) {
                    const std::size_t p = std::size_t(y) * kDesignSide + std::size_t(x);
                    d[p / 64] |= std::uint64_t(1) << (p % 64);
                }
        return d;
    }

    // Its design's pieces of ink and holes.
    std::pair<int, int> Shape(char16_t cu) {
        const std::vector<std::uint64_t>& bits = Design(cu);
        std::vector<std::uint8_t> ink(std::size_t(kDesignSide) * kDesignSide);
        for (std::size_t p = 0; p < ink.size(); ++p)
            ink[p] = (bits[p / 64] >> (p % 64)) & 1;
        return Topology(ink, kDesignSide);
    }

    // Whether a and b are designed apart: their outlines, drawn unhinted at
    // a large em with the run's font (its ranges and fallback faces alike),
    // differ by more than a small share of their ink.
    bool Differ(char16_t a, char16_t b) {
        const std::vector<std::uint64_t>& da = Design(a);
        const std::vector<std::uint64_t>& db = Design(b);
        long inkA = 0, inkB = 0, apart = 0;
        for (std::size_t i = 0; i < da.size(); ++i) {
            inkA += std::popcount(da[i]);
            inkB += std::popcount(db[i]);
            apart += std::popcount(da[i] ^ db[i]);
        }
        return apart > kDesignShare * double(std::max(inkA, inkB));
    }

private:
    const TFont& design_;
    TBitmap square_;
    std::unordered_map<char16_t, std::vector<std::uint64_t>> designs_;
};

namespace {

// How much each pixel of a cell counts when a rendering is measured against
// a design: where the group's designs differ (an accent's slant, a bar's
// length) up to 65 times what it counts elsewhere, so that the rendering
// taken is the one that keeps what tells the design apart.
std::vector<int> Weights(std::size_t k, const std::vector<std::vector<std::uint8_t>>& coverage) {
    std::vector<int> w(std::size_t(kCellSize) * kCellSize, 1);
    for (std::size_t j = 0; j < coverage.size(); ++j)
        if (j != k)
            for (std::size_t p = 0; p < w.size(); ++p)
                w[p] = std::max(w[p], 1 + 64 * std::abs(int(coverage[k][p]) - int(coverage[j][p])) / 255);
    return w;
}

// How far ink (one byte a pixel) is from a coverage of the cell, by weights:
// with the ink moved by the row or column that brings it nearest, as a
// hinter moves a whole glyph to the grid without changing its design.
long DistanceOf(const std::vector<std::uint8_t>& ink, const std::vector<std::uint8_t>& coverage,
                const std::vector<int>& weights) {
    // What the cell costs blank, and what inking each pixel adds.
    constexpr std::size_t kPixels = std::size_t(kCellSize) * kCellSize;
    std::array<long, kPixels> inked{};
    long blank = 0;
    for (std::size_t p = 0; p < kPixels; ++p) {
        blank += long(weights[p]) * coverage[p];
        inked[p] = long(weights[p]) * (255 - 2 * long(coverage[p]));
    }
    std::array<std::uint8_t, kPixels> xs, ys; // the inked pixels
    std::size_t n = 0;
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (ink[std::size_t(y) * kCellSize + std::size_t(x)]) {
                xs[n] = std::uint8_t(x);
                ys[n++] = std::uint8_t(y);
            }
    long best = std::numeric_limits<long>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            long d = blank;
            for (std::size_t k = 0; k < n; ++k) {
                const int tx = xs[k] + dx, ty = ys[k] + dy;
                if (tx >= 0 && ty >= 0 && tx < kCellSize && ty < kCellSize)
                    d += inked[std::size_t(ty) * kCellSize + std::size_t(tx)];
            }
            // A move costs a little, so that of two equal fits the one in place wins.
            best = std::min(best, d + 16L * (std::abs(dx) + std::abs(dy)));
        }
    return best;
}

// Where the designs of a group differ at the cell's size, and the pixels
// next to it: where a rendering must differ for a reader to tell them
// apart (an accent, not a stray pixel of the letter under it).
std::vector<bool> Telling(std::size_t k, const std::vector<std::vector<std::uint8_t>>& coverage) {
    constexpr int kApart = 40; // of 255
    std::vector<bool> at(std::size_t(kCellSize) * kCellSize, false);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x) {
            const std::size_t p = std::size_t(y) * kCellSize + std::size_t(x);
            for (std::size_t j = 0; j < coverage.size(); ++j)
                if (j != k && std::abs(int(coverage[k][p]) - int(coverage[j][p])) >= kApart)
                    for (int ny = std::max(0, y - 1); ny <= std::min(kCellSize - 1, y + 1); ++ny)
                        for (int nx = std::max(0, x - 1); nx <= std::min(kCellSize - 1, x + 1); ++nx)
                            at[std::size_t(ny) * kCellSize + std::size_t(nx)] = true;
        }
    return at;
}

// Whether two cells' ink (a byte a pixel) differs where telling says.
bool DifferWhere(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                 const std::vector<bool>& telling) {
    for (std::size_t p = 0; p < telling.size(); ++p)
        if (telling[p] && (a[p] != 0) != (b[p] != 0))
            return true;
    return false;
}

std::vector<std::uint8_t> InkOf(const GlyphRecord& record) {
    const auto rows = RowsOf(record.data());
    std::vector<std::uint8_t> ink(std::size_t(kCellSize) * kCellSize);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            ink[std::size_t(y) * kCellSize + std::size_t(x)] = (rows[std::size_t(y)] & (0x8000u >> x)) != 0;
    return ink;
}

// Which characters keep their glyph first when only some can: those most
// often read (ASCII, then the rest of Latin), the font's own before a
// fallback face's, then by code unit.
std::tuple<int, int, int> Priority(char16_t cu, const GlyphFacts& f) {
    return {cu < 0x80 ? 0 : cu < 0x250 ? 1 : 2, f.Source == TGlyphSource::Fallback, int(cu)};
}

} // namespace

LookAlikes::Drawn LookAlikes::Draw(TCanvas* canvas, const TFont& font, char16_t cu,
                                   const std::vector<std::uint8_t>* coverage,
                                   const std::vector<int>& weights) const {
    Drawn d;
    TBitmap* cell = canvas->Target();
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = PaletteIndex(0);
    canvas->Font.Assign(font);
    canvas->Font.Color = PaletteIndex(255);
    canvas->FillRect(TRect{0, 0, kCellSize, kCellSize});
    try {
        DrawCharCell(canvas, 0, 0, cu);
    } catch (const EFontError&) {
        return d; // a candidate whose face cannot be opened is no candidate
    }
    d.Facts = canvas->LastDraw();
    CFormat_1bpp format;
    EncodeGlyph(cell, &format, d.Record.data());
    // A candidate is whole, has every stroke and has ink.
    d.Ok = !d.Facts.Clipped && !d.Facts.NotRendered && !d.Facts.LostStroke &&
           RecordInk(d.Record.data()) > 0;
    if (font.Raster == TRaster::Coverage)
        d.Coverage = canvas->Coverage();
    d.Ink.resize(std::size_t(kCellSize) * kCellSize);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            d.Ink[std::size_t(y) * kCellSize + std::size_t(x)] = cell->ScanLine(y)[x] & 1;
    if (coverage && coverage->size() == d.Ink.size() && weights.size() == d.Ink.size())
        d.Distance = DistanceOf(d.Ink, *coverage, weights);
    return d;
}

// Characters of one record, and what deciding them needs: drawn on any
// drawing thread, decided on the run's.
struct LookAlikes::Group {
    std::vector<char16_t> Members;
    GlyphRecord Record{};
    std::vector<std::uint8_t> RecordInk;
    // The members by design: each cluster's members drawn from one design.
    std::vector<std::vector<char16_t>> Clusters;
    // Per design: its own coverage of the cell (a glyph that cannot be drawn
    // again, its record's ink), whether it keeps the record, its coverage
    // rendering, its shape, and its candidates once drawn.
    std::vector<std::vector<std::uint8_t>> Coverage;
    std::vector<bool> Fixed;
    std::vector<Drawn> CoverageDrawn;
    std::vector<std::pair<int, int>> Shapes;
    std::vector<std::vector<Drawn>> Cands;
    std::vector<std::vector<bool>> Tellings;
    // The designs that cannot be drawn again first, then the most read.
    std::vector<std::size_t> Order;
};

void LookAlikes::Prepare(Group& g, std::uint16_t first, const GlyphFacts* notes,
                         TCanvas* canvas, Designer& designer) const {
    auto inBank = [&](char16_t cu) { return cu >= first && cu - first < int(kGlyphsPerBank); };
    // Movable: a glyph of this bank drawn from an outline.
    auto movable = [&](char16_t cu) {
        if (!inBank(cu) || JoinsNeighbours(cu))
            return false;
        const GlyphFacts& f = notes[cu - first];
        return f.Source != TGlyphSource::None && !f.Bitmap;
    };
    // One glyph of one face is one design, with no need to draw it.
    auto oneGlyph = [&](char16_t a, char16_t b) {
        if (!inBank(a) || !inBank(b))
            return false;
        const GlyphFacts &fa = notes[a - first], &fb = notes[b - first];
        return fa.Glyph != 0 && fa.Glyph == fb.Glyph && fa.Source == fb.Source &&
               fa.FallbackFace == fb.FallbackFace && fa.Range == fb.Range;
    };
    for (char16_t cu : g.Members) {
        auto same = std::find_if(g.Clusters.begin(), g.Clusters.end(), [&](const auto& c) {
            return oneGlyph(c.front(), cu) || !designer.Differ(c.front(), cu);
        });
        if (same == g.Clusters.end())
            g.Clusters.push_back({cu});
        else
            same->push_back(cu);
    }
    const std::size_t n = g.Clusters.size();
    if (n < 2)
        return;
    g.RecordInk = InkOf(g.Record);
    g.Coverage.resize(n);
    g.Fixed.resize(n);
    g.CoverageDrawn.resize(n);
    g.Shapes.resize(n);
    g.Cands.resize(n);
    g.Tellings.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        g.Fixed[k] = std::any_of(g.Clusters[k].begin(), g.Clusters[k].end(),
                                 [&](char16_t cu) { return !movable(cu); });
        if (!g.Fixed[k]) {
            g.CoverageDrawn[k] = Draw(canvas, coverage_, g.Clusters[k].front(), nullptr, {});
            g.Coverage[k] = g.CoverageDrawn[k].Coverage;
            g.Shapes[k] = designer.Shape(g.Clusters[k].front());
        }
        if (g.Coverage[k].size() != g.RecordInk.size()) {
            g.Fixed[k] = true;
            g.Coverage[k].resize(g.RecordInk.size());
            for (std::size_t p = 0; p < g.RecordInk.size(); ++p)
                g.Coverage[k][p] = g.RecordInk[p] ? 255 : 0;
        }
    }
    g.Order.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        g.Order[k] = k;
    auto factsOf = [&](char16_t cu) { return inBank(cu) ? notes[cu - first] : GlyphFacts{}; };
    std::stable_sort(g.Order.begin(), g.Order.end(), [&](std::size_t a, std::size_t b) {
        if (g.Fixed[a] != g.Fixed[b])
            return bool(g.Fixed[a]);
        const char16_t x = g.Clusters[a].front(), y = g.Clusters[b].front();
        return Priority(x, factsOf(x)) < Priority(y, factsOf(y));
    });
    // The first design keeps the record when it can be drawn again (none is
    // then fixed); every other design that can needs its candidates.
    for (std::size_t at = 1; at < n; ++at)
        if (!g.Fixed[g.Order[at]])
            Candidates(g, g.Order[at], canvas);
}

// Each design's candidates: the record as it is, each rendering, and each
// rendering grafted onto the record where the designs differ; those that
// change nothing else first, each group nearest the design first.
const std::vector<LookAlikes::Drawn>& LookAlikes::Candidates(Group& g, std::size_t k,
                                                            TCanvas* canvas) const {
    std::vector<Drawn>& drawn = g.Cands[k];
    if (!drawn.empty())
        return drawn;
    const char16_t rep = g.Clusters[k].front();
    const std::vector<std::uint8_t>& recordInk = g.RecordInk;
    const std::vector<int> weights = Weights(k, g.Coverage);
    g.Tellings[k] = Telling(k, g.Coverage);
    const std::vector<bool>& telling = g.Tellings[k];
    drawn.resize(1);
    drawn[0].Ok = true;
    drawn[0].Record = g.Record;
    drawn[0].Ink = recordInk;
    drawn[0].Distance = DistanceOf(recordInk, g.Coverage[k], weights);
    drawn.push_back(g.CoverageDrawn[k]);
    drawn.back().Font = &coverage_;
    if (drawn.back().Ink.size() == recordInk.size())
        drawn.back().Distance = DistanceOf(drawn.back().Ink, g.Coverage[k], weights);
    for (const TFont& f : candidates_) {
        drawn.push_back(Draw(canvas, f, rep, &g.Coverage[k], weights));
        drawn.back().Font = &f;
    }
    for (std::size_t n = 1, drawnCount = drawn.size(); n < drawnCount; ++n) {
        if (!drawn[n].Ok || drawn[n].Ink.size() != recordInk.size())
            continue;
        Drawn graft = drawn[n];
        std::array<std::uint16_t, kCellSize> rows{};
        for (std::size_t p = 0; p < recordInk.size(); ++p) {
            graft.Ink[p] = telling[p] ? drawn[n].Ink[p] : recordInk[p];
            if (graft.Ink[p])
                rows[p / kCellSize] |= std::uint16_t(0x8000u >> (p % kCellSize));
        }
        graft.Record = RecordOfRows(rows);
        graft.Graft = true;
        graft.Distance = DistanceOf(graft.Ink, g.Coverage[k], weights);
        drawn.push_back(std::move(graft));
    }
    for (Drawn& d : drawn) {
        d.Elsewhere = false;
        for (std::size_t p = 0; p < recordInk.size() && p < d.Ink.size(); ++p)
            if (!telling[p] && (d.Ink[p] != 0) != (recordInk[p] != 0))
                d.Elsewhere = true;
        // A rendering drawn again must keep the design's pieces and
        // holes: an accent apart from its letter, every stroke.
        d.Whole = !d.Font || Topology(d.Ink, kCellSize) == g.Shapes[k];
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return std::tie(a.Elsewhere, a.Distance) < std::tie(b.Elsewhere, b.Distance);
    });
    return drawn;
}

void LookAlikes::Resolve(Group& g, std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                         TCanvas* canvas, std::vector<AlikePair>& alike) {
    const auto& clusters = g.Clusters;
    if (clusters.size() < 2)
        return;
    const GlyphRecord& record = g.Record;
    const std::vector<std::uint8_t>& recordInk = g.RecordInk;
    const std::vector<std::size_t>& order = g.Order;
    // Another character's, outside the group.
    auto taken = [&](const GlyphRecord& r) { return r != record && index_.Taken(r); };
    Drawn asItIs; // the record kept
    asItIs.Ok = true;
    asItIs.Record = record;
    asItIs.Ink = recordInk;
    // The designs settled in turn, each taking the first candidate no other
    // took that differs from theirs where the designs differ (else anywhere).
    // Where one is left with none, the other turns are tried too, and the
    // one that leaves fewest alike is kept.
    struct Turn {
        std::vector<const Drawn*> pick; // per design; nullptr: kept the record, alike
        std::size_t alike = 0;
    };
    auto settle = [&](const std::vector<std::size_t>& turn) {
        Turn t;
        t.pick.assign(clusters.size(), nullptr);
        std::vector<const std::vector<std::uint8_t>*> inks; // taken so far
        std::vector<const GlyphRecord*> records;
        auto claimedRecord = [&](const GlyphRecord& r) {
            return std::any_of(records.begin(), records.end(), [&](const GlyphRecord* c) { return *c == r; });
        };
        for (std::size_t k : turn) {
            if (g.Fixed[k] || (k == turn.front() && !claimedRecord(record))) {
                // It cannot be drawn again, or it is the first of the turn,
                // read most: it keeps the record.
                t.alike += claimedRecord(record);
                if (!g.Fixed[k])
                    t.pick[k] = &asItIs;
                records.push_back(&record);
                inks.push_back(&recordInk);
                continue;
            }
            auto usable = [&](const Drawn& d) {
                return d.Ok && d.Whole && !claimedRecord(d.Record) && !taken(d.Record);
            };
            const auto& drawn = Candidates(g, k, canvas);
            auto pick = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                return usable(d) && std::all_of(inks.begin(), inks.end(), [&](const auto* c) {
                           return DifferWhere(d.Ink, *c, g.Tellings[k]);
                       });
            });
            if (pick == drawn.end())
                pick = std::find_if(drawn.begin(), drawn.end(), usable);
            if (pick == drawn.end()) {
                ++t.alike;
                records.push_back(&record);
                inks.push_back(&recordInk);
                continue;
            }
            t.pick[k] = &*pick;
            records.push_back(&pick->Record);
            inks.push_back(&pick->Ink);
        }
        return t;
    };
    Turn best = settle(order);
    for (std::size_t r = 1; r < order.size() && best.alike > 0; ++r) {
        std::vector<std::size_t> turn(order.begin() + std::ptrdiff_t(r), order.end());
        turn.insert(turn.end(), order.begin(), order.begin() + std::ptrdiff_t(r));
        if (Turn t = settle(turn); t.alike < best.alike)
            best = std::move(t);
    }
    // The designs left with the record: each after the first is still
    // alike with it.
    std::vector<std::size_t> onRecord;
    for (std::size_t k : order)
        if (!best.pick[k] || !best.pick[k]->Font)
            onRecord.push_back(k);
    for (std::size_t n = 1; n < onRecord.size(); ++n)
        for (char16_t cu : clusters[onRecord[n]])
            alike.emplace_back(cu, clusters[onRecord[0]].front());
    // Each design drawn apart names the design it was told apart from: the
    // first left with the record, else the first settled.
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const Drawn* pick = best.pick[k];
        if (!pick)
            continue;
        const std::size_t from = !onRecord.empty() ? onRecord[0] : order[order[0] == k ? 1 : 0];
        const char16_t other = clusters[from].front();
        if (!pick->Font)
            continue; // it keeps its record
        const char16_t rep = clusters[k].front();
        for (char16_t cu : clusters[k]) {
            // A graft is the design's: every character of it takes it.
            Drawn d = cu == rep || pick->Graft ? *pick : Draw(canvas, *pick->Font, cu, nullptr, {});
            if (pick->Graft)
                d.Facts = notes[cu - first];
            if (!d.Ok || (cu != rep && Topology(d.Ink, kCellSize) != g.Shapes[k]) ||
                (d.Record != pick->Record && taken(d.Record))) {
                alike.emplace_back(cu, other);
                continue;
            }
            const std::size_t at = std::size_t(cu - first);
            std::memcpy(bank.data() + at * kGlyphBytes, d.Record.data(), kGlyphBytes);
            GlyphFacts facts = d.Facts;
            // Whether the font's hinting lost a stroke of it is the font's
            // fact, whatever rendering drew it apart.
            facts.Repaired = notes[at].Repaired;
            facts.KeptApart = true;
            facts.KeptApartFrom = other;
            notes[at] = facts;
            index_.Move(cu, record, d.Record);
        }
    }
}

std::vector<AlikePair> LookAlikes::Settle(std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                                          BankPainter& painter) {
    std::vector<AlikePair> alike;
    TCanvas* canvas = painter.Canvas();
    if (!measured_) {
        // A bitmap font, or a font of pixels drawn on its own grid (at a
        // whole multiple of it), is hand-drawn at this size: the set is its
        // designer's, fallback glyphs and all.
        const TFontFacts facts = canvas->Facts();
        handDrawn_ = !facts.Strikes.empty() ||
                     DrawnOnItsGrid(facts.File, facts.FaceIndex, facts.Em);
        measured_ = true;
    }
    // Nothing is drawn again: no record need be looked up.
    if (font_.KeepHinting || handDrawn_)
        return alike;
    // This bank's records beside the earlier banks'.
    std::vector<std::pair<GlyphRecord, char16_t>> inked;
    for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
        const std::uint8_t* r = bank.data() + i * kGlyphBytes;
        if (RecordInk(r) == 0)
            continue;
        GlyphRecord record;
        std::memcpy(record.data(), r, kGlyphBytes);
        index_.Add(record, char16_t(first + i));
        inked.emplace_back(record, char16_t(first + i));
    }
    // The groups, in the bank's order. No group's members change while
    // another is decided (a glyph drawn apart takes a record no other has),
    // so all are found first.
    std::vector<Group> groups;
    std::set<GlyphRecord> done;
    for (const auto& [record, cu] : inked) {
        if (!index_.Shared(record) || !done.insert(record).second)
            continue;
        Group& g = groups.emplace_back();
        g.Members = index_.On(record);
        g.Record = record;
    }
    // What each group needs is drawn on every drawing thread at once; each
    // is decided on this one, in the bank's order, as the records taken so
    // far say.
    // A thread opens the renderings' faces the first time it draws one, so
    // a few groups are drawn on this thread alone.
    constexpr std::size_t kFewGroups = 32;
    std::atomic<std::size_t> next{0};
    auto prepare = [&](TCanvas* c) {
        Designer designer(design_, c->Fallback());
        for (std::size_t i; (i = next.fetch_add(1)) < groups.size();)
            Prepare(groups[i], first, notes, c, designer);
        c->Font.Assign(font_);
    };
    if (groups.size() > kFewGroups)
        painter.Each(prepare);
    else if (!groups.empty())
        prepare(canvas);
    for (Group& g : groups)
        Resolve(g, first, bank, notes, canvas, alike);
    canvas->Font.Assign(font_);
    return alike;
}
