#include "bank/Legibility.h"

#include "bank/Designs.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kPixels = std::size_t(kCellSize) * kCellSize;

// More than this many pixels apart is more than a stray pixel.
constexpr int kStrayPixels = 1;

} // namespace

CellCoverage AsDesign(const CellInk& ink) {
    CellCoverage c(ink.size());
    for (std::size_t p = 0; p < ink.size(); ++p)
        c[p] = ink[p] ? 255 : 0;
    return c;
}

CellInk InkOf(const GlyphRecord& record) {
    const auto rows = RowsOf(record.data());
    CellInk ink(kPixels);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            ink[std::size_t(y) * kCellSize + std::size_t(x)] =
                (rows[std::size_t(y)] & (0x8000u >> x)) != 0;
    return ink;
}

namespace {

// How far ink is from a design's coverage, each pixel counted by weights
// (none: each once), with the ink moved by each row and column shift of a
// pixel at most: the distance at each shift, a move costing a little so
// that of two equal fits the one in place wins.
std::array<long, 9> ShiftedDistances(const CellInk& ink, const CellCoverage& coverage,
                                     const std::vector<int>& weights) {
    std::array<long, 9> at;
    at.fill(std::numeric_limits<long>::max() / 4);
    if (ink.size() != kPixels || coverage.size() != kPixels)
        return at;
    // What the cell costs blank, and what inking each pixel adds.
    std::array<long, kPixels> inked;
    long blank = 0;
    if (weights.size() == kPixels) {
        for (std::size_t p = 0; p < kPixels; ++p) {
            blank += long(weights[p]) * coverage[p];
            inked[p] = long(weights[p]) * (255 - 2 * long(coverage[p]));
        }
    } else {
        for (std::size_t p = 0; p < kPixels; ++p) {
            blank += coverage[p];
            inked[p] = 255 - 2 * long(coverage[p]);
        }
    }
    std::array<std::uint8_t, kPixels> xs, ys; // the inked pixels
    std::size_t n = 0;
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (ink[std::size_t(y) * kCellSize + std::size_t(x)]) {
                xs[n] = std::uint8_t(x);
                ys[n++] = std::uint8_t(y);
            }
    std::size_t s = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++s) {
            long d = blank;
            for (std::size_t k = 0; k < n; ++k) {
                const int tx = xs[k] + dx, ty = ys[k] + dy;
                if (tx >= 0 && ty >= 0 && tx < kCellSize && ty < kCellSize)
                    d += inked[std::size_t(ty) * kCellSize + std::size_t(tx)];
            }
            at[s] = d + 16L * (std::abs(dx) + std::abs(dy));
        }
    return at;
}

// How much nearer the ink is to the design measured by a than to the one by
// b, at the shift that fits it to the two best.
long NearerAt(const std::array<long, 9>& a, const std::array<long, 9>& b) {
    std::size_t best = 0;
    for (std::size_t s = 1; s < a.size(); ++s)
        if (a[s] + b[s] < a[best] + b[best])
            best = s;
    return b[best] - a[best];
}

} // namespace

long NearerBy(const CellInk& ink, const CellCoverage& own, const CellCoverage& other) {
    return NearerAt(ShiftedDistances(ink, own, {}), ShiftedDistances(ink, other, {}));
}

long LeastNearerBy(const CellInk& ink, const CellCoverage& own,
                   const std::vector<const CellCoverage*>& others) {
    const std::array<long, 9> a = ShiftedDistances(ink, own, {});
    long least = std::numeric_limits<long>::max();
    for (const CellCoverage* other : others)
        least = std::min(least, NearerAt(a, ShiftedDistances(ink, *other, {})));
    return least;
}

long DesignDistance(const CellInk& ink, const CellCoverage& coverage,
                    const std::vector<int>& weights) {
    const std::array<long, 9> at = ShiftedDistances(ink, coverage, weights);
    if (ink.size() != kPixels || coverage.size() != kPixels)
        return std::numeric_limits<long>::max();
    return *std::min_element(at.begin(), at.end());
}

int PixelsApart(const CellInk& a, const CellInk& b) {
    int n = 0;
    for (std::size_t p = 0; p < a.size() && p < b.size(); ++p)
        n += (a[p] != 0) != (b[p] != 0);
    return n;
}

bool DesignsDiffer(const CellCoverage& a, const CellCoverage& b) {
    if (a.size() != kPixels || b.size() != kPixels)
        return a.size() != b.size();
    long apart = 0;
    for (std::size_t p = 0; p < kPixels; ++p)
        apart += std::abs(int(a[p]) - int(b[p]));
    return apart > 255;
}

bool ToldApart(const CellInk& a, const CellInk& b, const CellCoverage& da,
               const CellCoverage& db) {
    if (PixelsApart(a, b) <= kStrayPixels)
        return false;
    // A glyph with no design to measure (a bitmap's) is its own design.
    CellCoverage ownA, ownB;
    const CellCoverage& ca = da.empty() ? (ownA = AsDesign(a)) : da;
    const CellCoverage& cb = db.empty() ? (ownB = AsDesign(b)) : db;
    return NearerBy(a, ca, cb) > 0 && NearerBy(b, cb, ca) > 0;
}

