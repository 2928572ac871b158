/*
 * Turns a RunRecord into a tab-separated text report and back, and counts how much of a character
 * set a run covered. ReportText writes a row per code unit, then a table of blocks, the glyphs
 * drawn under fixes if there are any, and the banks with their SHA-256; ReadReport expects that
 * order and those exact headings. KeepReportTrue and DrawnUnderFix work on the text of a saved
 * report, and first match the bank's digest so that a report of other banks is left alone. Writer
 * and readers share the marks and headings, so changing one changes the format.
 */
#include "bank/Report.h"

#include "bank/Digest.h"

#include "text/Text.h"

#include "files/FileIO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

namespace {

// The report's first line, and the names of a cell's edges in its rows.
constexpr const char* kReportHeader =
    "code unit\tcharacter\tsource\thinting\tclipped\tink\tlost stroke";
// The heading of the banks a report describes.
constexpr const char* kBanksHeader = "bank\tbytes\tsha-256";
// The heading of the glyphs the run drew under fixes: a row a fixed cell,
// its code unit and the drawn record in hex.
constexpr const char* kDrawnHeader = "code unit\tdrawn under its fix";

// A report is some 2 MB; anything far larger is not one.
constexpr std::size_t kMaxReportBytes = std::size_t(64) << 20;

// Four upper-case digits at least, so 0x41 gives "U+0041". For a 16-bit code unit the name is six
// characters long, which the fixed offsets of the drawn rows count on.
std::string CodeUnitName(std::size_t cu) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04zX", cu);
    return text;
}

// The line naming a bank by the SHA-256 of its bytes.
std::string BankLine(std::size_t row, const std::string& digest) {
    return std::string(kBankTable[row].FileName) + "\t" + std::to_string(kBankSize) + "\t" +
           digest + "\n";
}

// The cells of the row from at to end (the '\n' left out), at most eight:
// one of more is no row of a report, and is not split further (a row of a
// million tabs would be a million).
std::vector<std::string> RowFields(const std::string& text, std::size_t at, std::size_t end) {
    std::vector<std::string> fields;
    // p may equal end, so an empty last cell still counts: "a\t" gives two fields, "a" and "".
    for (std::size_t p = at; p <= end && fields.size() <= 7;) {
        const std::size_t tab = std::min(text.find('\t', p), end);
        fields.push_back(text.substr(p, tab - p));
        p = tab + 1;
    }
    return fields;
}

// The row is the six-character name, a tab and two lower-case digits a byte, the shape that
// ReadReport and DrawnUnderFix check by its length.
std::string DrawnLine(std::uint16_t cu, const GlyphRecord& drawn) {
    std::string line = CodeUnitName(cu) + "\t";
    char hex[3];
    for (std::uint8_t b : drawn) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        line += hex;
    }
    return line + "\n";
}

bool ParseDrawn(const std::string& hex, GlyphRecord& out) {
    // Checking length and digits first keeps std::stoul from throwing on other characters, and
    // leaves out untouched on failure.
    if (hex.size() != kGlyphBytes * 2 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    for (std::size_t i = 0; i < kGlyphBytes; ++i)
        out[i] = std::uint8_t(std::stoul(hex.substr(i * 2, 2), nullptr, 16));
    return true;
}
// What the source column adds to a glyph's face, by the fact it tells.
constexpr std::pair<const char*, bool GlyphFacts::*> kSourceMarks[] = {
    {"; empty in the font", &GlyphFacts::EmptyInFont},
    {"; moved to be whole", &GlyphFacts::Moved},
    {"; drawn smaller to be whole", &GlyphFacts::Smaller},
    {"; composed from its letter and marks", &GlyphFacts::Composed}};
// A glyph drawn again to differ from a look-alike: the mark, then its code
// unit in four hex digits.
constexpr const char* kKeptApartMark = "; kept apart from U+";
// A glyph no rendering told apart from a look-alike that keeps its drawing.
constexpr const char* kAlikeMark = "; alike with U+";
// This order is the order of the names in the clipped column. No name lies inside another, so
// ReadReport can look for them with a plain find.
constexpr std::pair<unsigned, const char*> kEdgeNames[] = {
    {kClipLeft, "left"}, {kClipTop, "top"}, {kClipRight, "right"}, {kClipBottom, "bottom"}};

} // namespace

