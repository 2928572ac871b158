// A font's designs: each character's outline drawn at a large em, with no
// hinting and no fitting to a cell, placed as a cell places it. What tells
// whether a font designs two characters apart (è é by their accents) or
// alike (a Latin A and a Greek Alpha from one outline), and a design's
// pieces of ink and holes.
//
// Failures: drawing throws EFontError as the drawing layer does when the
// font cannot be opened.
#pragma once

#include "graphics/Graphics.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// font as its designs are drawn: its outlines (and its ranges' and fallback
// faces') at the design em, unhinted, on the line layout, with no underline
// or strike-out.
TFont DesignFont(const TFont& font);

// One thread's designs of a font, each drawn once.
class Designs {
public:
    // design: a DesignFont; fallback: whether fallback faces draw what the
    // font lacks, as the run's canvas does.
    Designs(const TFont& design, bool fallback);
    Designs(const Designs&) = delete;
    Designs& operator=(const Designs&) = delete;

    // The outline of cu at the design em: the design square's ink, a bit a
    // pixel, row by row.
    const std::vector<std::uint64_t>& Design(char16_t cu);
    // Its design's pieces of ink and holes.
    std::pair<int, int> Shape(char16_t cu);
    // Whether a and b are designed apart: their designs differ by more than
    // a small share of their ink.
    bool Differ(char16_t a, char16_t b);

private:
    TFont design_;
    TBitmap square_;
    std::unordered_map<char16_t, std::vector<std::uint64_t>> designs_;
    std::unordered_map<char16_t, std::pair<int, int>> shapes_;
};