bool KeepsStrokes(const CellInk& ink, const CellInk& was) {
    auto at = [](const CellInk& c, int x, int y) {
        return x >= 0 && y >= 0 && x < kCellSize && y < kCellSize &&
               c[std::size_t(y) * kCellSize + std::size_t(x)] != 0;
    };
    long inkCount = 0, wasCount = 0;
    for (std::size_t p = 0; p < was.size() && p < ink.size(); ++p) {
        inkCount += ink[p] != 0;
        wasCount += was[p] != 0;
    }
    if (inkCount * 4 < wasCount * 3)
        return false;
    for (const bool across : {true, false})
        for (int line = 0; line < kCellSize; ++line)
            for (int from = 0; from < kCellSize;) {
                auto was_ = [&](int k) { return across ? at(was, k, line) : at(was, line, k); };
                if (!was_(from)) {
                    ++from;
                    continue;
                }
                int to = from;
                while (to + 1 < kCellSize && was_(to + 1))
                    ++to;
                const int length = to - from + 1;
                if (length >= 3) {
                    int best = 0;
                    for (int d = -1; d <= 1; ++d) {
                        int kept = 0;
                        for (int k = from; k <= to; ++k)
                            kept += across ? at(ink, k, line + d) : at(ink, line + d, k);
                        best = std::max(best, kept);
                    }
                    if (best * 2 < length)
                        return false;
                }
                from = to + 1;
            }
    return true;
}

TFont CoverageFont(const TFont& font) {
    TFont f = font;
    f.Raster = TRaster::Coverage;
    f.KeepHinting = true;
    return f;
}

CellCoverage DesignOf(TCanvas* canvas, const TFont& font, char16_t cu) {
    if (!DrawAlone(canvas, font, cu))
        return {};
    if (canvas->LastDraw().Bitmap || canvas->Coverage().size() != kPixels)
        return {};
    return canvas->Coverage();
}

const std::vector<ConfusablePair>& ConfusablePairs() {
    static const std::vector<ConfusablePair> pairs = [] {
        std::vector<ConfusablePair> all;
        const char16_t* const lists[] = {
            // Accents that differ by their slant, or by their mark.
            u"èéàáìíòóùúÈÉÀÁÌÍÒÓÙÚêëâäôöûüãâñnĉčŝšĝğěêůüňñāăēĕåäÅÄőöűüćčźżÂÄÊË",
            // Digits and letters.
            u"0O1l1IlIo05S8B2Z",
            // The long vowel mark, the kanji one and the dashes.
            u"ー一ー—一——―ー－",
            // Katakana and the kanji they look like.
            u"カ力エ工ロ口ニ二ハ八タ夕ト卜チ千オ才",
            // Kana told apart by a mark, or by their form alone.
            u"へヘぺべパバピビプブペベポボぱばぴびぷぶぽぼシツソンクケりリ",
            // Kanji a stroke apart.
            u"土士未末日曰己已人入千干大犬大太刀力天夫午牛王玉田由",
        };
        for (const char16_t* list : lists)
            for (std::size_t i = 0; list[i] && list[i + 1]; i += 2)
                all.push_back({list[i], list[i + 1]});
        return all;
    }();
    return pairs;
}

PairsJudged AlikeInBanks(const BankSet& banks, const TFont& font, bool fallback) {
    PairsJudged judged;
    if (banks.size() != kBankTable.size())
        return judged;
    TBitmap cell;
    cell.SetPixelFormat(TPixelFormat::pf8bit);
    cell.SetSize(kCellSize, kCellSize);
    cell.Canvas()->SetFallback(fallback);
    const TFont coverage = CoverageFont(font);
    Designs designs(DesignFont(font), fallback);
    for (const ConfusablePair& p : ConfusablePairs()) {
        if (std::max(p.A, p.B) >= kGlyphsPerBank * kBankTable.size())
            continue;
        GlyphRecord ra, rb;
        std::copy_n(RecordOf(banks, p.A), kGlyphBytes, ra.begin());
        std::copy_n(RecordOf(banks, p.B), kGlyphBytes, rb.begin());
        if (RecordInk(ra.data()) == 0 || RecordInk(rb.data()) == 0) {
            ++judged.Blank;
            continue;
        }
        const CellCoverage da = DesignOf(cell.Canvas(), coverage, p.A);
        const CellCoverage db = DesignOf(cell.Canvas(), coverage, p.B);
        const CellInk a = InkOf(ra), b = InkOf(rb);
        // A bitmap's glyph is its design; an outline's is drawn large.
        if (da.empty() || db.empty() ? !DesignsDiffer(da.empty() ? AsDesign(a) : da,
                                                      db.empty() ? AsDesign(b) : db)
                                     : !designs.Differ(p.A, p.B)) {
            ++judged.DesignedAlike;
            continue;
        }
        ++judged.Judged;
        if (!ToldApart(a, b, da, db))
            judged.Alike.push_back(p);
    }
    return judged;
}

std::string PairsText(const std::vector<ConfusablePair>& pairs, std::size_t max) {
    std::string text;
    for (std::size_t k = 0; k < pairs.size() && k < max; ++k)
        text += (k ? ", " : "") + EncodeUtf8(pairs[k].A) + " " + EncodeUtf8(pairs[k].B);
    return text + (pairs.size() > max ? ", ..." : "");
}
