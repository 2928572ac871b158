// What a run drew, glyph by glyph, and the report that tells it: a row a
// code unit (source face, hinting, clipped edges, ink, lost stroke), then
// the Unicode blocks.
#pragma once

#include "bank/Bank.h"
#include "bank/RunRecord.h"
#include "bank/Words.h"
#include "files/FileIO.h"
#include "fontfind/Fonts.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string EdgesText(std::uint8_t edges);

// The per-glyph report of a record whose faces are named: a row a code
// unit, then the Unicode blocks, then the banks it describes (file name,
// size, SHA-256). The rows of a bank that was not written say so: its file
// on disk is the old one. ReadReport reads it back into the same record.
std::string ReportText(const RunRecord& run);

// The Japanese sets every run counts its coverage of, in their order.
inline constexpr const char* kCoverageSets[] = {"JIS X 0208", "JIS X 0201",
                                                "JIS X 0213 plane 1", "JIS X 0213 plane 2"};

// How a run covered a character set: how many of its characters came from
// the font, from fallback faces, were left blank, or are in no bank the run
// wrote; or why the set cannot be counted (Problem).
struct SetCoverage {
    std::string Set;
    std::string Problem;
    std::size_t Characters = 0;
    GlyphCounts Counts;
    int Outside = 0;
};

// The coverage of the Japanese sets, then of the Chinese or Korean set the
// font is read through (fontSet, its TFontFacts::EncodingSet), if any.
std::vector<SetCoverage> CoverageOf(const RunRecord& run, const std::string& fontSet);
// "JIS X 0208: 6879 characters: 6355 from font, 524 from fallback, 0 blank",
// in words the caller may give in another language: a bank's line's for the
// counts, and their own.
struct CoverageLineWords {
    BankLineWords Counts;
    std::string Characters = "characters", Outside = "not in the banks written",
                CannotBeCounted = "cannot be counted: ";
};
std::string CoverageLine(const SetCoverage& c, const CoverageLineWords& words = {});

// The report a folder of banks is read with when none is named.
constexpr const char* kReportFileName = "report.tsv";

// Reads a report written by ReportText into the record it was written from
// (its notes, ink, banks not written and their reasons, faces and the banks'
// SHA-256). False, with the reason, for a file
// that cannot be read or is not such a report (a wrong header or row), and,
// when banks are given, for a report that does not name those banks by
// their SHA-256 (one written for other banks, or by an earlier version).
files::FileResult ReadReport(const std::string& path, RunRecord& out,
                                const BankSet* banks = nullptr);

// Keeps the report at path true when a cell of its banks is changed by hand
// (a fix saved or removed): when it names cu's bank as the bytes before,
// it is made to name after instead, cu's row says "fixed by hand" or no
// longer, with the ink it has now, and the glyph drawn under the fix is
// kept (drawn, given with the cell's first fix) or dropped with it. A
// report of other banks, or no report, is left as it is; only one that
// cannot be read or written fails.
files::FileResult KeepReportTrue(const std::string& path, std::uint16_t cu,
                                    std::span<const std::uint8_t> before,
                                    std::span<const std::uint8_t> after, bool fixed,
                                    const GlyphRecord* drawn = nullptr);
// The glyph the run drew under cu's fix, as the report at path keeps it,
// when the report names bank as cu's bank; else none.
std::optional<GlyphRecord> DrawnUnderFix(const std::string& path, std::uint16_t cu,
                                         std::span<const std::uint8_t> bank);
