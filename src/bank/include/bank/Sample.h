// A text as the banks get it, for people comparing fonts and options: a row
// a setting (a font with its options, or a folder of banks), each cell
// marked with what made it (a fallback face, a move, a smaller em, a cut).
#pragma once

#include "bank/Bank.h"
#include "bank/RunRecord.h"
#include "graphics/Graphics.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The text a sample shows unless told otherwise: kanji, kana, ASCII with
// descenders, digits, brackets and accented Latin.
inline constexpr const char* kSampleText = "字永護国あがアヴ gjpqy|ABC 0123 ()[]「」 éÀßñÅ";
// The most characters and rows a sample takes, and its largest zoom.
constexpr std::size_t kMaxSampleText = 64;
constexpr std::size_t kMaxSampleRows = 16;
constexpr int kMaxSampleZoom = 8;

struct SampleRow {
    std::string Label; // what the row was made with, as given
    std::string Note;  // said after the label (a refused font's message); empty for none
    std::vector<std::array<std::uint8_t, kGlyphBytes>> Records; // a record a character
    std::vector<GlyphFacts> Facts;                                // their facts, where Known
    bool Known = false; // false: the bits alone (banks with no report that describes them)
};

// A font's whole set as a run draws it (with fontconfig's faces unless
// fallback is off, and with the characters drawn alike though their designs
// differ drawn apart), in memory, on every core: a second or so, for rows of
// any text. A refused size draws nothing and says why in Note. Throws
// EFontError when the font cannot be opened.
struct SampleSet {
    std::string Note;
    BankSet Banks;                 // empty for a refused size
    std::vector<GlyphFacts> Notes; // a note a code unit
};
SampleSet DrawSampleSet(const TFont& font, bool fallback);

// The row of text (code units below kCodeUnits) as set has it: blank
// records, and the set's Note, for a refused size.
SampleRow SampleOfSet(const SampleSet& set, const std::u32string& text);

// The row of text drawn with font, as a run draws it: SampleOfSet of
// DrawSampleSet.
SampleRow SampleOfFont(const TFont& font, bool fallback, const std::u32string& text);

// The row of text read from a set of banks; run, when known, gives the
// facts of each glyph.
SampleRow SampleOfBanks(const BankSet& banks, const RunRecord& run, const std::u32string& text);

// Where cell i of row k lies in a sample's picture at zoom: its top-left
// pixel and side, and the strip of marks under it.
struct SamplePlace {
    int X = 0, Y = 0; // the cell's top-left pixel
    int Side = 0;     // kCellSize * zoom
    int StripY = 0, StripHeight = 0; // the strip of marks under it
};
SamplePlace SampleCell(std::size_t k, std::size_t i, int zoom);
// The marks of the strip, left to right, each an equal share of it.
inline constexpr const char* kSampleMarks[] = {"fallback", "moved", "smaller", "cut",
                                               "kept apart", "composed", "alike"};

// The picture of the rows: each row's label over its cells, each cell zoom
// times larger with a strip of marks under it, and a legend of the marks.
// Returns why the labels are missing (no monospace face), or empty.
std::string DrawSample(const std::vector<SampleRow>& rows, int zoom, TBitmap& out);
