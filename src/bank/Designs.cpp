#include "bank/Designs.h"

#include "bank/Topology.h"

#include <algorithm>
#include <bit>

namespace {

// The em the designs are compared at, in a square twice as wide: large
// enough that an accent or a stroke's end is many pixels.
constexpr int kDesignEm = 64;
constexpr int kDesignSide = 2 * kDesignEm;
// Designs whose ink differs in more than this share of the larger one's are
// apart (è é differ by their accents, some 15 %; a Latin A and a Greek Alpha
// drawn from one outline by none).
constexpr double kDesignShare = 0.02;

} // namespace

TFont DesignFont(const TFont& font) {
    TFont design = font;
    for (TFontRange& r : design.Ranges) {
        r.Height = 0;
        r.Hinting = THinting::None;
        r.Layout = TLayout::Line;
        r.Place = {};
    }
    design.Height = -kDesignEm;
    design.Hinting = THinting::None;
    design.KeepHinting = true;
    design.Layout = TLayout::Line;
    design.Place = {};
    design.Style.Exclude(TFontStyle::fsUnderline);
    design.Style.Exclude(TFontStyle::fsStrikeOut);
    return design;
}

Designs::Designs(const TFont& design, bool fallback) : design_(design) {
    square_.SetPixelFormat(TPixelFormat::pf8bit);
    square_.SetSize(kDesignSide, kDesignSide);
    square_.Canvas()->SetFallback(fallback);
}

const std::vector<std::uint64_t>& Designs::Design(char16_t cu) {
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

std::pair<int, int> Designs::Shape(char16_t cu) {
    if (const auto it = shapes_.find(cu); it != shapes_.end())
        return it->second;
    const std::vector<std::uint64_t>& bits = Design(cu);
    std::vector<std::uint8_t> ink(std::size_t(kDesignSide) * kDesignSide);
    for (std::size_t p = 0; p < ink.size(); ++p)
        ink[p] = (bits[p / 64] >> (p % 64)) & 1;
    return shapes_[cu] = Topology(ink, kDesignSide);
}

bool Designs::Differ(char16_t a, char16_t b) {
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
