#include "bank/LookAlikes.h"

#include "bank/Compose.h"
#include "bank/Designs.h"
#include "bank/Legibility.h"
#include "bank/Topology.h"
#include "faces/PixelGrid.h"

#include "format/Format.h"
#include "fontfind/Characters.h"
#include "fontfind/Fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace {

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
};

LookAlikes::LookAlikes(const TFont& font) : font_(font) {
    design_ = DesignFont(font);

    coverage_ = CoverageFont(font);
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

// Which characters keep their glyph first when only some can: those most
// often read (ASCII, the rest of Latin, JIS X 0208's kana, kanji and
// punctuation), the font's own before a fallback face's, then by code unit.
std::tuple<int, int, int> Priority(char16_t cu, const GlyphFacts& f) {
    return {TextRank(cu), f.Source == TGlyphSource::Fallback, int(cu)};
}

} // namespace

LookAlikes::Drawn LookAlikes::Draw(TCanvas* canvas, const TFont& font, char16_t cu,
                                   const std::vector<std::uint8_t>* coverage,
                                   const std::vector<int>& weights) const {
    Drawn d;
    TBitmap* cell = canvas->Target();
    if (!DrawAlone(canvas, font, cu))
        return d; // a candidate whose face cannot be opened is no candidate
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
        d.Distance = DesignDistance(d.Ink, *coverage, weights);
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
    std::vector<std::optional<std::pair<int, int>>> Shapes; // drawn when first asked
    std::vector<std::vector<Drawn>> Cands;
    std::vector<std::vector<bool>> Tellings;
    // The designs, the most read first, and how much each is read (its text
    // rank, and whether a fallback face draws it).
    std::vector<std::size_t> Order;
    std::vector<std::pair<int, int>> Ranks;
};

