// What a reader tells apart at 16 dots, one rule for the look-alike pass,
// the legibility check and the counts: two glyphs are told apart when they
// differ by more than a stray pixel and each is nearer its own design than
// its partner's, a design being the outline's coverage of the cell. And the
// pairs of characters readers confuse (è é, 0 O, ー 一, カ 力, 土 士), to
// compare fonts and sizes by.
//
// Failures: AlikeInBanks draws, so it throws EFontError as the drawing layer
// does when the font cannot be opened; the rest throws nothing.
#pragma once

#include "bank/Bank.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- The rule

// A cell's ink, a byte a pixel (non-zero: ink), row by row.
using CellInk = std::vector<std::uint8_t>;
// A design's coverage of the cell, 0 to 255 a pixel, row by row.
using CellCoverage = std::vector<std::uint8_t>;

CellInk InkOf(const GlyphRecord& record);
// Ink taken as a design: full coverage where inked (a bitmap glyph is its
// own design).
CellCoverage AsDesign(const CellInk& ink);

// How far ink is from a design's coverage, each pixel counted by weights
// (none given: each once), with the ink moved by the row or column that
// brings it nearest, as a hinter moves a whole glyph to the grid without
// changing its design.
long DesignDistance(const CellInk& ink, const CellCoverage& coverage,
                    const std::vector<int>& weights = {});

// How much nearer ink is to its own design than to other's (negative:
// nearer other's): both measured with the ink moved alike, by the shift that
// fits it to the two best, so that where the designs agree (a letter under
// two accents) decides the shift and where they differ the comparison.
long NearerBy(const CellInk& ink, const CellCoverage& own, const CellCoverage& other);
// The least of NearerBy over others (the largest long for none).
long LeastNearerBy(const CellInk& ink, const CellCoverage& own,
                   const std::vector<const CellCoverage*>& others);

// How many pixels two cells' ink differs in.
int PixelsApart(const CellInk& a, const CellInk& b);

// Whether two designs differ at the cell's size by more than a pixel's worth
// of coverage: what a font designs apart.
bool DesignsDiffer(const CellCoverage& a, const CellCoverage& b);

// Whether a reader tells a (drawn from design da) and b (from db) apart:
// more than a stray pixel between them, and each nearer its own design.
bool ToldApart(const CellInk& a, const CellInk& b, const CellCoverage& da,
               const CellCoverage& db);

// First, do no harm: whether ink, drawn again in place of was, keeps every
// stroke of it and most of its ink. Each run of three or more pixels along
// a row (a column) of was has ink within a row (a column) of it over at
// least half its length, and three quarters of the ink is there. A
// rendering that drops a bar (上 as ト, 士 as 十) or shrinks a dash to a stub
// does not.
bool KeepsStrokes(const CellInk& ink, const CellInk& was);

// The outline's coverage of cu's cell with font, placed as the cell places
// the glyph, drawn on canvas (its font is left as the coverage font). Empty
// when the face cannot be opened or draws cu as a bitmap with no outline
// (then the record is the design).
CellCoverage DesignOf(TCanvas* canvas, const TFont& font, char16_t cu);

// The font as its designs are measured: unhinted coverage at the cell's size.
TFont CoverageFont(const TFont& font);

// ---------------------------------------------------------------- The pairs

struct ConfusablePair {
    char16_t A, B;
};

// The built-in list: accented letters, digits and letters, dashes and the
// long vowel mark, kana and the kanji they look like, kana told apart by
// their marks, and kanji a stroke apart.
const std::vector<ConfusablePair>& ConfusablePairs();

// How a set of banks draws the list with font (with fallback faces or not,
// as the run drew): a pair is judged where the font designs it apart (its
// outlines drawn large differ; a bitmap glyph is its own design).
struct PairsJudged {
    std::vector<ConfusablePair> Alike;  // designed apart, not told apart in the banks
    std::size_t Judged = 0;             // pairs the font designs apart, both drawn with ink
    std::size_t DesignedAlike = 0;      // pairs the font itself draws alike (— ― in most fonts)
    std::size_t Blank = 0;              // pairs one of whose glyphs is blank
};
PairsJudged AlikeInBanks(const BankSet& banks, const TFont& font, bool fallback);

// "è é, 0 O": pairs as text, at most max of them, then ", ...".
std::string PairsText(const std::vector<ConfusablePair>& pairs, std::size_t max = 16);
