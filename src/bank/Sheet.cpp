/*
 * Puts finished banks into forms for looking at and for other programs. DrawSheet paints part of
 * one bank as a labelled grid and ScaleUp enlarges a bitmap by whole steps. BanksAsBdf writes a
 * whole set as a BDF bitmap font, with BdfGlyph supplying the entry for each character. None of
 * them changes the banks it is given.
 */
#include "bank/Sheet.h"

#include "bank/Bank.h"
#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>

// from is the first grid row shown, and the bank must hold at least (from + rows) * kSheetColumns
// records. Returns an empty string, or the reason the labels are incomplete; grid and glyphs are
// painted before any label is tried.
std::string DrawSheet(const std::vector<std::uint8_t>& bank, std::uint16_t first, int from,
                      int rows, TBitmap& sheet) {
    constexpr int cols = kSheetColumns, pitch = kSheetPitch;
    constexpr int labelWidth = kSheetLabelWidth, labelHeight = kSheetLabelHeight;
    // The extra pixel each way makes room for the closing grid line at the right and the bottom.
    sheet.SetSize(labelWidth + cols * pitch + 1, labelHeight + rows * pitch + 1);
    const std::uint8_t grey = sheet.ColorToIndex(0xC0C0C0);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            // Negative values lie in the label margins and must be ruled out first, as a remainder
            // of 0 occurs there too.
            const int gx = x - labelWidth, gy = y - labelHeight;
            sheet.ScanLine(y)[x] =
                gx >= 0 && gy >= 0 && (gx % pitch == 0 || gy % pitch == 0) ? grey : 255;
        }
    CFormat_1bpp format;
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);
    for (std::size_t i = std::size_t(from) * cols; i < std::size_t(from + rows) * cols; ++i) {
        DecodeGlyph(&bank[i * kGlyphBytes], &cell, &format);
        // The added 1 steps past the grid line at the cell's left; y0 does the same at the top.
        const int x0 = labelWidth + int(i % cols) * pitch + 1;
        const int y0 = labelHeight + (int(i / cols) - from) * pitch + 1;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x)
                if (cell.ScanLine(y)[x])
                    sheet.ScanLine(y0 + y)[x0 + x] = 0;
    }
    // Labels in the desktop's monospace face; a sheet without them, and the
    // reason, if there is none.
    try {
        TCanvas* c = sheet.Canvas();
        c->Font.Name = "monospace";
        c->Font.Charset = ANSI_CHARSET;
        c->Font.Height = -10;
        c->Font.Color = 0x606060;
        c->Brush.Style = TBrushStyle::bsClear;
        c->SetFallback(false);
        char text[16];
        for (int col = 0; col < cols; ++col) {
            std::snprintf(text, sizeof text, "%X", col);
            c->TextOut(labelWidth + col * pitch + 6, 1, text);
        }
        for (int row = 0; row < rows; ++row) {
            // The row's first code unit, counted from first and kept to 16 bits, so the label has
            // four digits.
            std::snprintf(text, sizeof text, "U+%04X",
                          unsigned((first + (from + row) * cols) & 0xFFFF));
            c->TextOut(2, labelHeight + row * pitch + 3, text);
        }
    } catch (const EFontError& e) {
        return e.what();
    }
    return "";
}

// Each source pixel fills a square of scale by scale. scale must be at least 1, and big must be
// another bitmap than bmp, since it is resized before bmp is read.
void ScaleUp(const TBitmap& bmp, int scale, TBitmap& big) {
    big.SetSize(bmp.Width() * scale, bmp.Height() * scale);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x)
            big.ScanLine(y)[x] = bmp.ScanLine(y / scale)[x / scale];
}

std::string BdfGlyph(std::size_t cu, const std::uint8_t* record) {
    char line[64];
    // The code appears in hex in the name and in decimal as the encoding: 65 gives uni0041 and
    // ENCODING 65.
    std::snprintf(line, sizeof line, "STARTCHAR uni%04zX\nENCODING %zu\n", cu, cu);
    std::string text = line;
    text += "SWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 0\nBITMAP\n";
    // One line for each pixel row, four hex digits for its 16 pixels.
    for (const std::uint16_t row : RowsOf(record)) {
        std::snprintf(line, sizeof line, "%04X\n", unsigned(row));
        text += line;
    }
    return text + "ENDCHAR\n";
}

std::string BanksAsBdf(const BankSet& banks, int* count) {
    std::string glyphs;
    int n = 0;
    // Starts at 1, so code unit 0 is never exported.
    for (std::size_t cu = 1; cu < kCodeUnits; ++cu) {
        const std::uint8_t* record = RecordOf(banks, cu);
        // A blank glyph is kept if its character is assigned, as the space is, and one with ink is
        // kept even if it is not.
        if (RecordInk(record) == 0 && !IsAssignedCharacter(char32_t(cu)))
            continue;
        glyphs += BdfGlyph(cu, record);
        ++n;
    }
    if (count)
        *count = n;
    // CHARS must state the number of glyphs ahead of them, so the glyphs are gathered first and
    // the header is put in front at the end.
    return "STARTFONT 2.1\n"
        "FONT -glyphsmith-banks-medium-r-normal--16-160-75-75-c-160-ISO10646-1\n"
        "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
        "STARTPROPERTIES 7\nFAMILY_NAME \"Glyphsmith Banks\"\nPIXEL_SIZE 16\nPOINT_SIZE 160\n"
        "FONT_ASCENT 16\nFONT_DESCENT 0\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
        "ENDPROPERTIES\nCHARS " +
        std::to_string(n) + "\n" + glyphs + "ENDFONT\n";
}