// Joins the names of the set bits with commas: kClipLeft with kClipBottom gives "left,bottom", and
// 0 gives an empty cell.
std::string EdgesText(std::uint8_t edges) {
    std::string s;
    for (auto [bit, name] : kEdgeNames)
        if (edges & bit)
            s += (s.empty() ? "" : ",") + std::string(name);
    return s;
}

// Rows run from U+0000 up without a gap, because ReadReport checks each one against the code unit
// it expects there.
std::string ReportText(const RunRecord& run) {
    std::string text = std::string(kReportHeader) + "\n";
    for (std::size_t i = 0; i < kCodeUnits; ++i) {
        const std::string cu = CodeUnitName(i);
        const std::string character = CharacterText(char32_t(i));
        if (!run.written[i]) {
            // The reason is held once a bank, hence the division. Four empty cells follow it so
            // that this row has seven fields like the others.
            text += cu + "\t" + character + "\tnot written: " + Printable(run.failed[i / kGlyphsPerBank]) + "\t\t\t\t\n";
            continue;
        }
        const GlyphFacts& n = run.notes[i];
        // A negative face index means that no face drew the glyph, and the source then begins with
        // its marks, if it has any.
        std::string source = run.face[i] >= 0 ? run.faces[std::size_t(run.face[i])] : "";
        for (const auto& [mark, set] : kSourceMarks)
            if (n.*set)
                source += mark;
        // A code unit of 0 stands for no look-alike here, so U+0000 can't be named as one.
        for (const auto& [mark, other] : {std::pair{kKeptApartMark, n.KeptApart ? n.KeptApartFrom : u'\0'},
                                          std::pair{kAlikeMark, n.AlikeWith}})
            if (other) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", unsigned(other));
                source += std::string(mark) + hex;
            }
        // These two marks must stay last and in this order: ReadReport cuts the source off from
        // where it finds them to its end.
        if (n.NotRendered)
            source += "; not rendered";
        if (run.fixed[i])
            source += "; fixed by hand";
        // The hinting cell is empty for a glyph without a source, and a lost stroke hides a repair
        // in the last cell.
        text += cu + "\t" + character + "\t" + source + "\t" +
                (n.Source == TGlyphSource::None ? ""
                 : n.Bitmap                     ? "bitmap"
                                                : HintingText(n.DrawnWith)) +
                "\t" + EdgesText(n.ClipEdges) + "\t" + std::to_string(run.ink[i]) + "\t" +
                (n.LostStroke ? "yes"
                 : n.Repaired ? "repaired"
                              : "") +
                "\n";
    }
    text += "\nblock\tfirst\tlast\tfrom font\tfrom fallback\tblank\n";
    for (const UnicodeBlock& b : BlocksBelow(char32_t(kCodeUnits))) {
        GlyphCounts counts;
        // The block's last code point indexes written and notes, so it has to lie below
        // kCodeUnits. Code units of unwritten banks are left out of all three counts.
        for (char32_t cp = b.First; cp <= b.Last; ++cp)
            if (run.written[cp])
                counts.Add(run.notes[cp]);
        char range[40];
        std::snprintf(range, sizeof range, "U+%04X\tU+%04X", unsigned(b.First), unsigned(b.Last));
        text += b.Name + "\t" + range + "\t" + std::to_string(counts.FromFont) + "\t" +
                std::to_string(counts.FromFallback) + "\t" + std::to_string(counts.Blank) + "\n";
    }
    // The section is left out when it would have no rows, as KeepReportTrue also does when it
    // takes the last row away.
    if (!run.drawnUnderFix.empty()) {
        text += std::string("\n") + kDrawnHeader + "\n";
        for (const auto& [cu, drawn] : run.drawnUnderFix)
            text += DrawnLine(cu, drawn);
    }
    text += std::string("\n") + kBanksHeader + "\n";
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (!run.digest[row].empty())
            text += BankLine(row, run.digest[row]);
    return text;
}