void LookAlikes::Prepare(Group& g, std::uint16_t first, const GlyphFacts* notes,
                         TCanvas* canvas) const {
    auto inBank = [&](char16_t cu) { return cu >= first && cu - first < int(kGlyphsPerBank); };
    // Movable: a glyph of this bank drawn from an outline.
    auto movable = [&](char16_t cu) {
        if (!inBank(cu) || JoinsNeighbours(cu))
            return false;
        const GlyphFacts& f = notes[cu - first];
        return f.Source != TGlyphSource::None && !f.Bitmap && !f.Composed;
    };
    // One glyph of one face is one design, with no need to draw it.
    auto oneGlyph = [&](char16_t a, char16_t b) {
        if (!inBank(a) || !inBank(b))
            return false;
        const GlyphFacts &fa = notes[a - first], &fb = notes[b - first];
        return fa.Glyph != 0 && fa.Glyph == fb.Glyph && fa.Source == fb.Source &&
               fa.FallbackFace == fb.FallbackFace && fa.Range == fb.Range;
    };
    // The members by design: one glyph of one face, one character to
    // Unicode, or designs no reader tells apart at the cell's size (their
    // coverage of it the same to a pixel's worth) are one; but two
    // characters of text (ASCII, Latin, JIS X 0208) are one only where
    // their outlines drawn large are (ー and 一 may differ by less than a
    // pixel's worth at the cell and still be two designs to name).
    auto oneDesign = [&](char16_t a, char16_t b, const CellCoverage& ca, const CellCoverage& cb) {
        if (oneGlyph(a, b) || SameCharacter(a, b))
            return true;
        if (DesignsDiffer(ca, cb))
            return false;
        return TextRank(a) == 3 || TextRank(b) == 3 || !DesignsOf(canvas).Differ(a, b);
    };
    g.RecordInk = InkOf(g.Record);
    std::vector<Drawn> covered; // each cluster's first member's coverage
    for (char16_t cu : g.Members) {
        Drawn c = Draw(canvas, coverage_, cu, nullptr, {});
        if (c.Coverage.size() != g.RecordInk.size())
            c.Coverage = AsDesign(g.RecordInk); // no outline: the record is its design
        std::size_t k = 0;
        while (k < g.Clusters.size() &&
               !oneDesign(g.Clusters[k].front(), cu, covered[k].Coverage, c.Coverage))
            ++k;
        if (k == g.Clusters.size()) {
            g.Clusters.push_back({cu});
            covered.push_back(std::move(c));
        } else {
            g.Clusters[k].push_back(cu);
        }
    }
    const std::size_t n = g.Clusters.size();
    if (n < 2)
        return;
    g.Coverage.resize(n);
    g.Fixed.resize(n);
    g.CoverageDrawn = std::move(covered);
    g.Shapes.assign(n, std::nullopt);
    g.Cands.resize(n);
    g.Tellings.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        g.Fixed[k] = std::any_of(g.Clusters[k].begin(), g.Clusters[k].end(),
                                 [&](char16_t cu) { return !movable(cu); });
        // A design that cannot be drawn again is measured as its record.
        g.Coverage[k] = g.Fixed[k] ? AsDesign(g.RecordInk) : g.CoverageDrawn[k].Coverage;
    }
    g.Order.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        g.Order[k] = k;
    auto factsOf = [&](char16_t cu) { return inBank(cu) ? notes[cu - first] : GlyphFacts{}; };
    // The character read most keeps its glyph, whether or not it could be
    // drawn again.
    std::stable_sort(g.Order.begin(), g.Order.end(), [&](std::size_t a, std::size_t b) {
        const char16_t x = g.Clusters[a].front(), y = g.Clusters[b].front();
        return Priority(x, factsOf(x)) < Priority(y, factsOf(y));
    });
    g.Ranks.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t cu = g.Clusters[k].front();
        const auto [rank, fallback, unit] = Priority(cu, factsOf(cu));
        g.Ranks[k] = {rank, fallback};
    }
    // The first keeps the record: a design that the record is as near as
    // the first's can be drawn no way a reader tells from the first. It is
    // left as it is.
    const std::size_t head = g.Order[0];
    for (std::size_t at = 1; at < n; ++at) {
        const std::size_t k = g.Order[at];
        if (!g.Fixed[k] && NearerBy(g.RecordInk, g.Coverage[head], g.Coverage[k]) <= 0)
            g.Fixed[k] = true;
    }
    // The first design keeps the record; every other design that can be
    // drawn again needs its candidates (its shape is drawn only for a
    // candidate that passes every other test).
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
    drawn[0].Distance = DesignDistance(recordInk, g.Coverage[k], weights);
    drawn.push_back(g.CoverageDrawn[k]);
    drawn.back().Font = &coverage_;
    if (drawn.back().Ink.size() == recordInk.size())
        drawn.back().Distance = DesignDistance(drawn.back().Ink, g.Coverage[k], weights);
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
        graft.Distance = DesignDistance(graft.Ink, g.Coverage[k], weights);
        drawn.push_back(std::move(graft));
    }
    for (Drawn& d : drawn) {
        d.Elsewhere = false;
        for (std::size_t p = 0; p < recordInk.size() && p < d.Ink.size(); ++p)
            if (!telling[p] && (d.Ink[p] != 0) != (recordInk[p] != 0))
                d.Elsewhere = true;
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
    const CellInk& recordInk = g.RecordInk;
    const std::vector<std::size_t>& order = g.Order;
    // Another character's, outside the group.
    auto taken = [&](const GlyphRecord& r) { return r != record && index_.Taken(r); };
    // A glyph drawn again must keep its design's pieces and holes: an accent
    // apart from its letter, every stroke. The design's are drawn once a
    // design, when first asked.
    auto whole = [&](const CellInk& ink, std::size_t k) {
        if (!g.Shapes[k])
            g.Shapes[k] = DesignsOf(canvas).Shape(g.Clusters[k].front());
        return Topology(ink, kCellSize) == *g.Shapes[k];
    };
    // The designs settled in turn: the first keeps the record, as does any
    // that cannot be drawn again; each other takes the first candidate that
    // keeps the record's strokes, is no other character's and that a reader
    // tells apart from every design settled before it. Where one is left
    // with none, the turns that start with another design read as much are
    // tried too, and the one that leaves fewest alike is kept.
    struct Turn {
        std::vector<const Drawn*> pick; // per design; nullptr: kept the record
        std::size_t alike = 0;
    };
    auto settle = [&](const std::vector<std::size_t>& turn) {
        Turn t;
        t.pick.assign(clusters.size(), nullptr);
        std::vector<std::pair<std::size_t, const CellInk*>> kept; // design, its ink
        std::vector<const GlyphRecord*> records;
        auto claimed = [&](const GlyphRecord& r) {
            return std::any_of(records.begin(), records.end(), [&](const GlyphRecord* c) { return *c == r; });
        };
        auto keepRecord = [&](std::size_t k) {
            t.alike += claimed(record);
            records.push_back(&record);
            kept.emplace_back(k, &recordInk);
        };
        for (std::size_t k : turn) {
            if (g.Fixed[k] || k == turn.front()) {
                keepRecord(k);
                continue;
            }
            auto usable = [&](const Drawn& d) {
                return d.Ok && KeepsStrokes(d.Ink, recordInk) &&
                       !claimed(d.Record) && !taken(d.Record) &&
                       std::all_of(kept.begin(), kept.end(), [&](const auto& c) {
                           return ToldApart(d.Ink, *c.second, g.Coverage[k], g.Coverage[c.first]);
                       }) &&
                       (!d.Font || whole(d.Ink, k));
            };
            const auto& drawn = Candidates(g, k, canvas);
            const auto pick = std::find_if(drawn.begin(), drawn.end(), usable);
            if (pick == drawn.end()) {
                keepRecord(k);
                continue;
            }
            t.pick[k] = &*pick;
            records.push_back(&pick->Record);
            kept.emplace_back(k, &pick->Ink);
        }
        return t;
    };
    Turn best = settle(order);
    // Only designs read as much as the first may go first instead, and only
    // among the characters text is made of (ASCII, Latin, JIS X 0208): the
    // rest are seldom read.
    for (std::size_t r = 1; r < order.size() && best.alike > 0 && g.Ranks[order[0]].first < 3 &&
                            g.Ranks[order[r]] == g.Ranks[order[0]];
         ++r) {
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
    // Said on the character's row, or on its partner's where the
    // character's bank is drawn already.
    auto markAlike = [&](char16_t cu, char16_t with) {
        alike.emplace_back(cu, with);
        auto inBank = [&](char16_t c) { return c >= first && c - first < int(kGlyphsPerBank); };
        if (inBank(cu))
            notes[cu - first].AlikeWith = with;
        else if (inBank(with))
            notes[with - first].AlikeWith = cu;
    };
    for (std::size_t n = 1; n < onRecord.size(); ++n)
        for (char16_t cu : clusters[onRecord[n]])
            markAlike(cu, clusters[onRecord[0]].front());
    // Each design drawn apart names the design it was told apart from: the
    // first left with the record, else the first settled.
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const Drawn* pick = best.pick[k];
        if (!pick || !pick->Font)
            continue; // it keeps its record
        const std::size_t from = !onRecord.empty() ? onRecord[0] : order[order[0] == k ? 1 : 0];
        const char16_t other = clusters[from].front();
        const char16_t rep = clusters[k].front();
        for (char16_t cu : clusters[k]) {
            // A graft is the design's: every character of it takes it.
            Drawn d = cu == rep || pick->Graft ? *pick : Draw(canvas, *pick->Font, cu, nullptr, {});
            if (pick->Graft)
                d.Facts = notes[cu - first];
            if (!d.Ok || !KeepsStrokes(d.Ink, recordInk) ||
                (cu != rep && !whole(d.Ink, k)) ||
                (d.Record != pick->Record && taken(d.Record))) {
                markAlike(cu, other);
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

Designs& LookAlikes::DesignsOf(TCanvas* canvas) const {
    std::lock_guard<std::mutex> hold(designsLock_);
    std::unique_ptr<Designs>& d = designs_[canvas];
    if (!d)
        d = std::make_unique<Designs>(design_, canvas->Fallback());
    return *d;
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
    ComposeAccented(first, bank, notes, painter, font_);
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
        for (std::size_t i; (i = next.fetch_add(1)) < groups.size();)
            Prepare(groups[i], first, notes, c);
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
