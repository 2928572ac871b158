// Characters a run drew alike though their designs differ (è é, ー 一, 0 O):
// found among the identical records of the banks drawn so far and drawn
// again, each nearer its own design, so that what the font tells apart stays
// apart at 16 dots.
//
// Failures: Settle draws, so it throws EFontError as the drawing layer does
// (the run's font is open already, so only a candidate rendering's face can
// fail to open; such a candidate is passed over, not thrown).
#pragma once

#include "bank/Bank.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LookAlikes {
public:
    // For a run of font. With KeepHinting every glyph stays as FreeType draws
    // it: nothing is drawn again.
    explicit LookAlikes(const TFont& font);
    ~LookAlikes();
    LookAlikes(const LookAlikes&) = delete;
    LookAlikes& operator=(const LookAlikes&) = delete;

    // After the bank from first is drawn into bank, notes its glyphs' facts:
    // each character of it whose record is also another's, of this bank or
    // an earlier one of the run, though their designs differ, is drawn again
    // with canvas (16x16) from the renderings that keep it whole (the other
    // hintings, none, the outline's coverage thresholded, an em a pixel
    // smaller) and takes the one nearest its design that is no other
    // character's record. Of each group one design keeps the record: an
    // earlier bank's or a bitmap's, else the one read most. Bitmap glyphs,
    // blanks, and box-drawing and block elements (drawn to join their
    // neighbours) are never drawn again, nor anything of a set whose font is
    // hand-drawn (a bitmap font, or a pixel font at a multiple of its grid). The canvas gets the run's font
    // back. Returns the pairs still alike after every candidate.
    std::vector<AlikePair> Settle(std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                                  TCanvas* canvas);

    // Whether a and b are designed apart: their outlines, drawn unhinted at
    // a large em with the run's font (its ranges and fallback faces alike),
    // differ by more than a small share of their ink.
    bool DesignsDiffer(char16_t a, char16_t b);

private:
    struct RecordHash {
        std::size_t operator()(const GlyphRecord& r) const;
    };
    struct Drawn;
    // The outline of cu at the design em: the design square's ink, a bit a
    // pixel, row by row.
    const std::vector<std::uint64_t>& Design(char16_t cu);
    // Its design's pieces of ink and holes.
    const std::pair<int, int>& Shape(char16_t cu);
    // cu drawn with font in canvas's cell: its record, facts, and how far
    // its ink is from coverage by weights (nothing measured without them).
    Drawn Draw(TCanvas* canvas, const TFont& font, char16_t cu,
               const std::vector<std::uint8_t>* coverage, const std::vector<int>& weights);
    // Resolves one group of characters with one record.
    void Resolve(std::vector<char16_t> members, const GlyphRecord& record, std::uint16_t first,
                 BankBytes bank, GlyphFacts* notes, TCanvas* canvas,
                 std::vector<AlikePair>& alike);

    TFont font_;
    TFont design_;                 // the font at the design em, unhinted
    std::vector<TFont> candidates_; // the renderings a glyph may be drawn again with
    TFont coverage_;                // the outline's coverage at the cell's size
    std::unique_ptr<TBitmap> square_; // where designs are drawn
    bool measured_ = false;
    bool handDrawn_ = false; // a bitmap font, or pixels on their grid: nothing drawn again
    std::unordered_map<GlyphRecord, std::vector<char16_t>, RecordHash> index_;
    std::unordered_map<char16_t, std::vector<std::uint64_t>> designs_;
    std::unordered_map<char16_t, std::pair<int, int>> shapes_;
};
