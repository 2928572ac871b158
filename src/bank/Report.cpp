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
constexpr std::pair<unsigned, const char*> kEdgeNames[] = {
    {kClipLeft, "left"}, {kClipTop, "top"}, {kClipRight, "right"}, {kClipBottom, "bottom"}};

} // namespace

std::string EdgesText(std::uint8_t edges) {
    std::string s;
    for (auto [bit, name] : kEdgeNames)
        if (edges & bit)
            s += (s.empty() ? "" : ",") + std::string(name);
    return s;
}

std::string ReportText(const RunRecord& run) {
    std::string text = std::string(kReportHeader) + "\n";
    char cu[16];
    for (std::size_t i = 0; i < kCodeUnits; ++i) {
        std::snprintf(cu, sizeof cu, "U+%04zX", i);
        const std::string character = CharacterText(char32_t(i));
        if (!run.written[i]) {
            text += std::string(cu) + "\t" + character +
                    "\tnot written: " + Printable(run.failed[i / kGlyphsPerBank]) + "\t\t\t\t\n";
            continue;
        }
        const GlyphFacts& n = run.notes[i];
        std::string source = run.face[i] >= 0 ? run.faces[std::size_t(run.face[i])] : "";
        for (const auto& [mark, set] : kSourceMarks)
            if (n.*set)
                source += mark;
        for (const auto& [mark, other] : {std::pair{kKeptApartMark, n.KeptApart ? n.KeptApartFrom : u'\0'},
                                          std::pair{kAlikeMark, n.AlikeWith}})
            if (other) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", unsigned(other));
                source += std::string(mark) + hex;
            }
        if (n.NotRendered)
            source += "; not rendered";
        if (run.fixed[i])
            source += "; fixed by hand";
        text += std::string(cu) + "\t" + character + "\t" + source + "\t" +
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
        for (char32_t cp = b.First; cp <= b.Last; ++cp)
            if (run.written[cp])
                counts.Add(run.notes[cp]);
        char range[40];
        std::snprintf(range, sizeof range, "U+%04X\tU+%04X", unsigned(b.First), unsigned(b.Last));
        text += b.Name + "\t" + range + "\t" + std::to_string(counts.FromFont) + "\t" +
                std::to_string(counts.FromFallback) + "\t" + std::to_string(counts.Blank) + "\n";
    }
    text += std::string("\n") + kBanksHeader + "\n";
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (!run.digest[row].empty())
            text += std::string(kBankTable[row].FileName) + "\t" + std::to_string(kBankSize) +
                    "\t" + run.digest[row] + "\n";
    return text;
}


