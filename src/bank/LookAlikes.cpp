#include "bank/LookAlikes.h"

#include "format/Format.h"
#include "platform/Fonts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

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

// How many separate pieces of ink an image has (pixels touching at a corner
// are one piece), and how many holes (paper no path leads out of).
std::pair<int, int> Topology(const std::vector<std::uint8_t>& ink, int side) {
    std::vector<std::uint8_t> seen(ink.size(), 0);
    std::vector<int> stack;
    auto fill = [&](int start, std::uint8_t value, bool corners, bool& edge) {
        stack.assign(1, start);
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % side, y = at / side;
            edge = edge || x == 0 || y == 0 || x == side - 1 || y == side - 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0))
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= side || ny >= side)
                        continue;
                    const int n = ny * side + nx;
                    if (!seen[std::size_t(n)] && (ink[std::size_t(n)] != 0) == (value != 0)) {
                        seen[std::size_t(n)] = 1;
                        stack.push_back(n);
                    }
                }
        }
    };
    int pieces = 0, holes = 0;
    for (int at = 0; at < side * side; ++at) {
        if (seen[std::size_t(at)])
            continue;
        bool edge = false;
        if (ink[std::size_t(at)]) {
            fill(at, 1, true, edge);
            ++pieces;
        } else {
            fill(at, 0, false, edge);
            holes += !edge;
        }
    }
    return {pieces, holes};
}

} // namespace

std::size_t LookAlikes::RecordHash::operator()(const GlyphRecord& r) const {
    // Four words, each mixed in by multiplication.
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < r.size(); k += 8) {
        std::uint64_t w;
        std::memcpy(&w, r.data() + k, sizeof w);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    return std::size_t(h);
}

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

