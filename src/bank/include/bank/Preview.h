// The 320x64 preview: 80 sample glyphs in the cell drawing the banks get, or
// a message when the font's text height does not fit the 16-pixel cell.
//
// Failures: MeasureFont and PaintPreview draw, so they throw EFontError when
// the font cannot be opened; SizeLabel cannot fail.
#pragma once

#include "fontfind/Fonts.h"
#include "graphics/Graphics.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 64;
constexpr int kMinTextHeight = 10;
constexpr int kMaxTextHeight = kCellSide; // the line the cell holds

// First code unit of each preview row (low 16 bits used); 20 cells a row.
inline constexpr std::array<std::uint32_t, 4> kPreviewStart{0x2660, 0x3041, 0x30A2, 0x534A};

// The text whose height decides whether a font fits: one ideograph.
inline constexpr const char* kMeasureText = "護";
inline constexpr const char* kTooLargeText = "フォントが大きすぎます。";
inline constexpr const char* kTooSmallText = "フォントが小さすぎます。";

struct PreviewFacts {
    int Points = 0;     // the font's size in points
    int TextHeight = 0; // h, the figure the size check uses
    bool Accepted = false;
};

// The size label's text for a font.
std::string SizeLabel(int points, int textHeight);

// An outline font drawn on a pixel grid (an 8-dot design, say), and the ems
// that are whole multiples of its grid and that the cell takes: the sizes at
// which each of its dots is a square of whole pixels.
struct GridAdvice {
    int Grid = 0; // dots an em; 0 for a font not drawn on a grid
    // Whole multiples the cell takes, smallest first, each with a layout
    // that accepts it (the font's own where it does).
    std::vector<std::pair<int, TLayout>> Fits;
};

// Whether font is drawn on a pixel grid, and its whole multiples that fit;
// these are measured only when em, the em it is drawn at (0: none, as for a
// refused size), is not a whole multiple itself. Throws EFontError when the
// font cannot be opened.
GridAdvice AdviseGrid(const TFont& font, int em = 0);

// The batch command's warning for a font drawn on a grid at an em that is no
// whole multiple of it ("the font is drawn on a grid of 8 dots an em: at em
// 10 px, 1.25 times the grid, its dots are drawn unevenly; whole multiples
// that fit: --height 16"); empty when em is a whole multiple or there is no
// grid.
std::string GridWarning(const GridAdvice& grid, int em, TLayout layout);

// Under the line layout, which code units of ASCII (U+0021 to U+007E) the
// font draws itself and the cell cuts (descenders below a line of one em),
// ascending, and whether the em layout at the same size draws every one of
// them whole. A run that has drawn every code unit passes the ones it found
// so as cut: only the em layout is tried for them. Nothing is cut under the
// em layout. Throws EFontError when the font cannot be opened.
struct LayoutCut {
    std::u32string Cut;
    bool EmWhole = false;
};
LayoutCut LineLayoutCuts(const TFont& font, std::u32string cut = {});

// The warning for glyphs the line layout cuts ("the line layout cuts 6 of
// the font's own glyphs (g j p q y |); --layout em draws them whole"); empty
// when none is cut.
std::string LayoutCutWarning(const LayoutCut& cut);

// The accepted sizes nearest a refused font's, as em heights in pixels, under
// each layout: for a font too large the largest accepted em below its own,
// for one too small the smallest above; 0 where none is (a bitmap font
// without such a strike).
struct SizeAdvice {
    int LineEm = 0;
    int EmEm = 0;
    TLayout Layout = TLayout::Line; // the refused font's own
    // For a bitmap font no size of which fits: the sizes it is drawn at, its
    // character set, and the installed bitmap faces of that set drawn at a
    // size the cell takes (kMinTextHeight to kMaxTextHeight pixels).
    std::vector<int> Strikes;
    std::string Charset;
    std::vector<BitmapFace> Others;
    // A font drawn on a pixel grid: the whole multiples of it that fit.
    GridAdvice Grid;
};

// Measures font at neighbouring sizes under both layouts. Throws EFontError
// when the font cannot be opened.
SizeAdvice AdviseSize(const TFont& font, bool tooLarge);

// The advice in the batch command's words: "largest accepted: --height 11,
// or --height 16 --layout em"; for a bitmap font no size of which fits,
// which sizes it has and the faces of its set that fit; for a font drawn on
// a pixel grid, the whole multiples of it that fit. Empty when nothing is
// known.
std::string SizeAdviceText(const SizeAdvice& advice, bool tooLarge);

// What the em layout chose for a class of the font's running text, as a run
// says it: "em layout: ASCII, 94 glyphs, at em 16 px, baseline on row 13
// (the em box's: 14)".
// Its words are English unless a caller gives its own language's; %1 and
// %2 stand for numbers where a phrase holds them.
struct TextClassWords {
    std::string EmLayout = "em layout: ", Glyphs = "glyphs", TooLarge =
        "too large for the cell at any em: drawn by the em box, cut where they cross its edge",
        AtEm = "at em %1 px, baseline on row %2", EmBox = "the em box's: ",
        MovedOne = "moved on its own to be whole: ", MovedMany = "moved on their own to be whole: ",
        LeftOut = "left in the em box as full-width: ",
        Closer = "with their accent drawn closer to be whole: ";
    // The classes' names as TextClassFacts gives them, and their own.
    std::vector<std::pair<std::string, std::string>> Names;
};
std::string TextClassLine(const TextClassFacts& t, const TextClassWords& words = {});

// Opens font on canvas and measures it: its size in points, h, and whether h
// fits the cell. Draws nothing. Throws EFontError when the font cannot be
// opened.
PreviewFacts MeasureFont(TCanvas* canvas, const TFont& font);

// Paints the preview of font onto bmp (kPreviewWidth x kPreviewHeight) on
// white and returns what it measured. Throws EFontError when the font cannot
// be opened.
PreviewFacts PaintPreview(TBitmap* bmp, const TFont& font);