// Parses into a local record and moves it to out at the end, so out keeps its old value on any
// failure. With banks given, the report must also name their present digests; with null that check
// is skipped and the digests stay unset.
files::FileResult ReadReport(const std::string& path, RunRecord& out, const BankSet* banks) {
    std::vector<std::uint8_t> bytes;
    if (files::FileResult r = files::ReadFile(path, bytes, kMaxReportBytes); !r)
        return r;
    const std::string text(bytes.begin(), bytes.end());
    RunRecord f;
    std::size_t at = text.find('\n');
    // The whole first line has to match, so a report with other columns is turned down here.
    if (at == std::string::npos || text.compare(0, at, kReportHeader) != 0) {
        return files::FileResult::Fail(
            "not a report of this program (its first line is not the report's header)");
    }
    ++at;
    for (std::size_t row = 0; row < kCodeUnits; ++row) {
        // A text that ends early gives no fields and fails the test below like a malformed row.
        const std::size_t end = text.find('\n', at);
        const std::vector<std::string> fields =
            end == std::string::npos ? std::vector<std::string>{} : RowFields(text, at, end);
        const std::string expect = CodeUnitName(row);
        if (fields.size() != 7 || fields[0] != expect) {
            return files::FileResult::Fail("not a report of this program (row " +
                                              std::to_string(row + 2) + " is not the row of " +
                                              expect + ")");
        }
        at = end + 1;
        const std::string& source = fields[2];
        if (source.rfind("not written: ", 0) == 0) {
            // 13 is the length of "not written: ". The rows of one bank repeat the same reason and
            // simply overwrite it.
            f.failed[row / kGlyphsPerBank] = source.substr(13);
            continue;
        }
        f.written[row] = true;
        GlyphFacts& g = f.notes[row];
        // A record of 32 bytes has 256 bits, so more ink is cut to 256 before the narrowing could
        // wrap it. A cell that holds no number reads as 0.
        f.ink[row] = std::uint16_t(std::min(256UL, std::strtoul(fields[5].c_str(), nullptr, 10)));
        // The marks are taken off name one after another until only the face's text is left:
        // "font: A; moved to be whole; fixed by hand" ends as "font: A".
        std::string name = source;
        if (const auto at = name.find("; fixed by hand"); at != std::string::npos) {
            f.fixed[row] = true;
            name.erase(at);
        }
        if (const auto semi = name.find("; not rendered"); semi != std::string::npos) {
            g.NotRendered = true;
            name.erase(semi);
        }
        // Other marks may follow these, so only the mark's own length is erased.
        for (const auto& [mark, set] : kSourceMarks)
            if (const auto semi = name.find(mark); semi != std::string::npos) {
                g.*set = true;
                name.erase(semi, std::string_view(mark).size());
            }
        for (const char* mark : {kKeptApartMark, kAlikeMark}) {
            const auto semi = name.find(mark);
            if (semi == std::string::npos)
                continue;
            // The digits begin right after the mark. Fewer than four of them fail the row, even
            // where the shorter text would parse as a number.
            const std::size_t hex = semi + std::string_view(mark).size();
            const auto other = ParseCodeUnit(name.substr(hex, 4));
            if (!other || name.size() < hex + 4)
                return files::FileResult::Fail("not a report of this program (row " +
                                                  std::to_string(row + 2) +
                                                  " names no code unit of its look-alike)");
            // Comparing pointers is enough, as mark is a copy of one of these two constants.
            if (mark == kKeptApartMark) {
                g.KeptApart = true;
                g.KeptApartFrom = *other;
            } else {
                g.AlikeWith = *other;
            }
            // The digits go with the mark, or they would stay behind as part of the face's name.
            name.erase(semi, hex + 4 - semi);
        }
        // "range " counts as the font too. Any other text leaves the source at None, and the glyph
        // then gets no face index.
        if (name.rfind("font: ", 0) == 0 || name.rfind("range ", 0) == 0)
            g.Source = TGlyphSource::Font;
        else if (name.rfind("fallback: ", 0) == 0)
            g.Source = TGlyphSource::Fallback;
        if (g.Source != TGlyphSource::None)
            f.face[row] = f.FaceIndex(name);
        const std::string& hinting = fields[3];
        g.Bitmap = hinting == "bitmap";
        // A text that is neither of these two, such as "bitmap" or an empty cell, leaves DrawnWith
        // at its default.
        for (THinting h : {THinting::Auto, THinting::None})
            if (hinting == HintingText(h))
                g.DrawnWith = h;
        for (auto [bit, edge] : kEdgeNames)
            if (fields[4].find(edge) != std::string::npos)
                g.ClipEdges |= std::uint8_t(bit);
        // Clipped has no column of its own and is worked out from the edges.
        g.Clipped = g.ClipEdges != 0;
        g.LostStroke = fields[6] == "yes";
        g.Repaired = fields[6] == "repaired";
    }
    // The glyphs drawn under fixes, where the report keeps them.
    const std::string drawnHeading = std::string("\n") + kDrawnHeader + "\n";
    // The search starts after the last code unit's row, so nothing in those rows can pass for the
    // heading.
    if (const std::size_t section = text.find(drawnHeading, at); section != std::string::npos) {
        // The rows end at the empty line that opens the next section, or at the end of the text.
        for (std::size_t p = section + drawnHeading.size(); p < text.size() && text[p] != '\n';) {
            const std::size_t end = std::min(text.find('\n', p), text.size());
            const std::string line = text.substr(p, end - p);
            // Seven characters are the name and its tab, as in "U+0041\t". The length is tested
            // first, so the fixed offsets used below lie inside the line.
            const bool shaped =
                line.size() == 7 + kGlyphBytes * 2 && line.rfind("U+", 0) == 0 && line[6] == '\t';
            const auto cu = shaped ? ParseCodeUnit(line.substr(2, 4)) : std::nullopt;
            GlyphRecord drawn{};
            if (!cu || !ParseDrawn(line.substr(7), drawn))
                return files::FileResult::Fail(
                    "not a report of this program (a glyph drawn under a fix that is no row of "
                    "a code unit and 64 hex digits)");
            f.drawnUnderFix[*cu] = drawn;
            p = end + 1;
        }
    }
    if (banks) {
        // The banks it describes: each of these must be named with its SHA-256.
        const std::string heading = std::string("\n") + kBanksHeader + "\n";
        const std::size_t section = text.find(heading, at);
        if (section == std::string::npos) {
            return files::FileResult::Fail(
                "names no banks (an older report), so it cannot be told to describe these");
        }
        const std::string named = text.substr(section + heading.size());
        // Only rows present in both tables are compared, so a shorter set is checked as far as it
        // goes.
        for (std::size_t row = 0; row < kBankTable.size() && row < banks->size(); ++row) {
            const std::string digest = Sha256Hex((*banks)[row].data(), (*banks)[row].size());
            const std::string line = BankLine(row, digest);
            const std::size_t hit = named.find(line);
            // The line holds file name, size and digest up to its '\n', so one search compares all
            // three. It must also start a line, or a longer file name with the same ending would
            // match.
            if (hit == std::string::npos || (hit != 0 && named[hit - 1] != '\n')) {
                return files::FileResult::Fail(std::string("describes other banks: ") +
                                                  kBankTable[row].FileName +
                                                  " has changed since it was written");
            }
            f.digest[row] = digest;
        }
    }
    f.Known = true;
    out = std::move(f);
    return {};
}

