// Font banks: one code unit drawn in a 16x16 cell, 8,192 cells packed into a
// 262,144-byte bank, and the five banks that cover U+0000 to U+9FFF.
//
// Contents
//   Sizes and the bank table
//   DrawCharCell ........ the one drawing of a glyph, for preview and banks
//   RenderFontBank ...... a bank's bytes in memory
//   WriteFontBank ....... a bank rendered and written safely
//   Reading banks back .. DecodeGlyph, CellArt
#pragma once

#include "format/Format.h"
#include "platform/Graphics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- Sizes and the bank table

constexpr int kCellSize = 16;
constexpr std::size_t kGlyphBytes = 32;
constexpr std::size_t kGlyphsPerBank = 8192;
constexpr std::size_t kBankSize = kGlyphBytes * kGlyphsPerBank; // 262,144

struct BankSpec {
    const char* FileName;
    std::uint16_t FirstCodeUnit;
};

// In the order the banks are written.
inline constexpr std::array<BankSpec, 5> kBankTable{{
    {"090unicode_font(all_skip).bin", 0x0000},
    {"091unicode_font(all_skip).bin", 0x2000},
    {"092unicode_font(all_skip).bin", 0x4000},
    {"093unicode_font(all_skip).bin", 0x6000},
    {"094unicode_font(all_skip).bin", 0x8000},
}};

// The table row of a bank file name (no directory), or nullptr.
const BankSpec* FindBank(const std::string& fileName);

// ---------------------------------------------------------------- Drawing

// Draws codeUnit with the canvas's font, centred in the 16x16 cell whose
// top-left corner is (x, y), clipped to the cell. The cell is not cleared.
void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit);

// ---------------------------------------------------------------- Banks

// How the glyphs of a bank were drawn. FromFont + FromFallback + Blank is the
// bank's 8,192; Clipped counts glyphs whose ink was cut at the cell's edge.
struct GlyphCounts {
    int FromFont = 0;
    int FromFallback = 0;
    int Blank = 0;
    int Clipped = 0;
    GlyphCounts& operator+=(const GlyphCounts& o) {
        FromFont += o.FromFont, FromFallback += o.FromFallback, Blank += o.Blank,
            Clipped += o.Clipped;
        return *this;
    }
};

struct BankOutcome {
    std::string Reason; // why the bank was not written
    GlyphCounts Counts;
};

// Draws the 8,192 code units from first (sums in 16 bits) with font, ink on
// paper, on the 16x16 cell, and encodes them into buffer (kBankSize bytes).
// Whether fallback faces are used follows cell's canvas. Throws EFontError when
// the font cannot be opened.
GlyphCounts RenderFontBank(std::uint16_t first, const TFont& font, TBitmap* cell, CFormat* format,
                           std::uint8_t* buffer);

// Draws count code units from first into out (32 bytes each).
GlyphCounts RenderGlyphs(std::uint16_t first, std::size_t count, const TFont& font, TBitmap* cell,
                         CFormat* format, std::uint8_t* out);

// Renders a bank and replaces the file path with it. False when the font could
// not be opened or the file not written; outcome then holds the reason, and
// the old file is as it was.
bool WriteFontBank(const std::string& path, std::uint16_t first, const TFont& font, TBitmap* cell,
                   CFormat* format, std::uint8_t* buffer, BankOutcome* outcome = nullptr);

// The working objects one thread needs to draw glyphs.
struct BankWorkspace {
    TBitmap* Cell; // 16x16, 8 bits a pixel
    CFormat* Format;
    std::uint8_t* Buffer; // kBankSize bytes; only the first workspace's is used
};

struct BankRun {
    bool Ok = false;
    BankOutcome Outcome;
};

// Called on the caller's thread as each bank is done, in table order: its row.
using BankDone = std::function<void(std::size_t row, const BankRun& run)>;

// Writes the five banks of the table into dir, bank after bank, each drawn by
// one thread per workspace at once (the first workspace on the calling
// thread; each thread opens fonts of its own) into the first workspace's
// buffer. Returns each bank's result in table order; done is called on the
// calling thread after each bank. The bytes are those of WriteFontBank.
std::vector<BankRun> WriteFontBanks(const std::string& dir, const TFont& font,
                                    const std::vector<BankWorkspace>& workspaces,
                                    const BankDone& done = {});

// How many threads are worth using for the banks on this machine.
int BankThreads();

// Packs the 16x16 cell into a 32-byte glyph record: top-left, top-right,
// bottom-left, bottom-right quarter, 8 bytes each.
void EncodeGlyph(TBitmap* cell, CFormat* format, std::uint8_t* record);

// ---------------------------------------------------------------- Reading banks back

// Decodes a 32-byte glyph record onto cell (16x16), ink 255 on paper 0.
void DecodeGlyph(const std::uint8_t* record, TBitmap* cell, CFormat* format);

// A 16x16 area of a bitmap as text: '#' for ink (odd values), '.' for paper;
// one line a row, each ended by '\n'.
std::string CellArt(const TBitmap& bmp, int x = 0, int y = 0);
