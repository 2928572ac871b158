// Font banks: one code unit drawn in a 16x16 cell, 8,192 cells packed into a
// 262,144-byte bank, and the five banks that cover U+0000 to U+9FFF.
//
// Contents
//   Sizes and the bank table
//   DrawCharCell ........ the one drawing of a glyph, for preview and banks
//   RenderGlyphs ........ glyphs' bytes in memory
//   BankPainter ......... a bank drawn by several threads at once
//   Reading banks back .. DecodeGlyph, CellArt
//
// Failures: drawing (DrawCharCell, RenderGlyphs, RenderFontBank,
// BankPainter::Render) throws EFontError as the drawing layer does. Reading
// banks back says what failed as a value. The run that writes a set is
// bank/Run.h.
#pragma once

#include "format/Format.h"
#include "files/FileGroup.h"
#include "files/FileIO.h"
#include "graphics/Graphics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// ---------------------------------------------------------------- Sizes and the bank table

constexpr int kCellSize = kCellSide;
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

// Every code unit the banks hold: U+0000..U+9FFF.
constexpr std::size_t kCodeUnits = kGlyphsPerBank * kBankTable.size();

// The table row of a bank file name (no directory), or nullptr.
const BankSpec* FindBank(const std::string& fileName);

// The path of bank row of the table in dir ("." or empty: the bare name).
std::string BankPath(const std::string& dir, std::size_t row);

// "U+4123", "0x4123" or "4123" (hex, at most four digits): a code unit.
std::optional<std::uint16_t> ParseCodeUnit(std::string text);

// One character is itself ("A", "ア"); anything longer is read by
// ParseCodeUnit.
std::optional<char32_t> CharacterOrCodeUnit(const std::string& text);

// The paths of the five banks in dir, in table order.
std::vector<std::string> BankPaths(const std::string& dir);
// The five banks' file names, in table order.
std::vector<std::string> BankFileNames();

// Reads a bank file into out: a regular file of exactly kBankSize bytes. A
// FIFO, a device, a directory or a file of another size is refused before a
// byte of it is read ("not a font bank (N bytes; a bank has 262144)").
files::FileResult ReadBank(const std::string& path, std::vector<std::uint8_t>& out);

// ReadBank of one bank of a folder's set: where path is named as one of the
// five, it is read under the folder's lock (shared with other readers, as
// ReadBankFolder reads), once a set a stopped run left half in place there
// is finished, so that it is a bank of one whole set. Any other file is read
// as ReadBank reads it.
files::FileResult ReadBankAt(const std::string& path, std::vector<std::uint8_t>& out);

// One glyph's record.
using GlyphRecord = std::array<std::uint8_t, kGlyphBytes>;
// Glyphs fixed by hand, by code unit (U+0000..U+9FFF); bank/Fixes.h.
using FixSet = std::map<std::uint16_t, GlyphRecord>;

// The five banks of a folder, in table order.
using BankSet = std::vector<std::vector<std::uint8_t>>;

// How long a run or a saved fix waits for another that holds the folder.
constexpr int kFolderWaitMs = 10000;

// Takes dir's lock (waiting up to kFolderWaitMs) and completes a set of banks
// that a stopped run left half in place there; refused with the reason, the
// folder untouched, when another holds it or that set cannot be completed.
files::FileResult LockBankFolder(const std::string& dir, files::FolderLock& lock);

// Reads the five banks of dir with ReadBank under the folder's lock, shared
// with other readers (a run into dir waits, and so does this for a run, up
// to kFolderWaitMs, so that what is read is one set); on failure,
// failedPath (when given) names the bank that could not be read, or dir,
// and banks is empty. A set that a stopped run left half in place is
// completed first.
files::FileResult ReadBankFolder(const std::string& dir, BankSet& banks,
                                    std::string* failedPath = nullptr);

// The 32-byte record of code unit cu (U+0000..U+9FFF) in a set of five banks.
const std::uint8_t* RecordOf(const BankSet& banks, std::size_t cu);

// Two characters whose records are the same: the one that could not be
// drawn apart from the other (bank/LookAlikes.h), and the other.
using AlikePair = std::pair<char16_t, char16_t>;
class LookAlikes;

// ---------------------------------------------------------------- Drawing

// Draws codeUnit with the canvas's font, centred in the 16x16 cell whose
// top-left corner is (x, y), clipped to the cell. The cell is not cleared.
void DrawCharCell(TCanvas* canvas, int x, int y, std::uint16_t codeUnit);

// Draws codeUnit with font, ink on paper, in the cell at canvas's top-left,
// cleared first; the canvas keeps font. False when font's face cannot be
// opened (nothing drawn): what the passes that draw a glyph again use, where
// a rendering that cannot be had is no candidate.
bool DrawAlone(TCanvas* canvas, const TFont& font, std::uint16_t codeUnit);

// ---------------------------------------------------------------- Banks

