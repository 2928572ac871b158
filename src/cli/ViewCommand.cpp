// view: a bank decoded back, as a labelled sheet of its cells or one cell as
// text.
#include "Commands.h"
#include "Messages.h"

#include "Cli.h"

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "bank/Ranges.h"
#include "bank/Sheet.h"
#include "graphics/Png.h"
#include "text/Text.h"

#include <cstdio>
#include <filesystem>

namespace cli {

namespace {

namespace fs = std::filesystem;

// "sheet.png" part k: "sheet-k.png".
std::string PartName(const std::string& out, int k) {
    const fs::path p(out);
    // The path's extension covers the file name alone, so a dot in a folder's name is not taken
    // for one. With no extension the number goes at the end: "sheet" part 2 is "sheet-2".
    const std::string ext = p.extension().string();
    const std::string stem = ext.empty() ? out : out.substr(0, out.size() - ext.size());
    return stem + "-" + std::to_string(k) + ext;
}

// The bank's sheet in out, or, when it would be taller than common image
// tools open, in parts out-1, out-2, ... of consecutive rows.
int WriteSheet(const std::vector<std::uint8_t>& bank, std::uint16_t first, int scale,
               const std::string& out, const std::vector<KeptFile>& kept) {
    constexpr int allRows = int(kGlyphsPerBank) / kSheetColumns;
    const int fullHeight = (kSheetLabelHeight + allRows * kSheetPitch + 1) * scale;
    // The height formula solved for rows: both divisions round down, so a part of this many rows
    // stays within kMaxSheetSide after scaling. The result must be at least 1, as the next line
    // divides by it.
    const int rowsPerPart = fullHeight <= kMaxSheetSide
                                ? allRows
                                : (kMaxSheetSide / scale - kSheetLabelHeight - 1) / kSheetPitch;
    // Rounded up, so leftover rows get a part of their own: 10 rows at 4 a part make (10 + 3) / 4
    // = 3 parts.
    const int parts = (allRows + rowsPerPart - 1) / rowsPerPart;
    std::vector<std::string> files;
    for (int k = 1; k <= parts; ++k)
        files.push_back(parts == 1 ? out : PartName(out, k));
    // Every name is checked before any part is drawn, so a clash on a later part leaves no earlier
    // one written.
    for (const std::string& f : files)
        if (OutputOverKept("-o", f, kept))
            return kExitBadInput;
    if (parts > 1)
        std::printf(_("a sheet at --scale %d would be %d pixels tall, more than the %d that "
                      "common image tools open: written in %d parts of %d rows\n"),
                    scale, fullHeight, kMaxSheetSide, parts, rowsPerPart);
    for (int k = 0; k < parts; ++k) {
        // The last part takes what is left: 10 rows at 4 a part start at 0, 4 and 8 and hold 4, 4
        // and 2.
        const int from = k * rowsPerPart, rows = std::min(rowsPerPart, allRows - from);
        TBitmap sheet, big;
        // A reason from DrawSheet costs only the labels: it is a warning, and the sheet is still
        // saved.
        if (const std::string why = DrawSheet(bank, first, from, rows, sheet); !why.empty())
            std::fprintf(stderr, _("warning: the sheet has no labels: %s\n"), Printable(why).c_str());
        if (scale > 1)
            ScaleUp(sheet, scale, big);
        // At scale 1 nothing was put in big, so this choice must follow the same test as the
        // scaling above. A failed save ends the run, and parts saved before it remain.
        if (auto r = graphics::SavePng(scale > 1 ? big : sheet, files[std::size_t(k)]); !r) {
            std::fprintf(stderr, _("error: %s: %s\n"), Printable(files[std::size_t(k)]).c_str(),
                         r.Reason.c_str());
            return kExitBankFailed;
        }
        if (parts > 1)
            std::printf(_("%s: U+%04X to U+%04X\n"), Printable(files[std::size_t(k)]).c_str(),
                        unsigned(first + from * kSheetColumns),
                        unsigned(first + (from + rows) * kSheetColumns - 1));
    }
    return kExitOk;
}

} // namespace

// Each step returns at its first failure, with the cheap checks on options ahead of reading the
// bank. --char and -o can both act in one run, the cell printed first; with neither, a one-line
// summary is printed.
int View(const ViewOptions& o) {
    // The sheet may land on neither the bank read nor its folder's kept files.
    std::vector<KeptFile> kept = KeptFiles(fs::path(o.bank).parent_path().string());
    // The same list goes on to WriteSheet, which checks the numbered part names that are not known
    // yet here.
    kept.push_back({o.bank, "the bank"});
    if (!o.out.empty() && OutputOverKept("-o", o.out, kept))
        return kExitBadInput;
    // The first code unit: from --first, checked before the bank is read, or
    // from the file's name.
    constexpr unsigned kLastFirst = 0x10000 - kGlyphsPerBank; // U+E000: the bank ends at U+FFFF
    std::uint16_t first = 0;
    if (!o.firstText.empty()) {
        const auto f = ParseCodeUnit(o.firstText);
        // The limit keeps the bank's last code unit within 16 bits: U+E001 would end at U+10000.
        if (!f || *f > kLastFirst) {
            std::fprintf(stderr,
                         _("error: --first %s: expected a code unit from U+0000 to U+%04X (a bank "
                         "holds %zu code units and the last is at most U+FFFF)\n"),
                         Printable(o.firstText).c_str(), kLastFirst, kGlyphsPerBank);
            return kExitBadInput;
        }
        first = *f;
    }
    std::vector<std::uint8_t> bank;
    // The indexing further down has no bounds checks of its own: it relies on a successful read
    // giving kGlyphsPerBank records of kGlyphBytes each.
    if (auto r = ReadBankAt(o.bank, bank); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(o.bank).c_str(), r.Reason.c_str());
        return kExitBadInput;
    }
    if (o.firstText.empty()) {
        // Only the file name is looked up, not its folder, and only without --first, so a renamed
        // bank can still be viewed by giving its first code unit.
        const BankSpec* spec = FindBank(fs::path(o.bank).filename().string());
        if (!spec) {
            std::fprintf(stderr,
                         _("error: %s: not one of the five bank names, so its code units are "
                         "unknown; name its first with --first U+XXXX\n"),
                         Printable(o.bank).c_str());
            return kExitBadInput;
        }
        first = spec->FirstCodeUnit;
    }
    const unsigned last = first + unsigned(kGlyphsPerBank) - 1;