// Counts the fixed sets and then the font's own. That one is added only if it is named, doesn't
// begin with "JIS" and has code points.
std::vector<SetCoverage> CoverageOf(const RunRecord& run, const std::string& fontSet) {
    std::vector<std::string> sets(std::begin(kCoverageSets), std::end(kCoverageSets));
    if (!fontSet.empty() && fontSet.rfind("JIS", 0) != 0 && !CharsetCodePoints(fontSet).empty())
        sets.push_back(fontSet);
    std::vector<SetCoverage> all;
    for (const std::string& set : sets) {
        SetCoverage& c = all.emplace_back();
        c.Set = set;
        // A set that can't be counted stays in the list with its problem and zero counts, for
        // CoverageLine to report.
        if ((c.Problem = CharsetProblem(set)); !c.Problem.empty())
            continue;
        const std::vector<char32_t> cps = CharsetCodePoints(set);
        c.Characters = cps.size();
        for (char32_t cp : cps) {
            // The range is tested before written is indexed. Outside takes both the characters
            // past the last bank and those of banks not written, so Outside and the counts
            // together take in every character of the set.
            if (cp >= kCodeUnits || !run.written[cp])
                ++c.Outside;
            else
                c.Counts.Add(run.notes[cp]);
        }
    }
    return all;
}