// How a run of glyphs was drawn, counted from their facts. FromFont +
// FromFallback + Blank is the number of glyphs; Clipped counts glyphs whose
// ink was cut at the cell's edge.
struct GlyphCounts {
    int FromFont = 0;
    int FromFallback = 0;
    int Blank = 0;
    int Clipped = 0;
    int LostStrokes = 0; // glyphs whose hinting lost a stroke
    int NotRendered = 0; // glyphs a face has but FreeType could not render: left blank
    int Repaired = 0;    // glyphs whose hinting lost a stroke, drawn whole with another
    int Fixed = 0;       // glyphs fixed by hand (the folder's fixes file) put over the drawn ones
    int Moved = 0;       // glyphs moved in their cell to be whole
    int Smaller = 0;     // glyphs drawn at a smaller em to be whole
    int EmptyFallback = 0; // mapped by the font with no ink: drawn from a fallback face
    int EmptyBlank = 0;    // the same, left blank (no fallback face has them)
    int KeptApart = 0;     // drawn again to differ from a look-alike whose design differs
    int Composed = 0;      // accented letters drawn from their letter and marks
    int Alike = 0;         // left alike with a look-alike whose design differs
    // Counts one glyph: the one place where facts become counts.
    void Add(const GlyphFacts& f);
};

// Draws count code units from first (sums in 16 bits) with font, ink on
// paper, on the 16x16 cell, and encodes them into out (32 bytes each).
// Whether fallback faces are used follows cell's canvas. notes, when given,
// gets each glyph's facts; the counts are theirs. Throws EFontError when the
// font cannot be opened.
GlyphCounts RenderGlyphs(std::uint16_t first, std::size_t count, const TFont& font, TBitmap* cell,
                         CFormat* format, std::uint8_t* out, GlyphFacts* notes = nullptr);

// RenderGlyphs for a whole bank into buffer (kBankSize bytes). Throws EFontError.
GlyphCounts RenderFontBank(std::uint16_t first, const TFont& font, TBitmap* cell, CFormat* format,
                           std::uint8_t* buffer);

// The working objects one thread needs to draw glyphs.
struct BankWorkspace {
    TBitmap* Cell; // 16x16, 8 bits a pixel
    CFormat* Format;
};

using BankBytes = std::span<std::uint8_t, kBankSize>;

// Draws banks with one thread per workspace at once: the first workspace on
// the calling thread, a thread of its own for each other one (each opens
// fonts of its own), all into one buffer. The bytes do not depend on how many
// workspaces there are.
class BankPainter {
public:
    explicit BankPainter(std::vector<BankWorkspace> workspaces);
    ~BankPainter();
    BankPainter(const BankPainter&) = delete;
    BankPainter& operator=(const BankPainter&) = delete;

    // Draws the bank from first with font into buffer. Throws EFontError when
    // the font cannot be opened on any thread; any other exception of a
    // drawing thread (out of memory) is thrown again here.
    // notes, when given, gets the bank's 8,192 notes. The first workspace's
    // canvas holds font afterwards, whichever thread drew which glyph.
    void Render(std::uint16_t first, const TFont& font, BankBytes buffer,
                GlyphFacts* notes = nullptr);
    // The first workspace's canvas, on the calling thread.
    TCanvas* Canvas() const { return workspaces_.front().Cell->Canvas(); }
    // Runs work once on every drawing thread, this one included, each with
    // its own workspace's canvas (its font as the last bank left it), and
    // waits for all; a failure is thrown again here as Render's is.
    void Each(const std::function<void(TCanvas*)>& work);

private:
    class Threads;
    std::vector<BankWorkspace> workspaces_;
    std::unique_ptr<Threads> threads_;
};

// How many threads are worth using for the banks on this machine.
int BankThreads();

// Packs the 16x16 cell into a 32-byte glyph record: top-left, top-right,
// bottom-left, bottom-right quarter, 8 bytes each.
void EncodeGlyph(TBitmap* cell, CFormat* format, std::uint8_t* record);

// ---------------------------------------------------------------- Reading banks back

// Decodes a 32-byte glyph record onto cell (16x16), ink 255 on paper 0.
void DecodeGlyph(const std::uint8_t* record, TBitmap* cell, CFormat* format);

// A record as sixteen rows of sixteen pixels (bit 15 the leftmost), and
// back, through the format, which alone knows how a record holds them.
std::array<std::uint16_t, kCellSize> RowsOf(const std::uint8_t* record);
GlyphRecord RecordOfRows(const std::array<std::uint16_t, kCellSize>& rows);

// The pixels of ink in a glyph record (its set bits).
int RecordInk(const std::uint8_t* record);

// A 16x16 area of a bitmap as text: '#' for ink (odd values), '.' for paper;
// one line a row, each ended by '\n'.
std::string CellArt(const TBitmap& bmp, int x = 0, int y = 0);
