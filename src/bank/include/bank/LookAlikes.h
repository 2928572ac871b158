// Characters a run drew alike though their designs differ (è é, ー 一, 0 O):
// accented letters drawn from their letter and a mark (bank/Compose), then
// the identical records of the banks drawn so far found and drawn again where
// that does no harm and a reader then tells them apart (bank/Legibility), and
// the rest named.
//
// Failures: Settle draws, so it throws EFontError as the drawing layer does
// (the run's font is open already, so only a candidate rendering's face can
// fail to open; such a candidate is passed over, not thrown).
#pragma once

#include "bank/Bank.h"
#include "bank/Designs.h"
#include "bank/RecordIndex.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    // its accented letters are composed; then each character of it whose
    // record is also another's, of this bank or an earlier one of the run,
    // though their designs differ, is drawn again from the other renderings
    // (the other hintings, none, the outline's coverage thresholded, an em a
    // pixel smaller, each also grafted onto the record) and takes the first,
    // nearest its design, that keeps the record's strokes and its design's
    // pieces and holes, is no other character's record and is told apart
    // from every design settled before it. Of each group the design read
    // most keeps the record (TextRank, the font's own before a fallback's);
    // characters that are one character to Unicode are one design. Bitmap
    // glyphs, blanks, composed letters, and box-drawing and block elements
    // (drawn to join their neighbours) are never drawn again, nor anything of
    // a set whose font is hand-drawn (a bitmap font, or a pixel font at a
    // multiple of its grid). The renderings are drawn on every thread of
    // painter (which drew the bank); what each group takes is decided on
    // this one, so the banks are the same whatever the threads. Every canvas
    // of painter gets the run's font back. Returns the pairs still alike, one
    // of each marked AlikeWith in notes where its bank is this one.
    std::vector<AlikePair> Settle(std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                                  BankPainter& painter);

private:
    struct Drawn;
    struct Group;
    // cu drawn with font in canvas's cell: its record, facts, and how far
    // its ink is from coverage by weights (nothing measured without them).
    Drawn Draw(TCanvas* canvas, const TFont& font, char16_t cu,
               const std::vector<std::uint8_t>* coverage, const std::vector<int>& weights) const;
    // On any drawing thread: g's members by design, each design's coverage,
    // and the candidates of each design that may need them.
    void Prepare(Group& g, std::uint16_t first, const GlyphFacts* notes, TCanvas* canvas) const;
    // The candidates of g's design k, drawn with canvas when not yet.
    const std::vector<Drawn>& Candidates(Group& g, std::size_t k, TCanvas* canvas) const;
    // On the run's thread: which design of g takes which candidate, put into
    // bank and notes.
    void Resolve(Group& g, std::uint16_t first, BankBytes bank, GlyphFacts* notes,
                 TCanvas* canvas, std::vector<AlikePair>& alike);

    // The designs drawn on canvas's thread, kept from bank to bank.
    Designs& DesignsOf(TCanvas* canvas) const;

    TFont font_;
    TFont design_;                 // the font at the design em, unhinted
    std::vector<TFont> candidates_; // the renderings a glyph may be drawn again with
    TFont coverage_;                // the outline's coverage at the cell's size
    bool measured_ = false;
    bool handDrawn_ = false; // a bitmap font, or pixels on their grid: nothing drawn again
    RecordIndex index_; // every inked record of the run so far
    mutable std::mutex designsLock_;
    mutable std::map<TCanvas*, std::unique_ptr<Designs>> designs_;
};