// The words come from the caller and the numbers from c. Characters outside are mentioned only
// when there are some, while the other three counts appear even at 0.
std::string CoverageLine(const SetCoverage& c, const CoverageLineWords& w) {
    if (!c.Problem.empty())
        return c.Set + ": " + w.CannotBeCounted + c.Problem;
    std::string line = c.Set + ": " + std::to_string(c.Characters) + " " + w.Characters + ": " +
                       std::to_string(c.Counts.FromFont) + " " + w.Counts.FromFont + w.Counts.Comma +
                       std::to_string(c.Counts.FromFallback) + " " + w.Counts.FromFallback + w.Counts.Comma +
                       std::to_string(c.Counts.Blank) + " " + w.Counts.Blank;
    if (c.Outside)
        line += w.Counts.Comma + std::to_string(c.Outside) + " " + w.Outside;
    return line;
}

namespace {

// The line of text that starts at the start of a line with prefix, from
// its start to its end (the '\n' left out), or npos.
std::pair<std::size_t, std::size_t> LineStarting(const std::string& text, const std::string& prefix,
                                                 std::size_t from = 0) {
    // A match in the middle of a line is passed over and the search goes on from the next
    // character.
    for (std::size_t at = text.find(prefix, from); at != std::string::npos;
         at = text.find(prefix, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return {at, std::min(text.find('\n', at), text.size())};
    return {std::string::npos, std::string::npos};
}

// The section of the banks a report names: where its heading ends.
std::size_t BanksSection(const std::string& text) {
    const std::string heading = std::string("\n") + kBanksHeader + "\n";
    // The last match is taken because ReportText writes this section at the end. The npos test
    // keeps the addition from wrapping round to a small offset.
    const std::size_t at = text.rfind(heading);
    return at == std::string::npos ? at : at + heading.size();
}

// Where the report's section of banks has line (a bank's, BankLine), or
// npos: a report of other banks.
std::size_t NamedBank(const std::string& text, const std::string& line) {
    const std::size_t banks = BanksSection(text);
    const std::size_t at = banks == std::string::npos ? banks : text.find(line, banks);
    // text[at - 1] exists because at is never before the end of the heading.
    return at != std::string::npos && text[at - 1] == '\n' ? at : std::string::npos;
}

std::string BankLineOf(std::size_t row, std::span<const std::uint8_t> bytes) {
    return BankLine(row, Sha256Hex(bytes.data(), bytes.size()));
}

} // namespace

// Brings a saved report up to date after one cell of a bank was fixed or its fix removed, where
// before and after are the whole bank's bytes. A missing report, or one that doesn't name the bank
// as it was before, is left as it is and counts as success. All edits are made in memory, and the
// file is replaced only by the last call.
files::FileResult KeepReportTrue(const std::string& path, std::uint16_t cu,
                                    std::span<const std::uint8_t> before,
                                    std::span<const std::uint8_t> after, bool fixed,
                                    const GlyphRecord* drawn) {
    if (!files::Present(path))
        return {};
    std::vector<std::uint8_t> bytes;
    if (files::FileResult r = files::ReadFile(path, bytes, kMaxReportBytes); !r)
        return r;
    std::string text(bytes.begin(), bytes.end());
    const std::size_t row = cu / kGlyphsPerBank;
    const std::string was = BankLineOf(row, before);
    const std::size_t bankAt = NamedBank(text, was);
    if (bankAt == std::string::npos)
        return {}; // it describes other banks already
    text.replace(bankAt, was.size(), BankLineOf(row, after));

    // The glyph drawn under the fix: kept from the first fix of the cell,
    // dropped with the fix.
    const std::string heading = std::string("\n") + kDrawnHeader + "\n";
    std::size_t section = text.find(heading);
    // Steps back over the heading's text and its two newlines to where the banks' section begins.
    // BanksSection can't be npos here, since NamedBank has just found a line in that section.
    const std::size_t end = BanksSection(text) - std::string_view(kBanksHeader).size() - 2;
    if (section == std::string::npos && fixed && drawn) {
        text.insert(end, heading);
        section = text.find(heading);
    }
    if (section != std::string::npos) {
        const std::size_t rows = section + heading.size();
        const auto [at, lineEnd] = LineStarting(text, CodeUnitName(cu) + "\t", rows);
        // The position of the banks is worked out again because inserting the heading has moved
        // it.
        const bool inSection = at != std::string::npos && at < BanksSection(text);
        if (!fixed && inSection)
            text.erase(at, lineEnd + 1 - at);
        else if (fixed && drawn && !inSection) {
            // In code unit order.
            std::size_t put = rows;
            // Names are six characters of upper-case hex, so text order is numeric order: U+0041
            // goes after U+0030 and before U+0100.
            while (put < text.size() && text[put] != '\n' &&
                   text.compare(put, 6, CodeUnitName(cu)) < 0)
                put = text.find('\n', put) + 1;
            text.insert(put, DrawnLine(cu, *drawn));
        }
        // A section left with no rows goes.
        if (const std::size_t now = text.find(heading); now != std::string::npos &&
                                                        text.compare(now + heading.size(), 1, "\n") == 0)
            text.erase(now, heading.size());
    }

    // The cell's row: fixed by hand or not, and its ink now.
    const auto [at, lineEnd] = LineStarting(text, CodeUnitName(cu) + "\t");
    if (at == std::string::npos)
        return files::FileResult::Fail("not a report of this program (no row of " +
                                          CodeUnitName(cu) + ")");
    std::vector<std::string> fields = RowFields(text, at, lineEnd);
    if (fields.size() != 7)
        return files::FileResult::Fail("not a report of this program (the row of " +
                                          CodeUnitName(cu) + " is not one)");
    constexpr std::string_view mark = "; fixed by hand";
    // The old mark is taken off first so that a second fix doesn't double it, and adding it at the
    // end keeps it last for ReadReport.
    if (const auto m = fields[2].find(mark); m != std::string::npos)
        fields[2].erase(m, mark.size());
    if (fixed)
        fields[2] += mark;
    // The cell's place within its bank. With 8192 glyphs a bank, U+4E00 is glyph 3584 of row 2 and
    // its record starts at byte 114688.
    const std::size_t i = cu % kGlyphsPerBank;
    fields[5] = std::to_string(RecordInk(after.data() + i * kGlyphBytes));
    std::string line = fields[0];
    for (std::size_t k = 1; k < fields.size(); ++k)
        line += "\t" + fields[k];
    // Only the source and ink cells differ from before. The '\n' lies outside the replaced range
    // and stays.
    text.replace(at, lineEnd - at, line);
    return files::ReplaceFile(path, text.data(), text.size());
}

// Gives back what the run drew for a cell before its fix went over it, provided the report still
// describes these bank bytes. An unreadable file, other banks, a missing section or a malformed
// row all give nullopt.
std::optional<GlyphRecord> DrawnUnderFix(const std::string& path, std::uint16_t cu,
                                         std::span<const std::uint8_t> bank) {
    std::vector<std::uint8_t> bytes;
    if (!files::ReadFile(path, bytes, kMaxReportBytes))
        return std::nullopt;
    const std::string text(bytes.begin(), bytes.end());
    if (NamedBank(text, BankLineOf(cu / kGlyphsPerBank, bank)) ==
        std::string::npos)
        return std::nullopt; // a report of other banks
    const std::size_t banks = BanksSection(text);
    const std::string heading = std::string("\n") + kDrawnHeader + "\n";
    const std::size_t section = text.find(heading);
    if (section == std::string::npos)
        return std::nullopt;
    const auto [at, end] = LineStarting(text, CodeUnitName(cu) + "\t", section + heading.size());
    GlyphRecord drawn{};
    // A match past the banks' heading is no row of this section, and the exact length makes sure
    // that the 64 digits fill the line.
    if (at == std::string::npos || at > banks || end - at != 7 + kGlyphBytes * 2 ||
        !ParseDrawn(text.substr(at + 7, kGlyphBytes * 2), drawn))
        return std::nullopt;
    return drawn;
}
