// Banks drawn for people: the labelled sheet of a bank's cells, and the
// five banks as one BDF font.
#pragma once

#include "bank/Bank.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

// The tallest or widest picture common image tools open.
constexpr int kMaxSheetSide = 16384;
constexpr int kSheetColumns = 16, kSheetPitch = kCellSize + 1;
constexpr int kSheetLabelWidth = 48, kSheetLabelHeight = 14;

// A sheet of rows rows of the bank's cells from row from, 16 a row, each row
// labelled with its first code unit and each column with its hex digit.
// Returns why the labels are missing (no monospace face could be opened), or
// empty when they are drawn.
std::string DrawSheet(const std::vector<std::uint8_t>& bank, std::uint16_t first, int from,
                      int rows, TBitmap& sheet);

// bmp with each pixel scale times larger.
void ScaleUp(const TBitmap& bmp, int scale, TBitmap& big);

// The five banks (in table order) as one BDF font: 16x16 cells, Unicode
// encoding, a glyph for every record with ink, and an empty glyph for every
// inkless record of an assigned character, so that the font drawn again
// gives back the same banks without any fallback face standing in. count,
// when given, gets the number of glyphs.
std::string BanksAsBdf(const BankSet& banks, int* count = nullptr);

// One 16x16 glyph of such a font, STARTCHAR to ENDCHAR, for code unit cu.
std::string BdfGlyph(std::size_t cu, const std::uint8_t* record);