    if (!o.charText.empty()) {
        const std::optional<char32_t> cu = CharacterOrCodeUnit(o.charText);
        if (!cu) {
            std::fprintf(stderr,
                         _("error: --char %s: expected a code unit such as U+4123, or the "
                         "character itself\n"),
                         Printable(o.charText).c_str());
            return kExitBadInput;
        }
        // A character of another bank is read from that bank when it sits
        // beside this one under its usual name.
        std::vector<std::uint8_t> other;
        // Points at the bank given until another replaces it; from, base and source must change
        // together, or the index and the printed offset would refer to the wrong file.
        const std::vector<std::uint8_t>* from = &bank;
        unsigned base = first;
        std::string source = o.bank;
        if (*cu < first || *cu > last) {
            // Banks hold 0x2000 code units, so U+4123 falls in row 2 of the table. A character
            // past the table's end leaves the path empty.
            const std::size_t row = *cu / kGlyphsPerBank;
            const std::string beside =
                row < kBankTable.size()
                    ? (fs::path(o.bank).parent_path() / kBankTable[row].FileName).string()
                    : std::string();
            if (beside.empty() || !fs::exists(beside)) {
                // The string built for the last argument lives until the call ends, so its c_str()
                // stays valid while printing.
                std::fprintf(
                    stderr, _("error: U+%04X is not in %s (U+%04X to U+%04X)%s\n"), unsigned(*cu),
                    Printable(fs::path(o.bank).filename().string()).c_str(), unsigned(first), last,
                    beside.empty() ? ""
                                   : (", and its bank " + std::string(kBankTable[row].FileName) +
                                      " is not beside it")
                                         .c_str());
                return kExitBadInput;
            }
            if (auto r = ReadBank(beside, other); !r) {
                std::fprintf(stderr, _("error: %s: %s\n"), Printable(beside).c_str(),
                             r.Reason.c_str());
                return kExitBadInput;
            }
            from = &other;
            base = kBankTable[row].FirstCodeUnit;
            source = beside;
        }
        // Base is at most the character here, so the subtraction cannot wrap: U+4123 in a bank
        // starting at U+4000 is record 291.
        const std::size_t index = *cu - base;
        CFormat_1bpp format;
        TBitmap cell;
        cell.SetSize(kCellSize, kCellSize);
        DecodeGlyph(&(*from)[index * kGlyphBytes], &cell, &format);
        std::printf(_("U+%04X, record %zu at offset 0x%zX"), unsigned(*cu), index, index* kGlyphBytes);
        if (from != &bank)
            std::printf(_(" of %s"), Printable(source).c_str());
        std::printf(":\n%s", CellArt(cell).c_str());
    }
    // The sheet is of the bank named on the command line, even when the character above came from
    // another.
    if (!o.out.empty())
        if (const int status = WriteSheet(bank, first, o.scale, o.out, kept); status)
            return status;
    if (o.charText.empty() && o.out.empty()) {
        std::size_t inked = 0;
        // One nonzero byte marks a glyph as inked, and the break keeps it from being counted
        // twice.
        for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
            for (std::size_t k = 0; k < kGlyphBytes; ++k)
                if (bank[i * kGlyphBytes + k]) {
                    ++inked;
                    break;
                }
        std::printf(_("%s: U+%04X to U+%04X, %zu glyphs, %zu with ink\n"), Printable(o.bank).c_str(),
                    unsigned(first), last, kGlyphsPerBank, inked);
    }
    return kExitOk;
}

} // namespace cli