platform::FileResult ReadReport(const std::string& path, RunRecord& out, const BankSet* banks) {
    std::vector<std::uint8_t> bytes;
    // A report is some 2 MB; anything far larger is not one.
    if (platform::FileResult r = platform::ReadFile(path, bytes, std::size_t(64) << 20); !r)
        return r;
    const std::string text(bytes.begin(), bytes.end());
    RunRecord f;
    std::size_t at = text.find('\n');
    if (at == std::string::npos || text.compare(0, at, kReportHeader) != 0) {
        return platform::FileResult::Fail(
            "not a report of this program (its first line is not the report's header)");
    }
    ++at;
    for (std::size_t row = 0; row < kCodeUnits; ++row) {
        const std::size_t end = text.find('\n', at);
        // A row has seven cells: one of more is no row of a report, and is
        // not split further (a row of a million tabs would be a million).
        std::vector<std::string> fields;
        for (std::size_t p = at; end != std::string::npos && p <= end && fields.size() <= 7;) {
            const std::size_t tab = std::min(text.find('\t', p), end);
            fields.push_back(text.substr(p, tab - p));
            p = tab + 1;
        }
        char expect[16];
        std::snprintf(expect, sizeof expect, "U+%04zX", row);
        if (fields.size() != 7 || fields[0] != expect) {
            return platform::FileResult::Fail("not a report of this program (row " +
                                              std::to_string(row + 2) + " is not the row of " +
                                              expect + ")");
        }
        at = end + 1;
        const std::string& source = fields[2];
        if (source.rfind("not written: ", 0) == 0) {
            f.failed[row / kGlyphsPerBank] = source.substr(13);
            continue;
        }
        f.written[row] = true;
        GlyphFacts& g = f.notes[row];
        f.ink[row] = std::uint16_t(std::min(256UL, std::strtoul(fields[5].c_str(), nullptr, 10)));
        std::string name = source;
        if (const auto at = name.find("; fixed by hand"); at != std::string::npos) {
            f.fixed[row] = true;
            name.erase(at);
        }
        if (const auto semi = name.find("; not rendered"); semi != std::string::npos) {
            g.NotRendered = true;
            name.erase(semi);
        }
        for (const auto& [mark, set] : kSourceMarks)
            if (const auto semi = name.find(mark); semi != std::string::npos) {
                g.*set = true;
                name.erase(semi, std::string_view(mark).size());
            }
        for (const char* mark : {kKeptApartMark, kAlikeMark}) {
            const auto semi = name.find(mark);
            if (semi == std::string::npos)
                continue;
            const std::size_t hex = semi + std::string_view(mark).size();
            const auto other = ParseCodeUnit(name.substr(hex, 4));
            if (!other || name.size() < hex + 4)
                return platform::FileResult::Fail("not a report of this program (row " +
                                                  std::to_string(row + 2) +
                                                  " names no code unit of its look-alike)");
            if (mark == kKeptApartMark) {
                g.KeptApart = true;
                g.KeptApartFrom = *other;
            } else {
                g.AlikeWith = *other;
            }
            name.erase(semi, hex + 4 - semi);
        }
        if (name.rfind("font: ", 0) == 0 || name.rfind("range ", 0) == 0)
            g.Source = TGlyphSource::Font;
        else if (name.rfind("fallback: ", 0) == 0)
            g.Source = TGlyphSource::Fallback;
        if (g.Source != TGlyphSource::None)
            f.face[row] = f.FaceIndex(name);
        const std::string& hinting = fields[3];
        g.Bitmap = hinting == "bitmap";
        for (THinting h : {THinting::Auto, THinting::None})
            if (hinting == HintingText(h))
                g.DrawnWith = h;
        for (auto [bit, edge] : kEdgeNames)
            if (fields[4].find(edge) != std::string::npos)
                g.ClipEdges |= std::uint8_t(bit);
        g.Clipped = g.ClipEdges != 0;
        g.LostStroke = fields[6] == "yes";
        g.Repaired = fields[6] == "repaired";
    }
    if (banks) {
        // The banks it describes: each of these must be named with its SHA-256.
        const std::string heading = std::string("\n") + kBanksHeader + "\n";
        const std::size_t section = text.find(heading, at);
        if (section == std::string::npos) {
            return platform::FileResult::Fail(
                "names no banks (an older report), so it cannot be told to describe these");
        }
        const std::string named = text.substr(section + heading.size());
        for (std::size_t row = 0; row < kBankTable.size() && row < banks->size(); ++row) {
            const std::string digest = Sha256Hex((*banks)[row].data(), (*banks)[row].size());
            const std::string line = std::string(kBankTable[row].FileName) + "\t" +
                                     std::to_string(kBankSize) + "\t" + digest + "\n";
            const std::size_t hit = named.find(line);
            if (hit == std::string::npos || (hit != 0 && named[hit - 1] != '\n')) {
                return platform::FileResult::Fail(std::string("describes other banks: ") +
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

std::vector<SetCoverage> CoverageOf(const RunRecord& run, const std::string& fontSet) {
    std::vector<std::string> sets(std::begin(kCoverageSets), std::end(kCoverageSets));
    if (!fontSet.empty() && fontSet.rfind("JIS", 0) != 0 && !CharsetCodePoints(fontSet).empty())
        sets.push_back(fontSet);
    std::vector<SetCoverage> all;
    for (const std::string& set : sets) {
        SetCoverage& c = all.emplace_back();
        c.Set = set;
        if ((c.Problem = CharsetProblem(set)); !c.Problem.empty())
            continue;
        const std::vector<char32_t> cps = CharsetCodePoints(set);
        c.Characters = cps.size();
        for (char32_t cp : cps) {
            if (cp >= kCodeUnits || !run.written[cp])
                ++c.Outside;
            else
                c.Counts.Add(run.notes[cp]);
        }
    }
    return all;
}

std::string CoverageLine(const SetCoverage& c, const CoverageLineWords& w) {
    if (!c.Problem.empty())
        return c.Set + ": " + w.CannotBeCounted + c.Problem;
    std::string line = c.Set + ": " + std::to_string(c.Characters) + " " + w.Characters + ": " +
                       std::to_string(c.Counts.FromFont) + " " + w.Counts.FromFont + ", " +
                       std::to_string(c.Counts.FromFallback) + " " + w.Counts.FromFallback + ", " +
                       std::to_string(c.Counts.Blank) + " " + w.Counts.Blank;
    if (c.Outside)
        line += ", " + std::to_string(c.Outside) + " " + w.Outside;
    return line;
}