LookAlikes::LookAlikes(const TFont& font) : font_(font), square_(std::make_unique<TBitmap>()) {
    square_->SetPixelFormat(TPixelFormat::pf8bit);
    square_->SetSize(kDesignSide, kDesignSide);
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

const std::vector<std::uint64_t>& LookAlikes::Design(char16_t cu) {
    auto& d = designs_[cu];
    if (!d.empty())
        return d;
    TCanvas* c = square_->Canvas();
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

const std::pair<int, int>& LookAlikes::Shape(char16_t cu) {
    const auto it = shapes_.find(cu);
    if (it != shapes_.end())
        return it->second;
    const std::vector<std::uint64_t>& bits = Design(cu);
    std::vector<std::uint8_t> ink(std::size_t(kDesignSide) * kDesignSide);
    for (std::size_t p = 0; p < ink.size(); ++p)
        ink[p] = (bits[p / 64] >> (p % 64)) & 1;
    return shapes_[cu] = Topology(ink, kDesignSide);
}

bool LookAlikes::DesignsDiffer(char16_t a, char16_t b) {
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
    long best = std::numeric_limits<long>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            long d = 0;
            for (int y = 0; y < kCellSize; ++y)
                for (int x = 0; x < kCellSize; ++x) {
                    const int sx = x - dx, sy = y - dy;
                    const bool inked = sx >= 0 && sy >= 0 && sx < kCellSize && sy < kCellSize &&
                                       ink[std::size_t(sy) * kCellSize + std::size_t(sx)];
                    const std::size_t p = std::size_t(y) * kCellSize + std::size_t(x);
                    d += long(weights[p]) * std::abs((inked ? 255 : 0) - int(coverage[p]));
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
                                   const std::vector<int>& weights) {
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


void LookAlikes::Resolve(std::vector<char16_t> members, const GlyphRecord& record,
                         std::uint16_t first, BankBytes bank, GlyphFacts* notes, TCanvas* canvas,
                         std::vector<AlikePair>& alike) {
    auto inBank = [&](char16_t cu) { return cu >= first && cu - first < int(kGlyphsPerBank); };
    // Movable: a glyph of this bank drawn from an outline.
    auto movable = [&](char16_t cu) {
        if (!inBank(cu) || JoinsNeighbours(cu))
            return false;
        const GlyphFacts& f = notes[cu - first];
        return f.Source != TGlyphSource::None && !f.Bitmap;
    };
    // The members by design: each cluster's members drawn from one design.
    std::vector<std::vector<char16_t>> clusters;
    for (char16_t cu : members) {
        auto same = std::find_if(clusters.begin(), clusters.end(), [&](const auto& c) {
            return !DesignsDiffer(c.front(), cu);
        });
        if (same == clusters.end())
            clusters.push_back({cu});
        else
            same->push_back(cu);
    }
    if (clusters.size() < 2)
        return;
    // Each design's own coverage of the cell (a glyph that cannot be drawn
    // again, its record's ink), and the weights that single out where the
    // designs differ.
    const std::vector<std::uint8_t> recordInk = InkOf(record);
    std::vector<std::vector<std::uint8_t>> coverage(clusters.size());
    std::vector<bool> fixed(clusters.size());
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        fixed[k] = std::any_of(clusters[k].begin(), clusters[k].end(),
                               [&](char16_t cu) { return !movable(cu); });
        if (!fixed[k])
            coverage[k] = Draw(canvas, coverage_, clusters[k].front(), nullptr, {}).Coverage;
        if (coverage[k].size() != recordInk.size()) {
            fixed[k] = true;
            coverage[k].resize(recordInk.size());
            for (std::size_t p = 0; p < recordInk.size(); ++p)
                coverage[k][p] = recordInk[p] ? 255 : 0;
        }
    }
    // The designs that cannot be drawn again keep the record; then the
    // others, most read first, each the rendering nearest its design that
    // no other character has.
    std::vector<std::size_t> order(clusters.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    auto factsOf = [&](char16_t cu) { return inBank(cu) ? notes[cu - first] : GlyphFacts{}; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (fixed[a] != fixed[b])
            return bool(fixed[a]);
        const char16_t x = clusters[a].front(), y = clusters[b].front();
        return Priority(x, factsOf(x)) < Priority(y, factsOf(y));
    });
    // Another character's, outside the group.
    auto taken = [&](const GlyphRecord& r) {
        if (r == record)
            return false;
        const auto it = index_.find(r);
        return it != index_.end() && !it->second.empty();
    };
    // Each design's candidates: the record as it is, each rendering, and
    // each rendering grafted onto the record where the designs differ;
    // those that change nothing else first, each group nearest the design
    // first.
    // Drawn when a turn first needs them.
    std::vector<std::vector<Drawn>> cands(clusters.size());
    std::vector<std::vector<bool>> tellings(clusters.size());
    auto candidatesOf = [&](std::size_t k) -> const std::vector<Drawn>& {
        if (!cands[k].empty())
            return cands[k];
        const char16_t rep = clusters[k].front();
        const std::vector<int> weights = Weights(k, coverage);
        tellings[k] = Telling(k, coverage);
        const std::vector<bool>& telling = tellings[k];
        std::vector<Drawn>& drawn = cands[k];
        drawn.resize(1);
        drawn[0].Ok = true;
        drawn[0].Record = record;
        drawn[0].Ink = recordInk;
        drawn[0].Distance = DistanceOf(recordInk, coverage[k], weights);
        drawn.push_back(Draw(canvas, coverage_, rep, &coverage[k], weights));
        drawn.back().Font = &coverage_;
        for (const TFont& f : candidates_) {
            drawn.push_back(Draw(canvas, f, rep, &coverage[k], weights));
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
            graft.Distance = DistanceOf(graft.Ink, coverage[k], weights);
            drawn.push_back(std::move(graft));
        }
        for (Drawn& d : drawn) {
            d.Elsewhere = false;
            for (std::size_t p = 0; p < recordInk.size() && p < d.Ink.size(); ++p)
                if (!telling[p] && (d.Ink[p] != 0) != (recordInk[p] != 0))
                    d.Elsewhere = true;
            // A rendering drawn again must keep the design's pieces and
            // holes: an accent apart from its letter, every stroke.
            d.Whole = !d.Font || Topology(d.Ink, kCellSize) == Shape(rep);
        }
        std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
            return std::tie(a.Elsewhere, a.Distance) < std::tie(b.Elsewhere, b.Distance);
        });
        return drawn;
    };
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
            if (fixed[k] || (k == turn.front() && !claimedRecord(record))) {
                // It cannot be drawn again, or it is the first of the turn,
                // read most: it keeps the record.
                t.alike += claimedRecord(record);
                if (!fixed[k])
                    t.pick[k] = &asItIs;
                records.push_back(&record);
                inks.push_back(&recordInk);
                continue;
            }
            auto usable = [&](const Drawn& d) {
                return d.Ok && d.Whole && !claimedRecord(d.Record) && !taken(d.Record);
            };
            const auto& drawn = candidatesOf(k);
            auto pick = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                return usable(d) && std::all_of(inks.begin(), inks.end(), [&](const auto* c) {
                           return DifferWhere(d.Ink, *c, tellings[k]);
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
            if (!d.Ok || (cu != rep && Topology(d.Ink, kCellSize) != Shape(rep)) ||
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
            auto& old = index_[record];
            old.erase(std::remove(old.begin(), old.end(), cu), old.end());
            index_[d.Record].push_back(cu);
        }
    }
}

std::vector<AlikePair> LookAlikes::Settle(std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                                          TCanvas* canvas) {
    std::vector<AlikePair> alike;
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
    index_.reserve(kGlyphsPerBank * kBankTable.size());
    // This bank's records beside the earlier banks'.
    std::vector<std::pair<GlyphRecord, char16_t>> inked;
    for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
        const std::uint8_t* r = bank.data() + i * kGlyphBytes;
        if (RecordInk(r) == 0)
            continue;
        GlyphRecord record;
        std::memcpy(record.data(), r, kGlyphBytes);
        index_[record].push_back(char16_t(first + i));
        inked.emplace_back(record, char16_t(first + i));
    }
    square_->Canvas()->SetFallback(canvas->Fallback());
    std::set<GlyphRecord> done;
    for (const auto& [record, cu] : inked) {
        const auto it = index_.find(record);
        if (it == index_.end() || it->second.size() < 2 || !done.insert(record).second)
            continue;
        Resolve(it->second, record, first, bank, notes, canvas, alike);
    }
    canvas->Font.Assign(font_);
    return alike;
}
