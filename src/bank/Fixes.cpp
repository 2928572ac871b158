/*
 * Reads, rewrites and applies the glyphs fixed by hand, kept as a strict subset of BDF text.
 * ReadFixesFile parses the file into a FixesFile that holds both the glyph records and the text
 * they came from: raw bytes, lines and the line span of each glyph. FixesText needs that text to
 * change only what differs, and WriteFixesOver hands the raw bytes on to notice a file changed
 * since the read. A write must therefore start from a successful read of the same path. ApplyFixes
 * works on a bank in memory and touches no file.
 */
#include "bank/Fixes.h"

#include "bank/Settings.h"
#include "bank/Sheet.h"
#include "files/FileIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>

namespace {

std::string InDir(const std::string& dir, const std::string& name) {
    // An empty dir and "." both give the bare name; "out" and "out/" both give "out/name", so a
    // slash is not doubled.
    return dir.empty() || dir == "." ? name : dir + (dir.back() == '/' ? "" : "/") + name;
}

} // namespace

std::string FixesPath(const std::string& dir) {
    return InDir(dir, kFixesFileName);
}

namespace {

// A whole decimal number and nothing else ("65", "-1"; not "0x41", "65junk").
bool WholeNumber(const std::string& t, long& out) {
    // Ten characters at most keeps the value short enough for strtol where long has 64 bits; out
    // is left as it was on every refusal.
    if (t.empty() || t.size() > 10)
        return false;
    std::size_t i = t[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused here, since the loop below would find nothing wrong
    // with it.
    if (i == t.size())
        return false;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    out = std::strtol(t.c_str(), nullptr, 10);
    return true;
}

// Splits at spaces alone, a run of them counting as one; a tab stays inside its word. A line that
// passed IsKeywordLine gives at least one word, so callers may take w[0] unchecked.
std::vector<std::string> Words(const std::string& l) {
    std::vector<std::string> w;
    for (std::size_t at = 0; at < l.size();) {
        const std::size_t from = l.find_first_not_of(' ', at);
        if (from == std::string::npos)
            break;
        const std::size_t to = std::min(l.find(' ', from), l.size());
        w.push_back(l.substr(from, to - from));
        at = to;
    }
    return w;
}

// A BDF line outside a bitmap starts with a keyword: capitals, digits, '_'.
bool IsKeywordLine(const std::string& l) {
    if (l.empty() || l[0] < 'A' || l[0] > 'Z')
        return false;
    // Only the first word is checked; whatever follows the first space is free text.
    for (char c : l) {
        if (c == ' ')
            break;
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

// Pairs each path with a phrase saying what the file is. The paths are listed whether or not the
// files exist.
std::vector<KeptFile> KeptFiles(const std::string& dir) {
    std::vector<KeptFile> files;
    for (const std::string& bank : BankPaths(dir))
        files.push_back({bank, "the bank"});
    files.push_back({FixesPath(dir), "the file of glyphs fixed by hand"});
    files.push_back({InDir(dir, files::kGroupNoteName), "the note of a set being put in place"});
    // An empty path means there is no settings file to name, so no entry is made for it.
    if (const std::string settings = SettingsPath(); !settings.empty())
        files.push_back({settings, "the window's settings file"});
    return files;
}


// Parses in two passes: the bytes are cut into lines with their ends checked, then the lines are
// read as BDF. A missing file is a success with Exists false and no fixes. Any failure leaves
// Fixes empty, though other members may be partly filled, so file is only fit for writing after a
// success.
files::FileResult ReadFixesFile(const std::string& path, FixesFile& file) {
    file = {};
    if (!files::Present(path))
        return {}; // no fixes yet
    if (files::FileResult r = files::ReadFile(path, file.Bytes, kMaxFixesBytes); !r)
        return files::FileResult::Fail(path + ": " + r.Reason);
    file.Exists = true;
    const std::string text(file.Bytes.begin(), file.Bytes.end());
    std::size_t line = 0;
    // Reads line by reference, so line must be brought up to date before each call for the message
    // to name the right place.
    auto fail = [&](const std::string& why) {
        file.Fixes.clear();
        return files::FileResult::Fail(path + ": line " + std::to_string(line) + ": " + why);
    };
    // Line endings: LF throughout, or CR LF throughout.
    const bool crlf = file.Crlf = text.find("\r\n") != std::string::npos;
    // A final line end makes no extra empty line below: "a\nb\n" and "a\nb" both give two lines.
    // This flag alone tells them apart when the text is written back.
    file.EndsWithLineEnd = !text.empty() && text.back() == '\n';
    std::vector<std::string>& lines = file.Lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string l = text.substr(at, end - at);
        line = lines.size() + 1;
        // The last line may lack its line end, so it is not asked for a CR; one left there is
        // caught by the next check.
        if (crlf && !last) {
            if (l.empty() || l.back() != '\r')
                return fail("a line ended by LF alone among lines ended by CR LF");
            l.pop_back();
        }
        if (l.find('\r') != std::string::npos)
            return fail("a carriage return inside a line (line endings that are CR alone, or "
                        "mixed, cannot be read)");
        for (unsigned char c : l)
            if (c < 0x20 && c != '\t')
                return fail("a control character in the text");
        lines.push_back(std::move(l));
        at = end + 1;
    }

    line = 1;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (lines.empty() || lines[0].rfind("STARTFONT", 0) != 0)
        return fail("not a BDF font (it does not start with STARTFONT)");
    FixSet& fixes = file.Fixes;
    // Stays -1 until a CHARS line is read, which sets a missing count apart from a count of zero.
    long chars = -1, glyphsRead = 0;
    bool ended = false, inProperties = false;
    std::map<std::uint16_t, std::size_t> lineOf; // a code unit's glyph, by line
    for (std::size_t i = 1; i < lines.size(); ++i) {
        line = i + 1;
        const std::string& l = lines[i];
        if (ended) {
            if (!l.empty())
                return fail("text after ENDFONT");
            continue;
        }
        // Comes before the other keywords so that a property's name is never taken for one of
        // them. A block without ENDPROPERTIES would run on over the glyphs, and fails at the first
        // line that is no keyword or at the end of the file.
        if (inProperties) {
            if (l == "ENDPROPERTIES")
                inProperties = false;
            else if (!IsKeywordLine(l))
                return fail("expected a property or ENDPROPERTIES");
            continue;
        }
        if (l.empty())
            continue;
        if (!IsKeywordLine(l))
            return fail("expected a BDF keyword");
        const std::vector<std::string> w = Words(l);
        if (w[0] == "STARTPROPERTIES") {
            inProperties = true;
        } else if (w[0] == "CHARS") {
            if (w.size() != 2 || !WholeNumber(w[1], chars) || chars < 0)
                return fail("CHARS takes the number of glyphs");
            // A later CHARS line replaces the count of an earlier one; every position is kept, so
            // FixesText can bring them all up to date.
            file.CharsLines.push_back(i);
        } else if (w[0] == "ENDFONT") {
            if (chars < 0)
                return fail("no CHARS line: the number of glyphs is not known");
            // A glyph lost or added without its count shows up here, as does a file cut and closed
            // again.
            if (glyphsRead != chars)
                return fail("CHARS says " + std::to_string(chars) + " glyphs, the file has " +
                            std::to_string(glyphsRead));
            ended = true;
            file.EndFont = i;
        } else if (w[0] == "ENCODING" || w[0] == "BBX" || w[0] == "BITMAP" || w[0] == "ENDCHAR" ||
                   w[0] == "SWIDTH" || w[0] == "DWIDTH") {
            return fail(w[0] + " outside a glyph (no STARTCHAR before it)");
        } else if (w[0] == "STARTCHAR") {
            if (chars < 0)
                return fail("a glyph before the CHARS line");
            // from is the STARTCHAR line's index, counted from 0; startLine is the same line
            // counted from 1, for messages.
            const std::size_t startLine = line, from = i;
            long encoding = -1, bw = -1, bh = -1, bx = 0, by = 0;
            bool hasEncoding = false, done = false;
            // Advances the outer loop's i through the glyph. Blank lines are refused here, unlike
            // between glyphs, and keywords not named below are passed over.
            for (++i; i < lines.size() && !done; ++i) {
                line = i + 1;
                const std::string& g = lines[i];
                if (!IsKeywordLine(g))
                    return fail("expected a BDF keyword in the glyph of line " +
                                std::to_string(startLine));
                const std::vector<std::string> gw = Words(g);
                if (gw[0] == "STARTCHAR" || gw[0] == "ENDFONT")
                    return fail("the glyph of line " + std::to_string(startLine) +
                                " has no ENDCHAR");
                if (gw[0] == "ENCODING") {
                    // A third word is allowed but not used: "ENCODING -1 65" reads as -1 and is
                    // refused as out of range.
                    if (gw.size() < 2 || gw.size() > 3 || !WholeNumber(gw[1], encoding))
                        return fail("ENCODING takes a decimal number");
                    if (encoding < 0 || encoding >= long(kGlyphsPerBank * kBankTable.size())) {
                        char text[96];
                        std::snprintf(text, sizeof text,
                                      "a glyph outside U+0000..U+9FFF (ENCODING %ld)", encoding);
                        return fail(text);
                    }
                    hasEncoding = true;
                } else if (gw[0] == "BBX") {
                    if (gw.size() != 5 || !WholeNumber(gw[1], bw) || !WholeNumber(gw[2], bh) ||
                        !WholeNumber(gw[3], bx) || !WholeNumber(gw[4], by))
                        return fail("BBX takes four numbers: width, height, x and y");
                    // Keeps the whole box inside the cell, which the bitmap code relies on:
                    // neither the row index nor the shift into the cell can go negative.
                    if (bw < 0 || bh < 0 || bx < 0 || by < 0 || bx + bw > kCellSize ||
                        by + bh > kCellSize)
                        return fail("a glyph beyond the 16x16 cell (" + g + ")");
                } else if (gw[0] == "BITMAP") {
                    // ENCODING and BBX may come in either order, but both must stand before
                    // BITMAP, as the rows cannot be placed without them.
                    if (!hasEncoding)
                        return fail("a glyph without ENCODING");
                    if (bw < 0)
                        return fail("a glyph without BBX");
                    // Rows from the top of the box; the box stands on the
                    // cell's bottom edge, raised by y.
                    std::array<std::uint16_t, kCellSize> rows{};
                    // Each row is padded on the right to whole bytes: a width of 5 takes 2 digits,
                    // a width of 9 takes 4.
                    const std::size_t digits = std::size_t((bw + 7) / 8) * 2;
                    // A box 12 high raised by 2 starts at row 16 - 2 - 12 = 2 of the cell.
                    const int top = kCellSize - int(by) - int(bh);
                    for (long y = 0; y < bh; ++y) {
                        ++i;
                        line = i + 1;
                        if (i >= lines.size())
                            return fail("the file ends inside a bitmap");
                        const std::string& row = lines[i];
                        if (row.size() != digits ||
                            row.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                            return fail("expected a row of " + std::to_string(digits) +
                                        " hex digits");
                        const unsigned long bits = std::strtoul(row.c_str(), nullptr, 16);
                        // Drops the padding, then shifts back to see whether it held ink. At width
                        // 5 the padding is 3 bits: "F8" gives 31 and returns to F8, while "FC"
                        // also gives 31 but returns to F8, so it is refused.
                        const unsigned long inBox = bits >> (digits * 4 - std::size_t(bw));
                        if (inBox << (digits * 4 - std::size_t(bw)) != bits)
                            return fail("ink past the glyph's width of " + std::to_string(bw));
                        // The highest bit is the cell's left column. The 31 above, with x = 3,
                        // moves left by 16 - 3 - 5 = 8 and becomes 0x1F00, columns 3 to 7.
                        rows[std::size_t(top + y)] =
                            std::uint16_t(inBox << (kCellSize - bx - bw));
                    }
                    ++i;
                    line = i + 1;
                    if (i >= lines.size() || lines[i] != "ENDCHAR")
                        return fail("expected ENDCHAR after " + std::to_string(bh) +
                                    " rows of bitmap");
                    const auto cu = std::uint16_t(encoding);
                    // Two glyphs for one code unit would leave one of them unused and the count of
                    // fixes short of CHARS, so neither is chosen.
                    if (const auto was = lineOf.find(cu); was != lineOf.end()) {
                        char text[96];
                        std::snprintf(text, sizeof text,
                                      "U+%04X is fixed twice (the first at line %zu)",
                                      unsigned(cu), was->second);
                        return fail(text);
                    }
                    lineOf[cu] = startLine;
                    fixes[cu] = RecordOfRows(rows);
                    // The span runs from STARTCHAR to ENDCHAR, both included. Spans are added in
                    // file order and cannot overlap, which FixesText depends on.
                    file.Glyphs.push_back({from, i, cu});
                    ++glyphsRead;
                    done = true;
                } else if (gw[0] == "ENDCHAR") {
                    return fail("a glyph without BITMAP");
                }
            }
            if (!done) {
                line = lines.size();
                return fail("the file ends inside the glyph of line " + std::to_string(startLine));
            }
            // The inner loop stepped past ENDCHAR before it saw done; without this the line after
            // each glyph would be skipped.
            --i; // the loop's own step
        }
    }
    if (!ended) {
        line = lines.size();
        return fail("the file ends before ENDFONT (cut short?)");
    }
    return {};
}

namespace {

// The text of a fixes file holding fixes, from the file as it was read:
// every line kept as it was but the glyphs changed (rewritten in their
// place), removed (dropped) or new (added before ENDFONT, in code order) and
// the CHARS lines (the new count), in the file's own line ends. A file
// that was not there gets a header of its own.
std::string FixesText(const FixesFile& was, const FixSet& fixes) {
    std::vector<std::string> out;
    // Each text must end in LF: with none found, at would wrap round to 0 and the loop would start
    // again.
    auto addText = [&](const std::string& text) { // lines ended by LF
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    };
    // Taken from the glyphs read, so a fix already in the file is handled at its own place and
    // addNew leaves it alone.
    std::set<std::uint16_t> inFile;
    for (const FixesFile::Glyph& g : was.Glyphs)
        inFile.insert(g.Cu);
    auto addNew = [&] {
        for (const auto& [cu, record] : fixes)
            if (!inFile.count(cu))
                addText(BdfGlyph(cu, record.data()));
    };
    // Equals the number of glyphs written, because the read lets each code unit stand in the file
    // once.
    const std::string chars = "CHARS " + std::to_string(fixes.size());
    if (!was.Exists) {
        addText("STARTFONT 2.1\n"
                "FONT -glyphsmith-fixes-medium-r-normal--16-160-75-75-c-160-ISO10646-1\n"
                "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
                "STARTPROPERTIES 3\nFAMILY_NAME \"Glyphsmith Fixes\"\nCHARSET_REGISTRY "
                "\"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n");
        out.push_back(chars);
        addNew();
        out.push_back("ENDFONT");
    } else {
        // Walks the glyph spans in step with the lines; one index is enough as the spans are in
        // file order.
        std::size_t g = 0;
        for (std::size_t i = 0; i < was.Lines.size(); ++i) {
            if (g < was.Glyphs.size() && was.Glyphs[g].From == i) {
                const FixesFile::Glyph& glyph = was.Glyphs[g++];
                const auto now = fixes.find(glyph.Cu);
                if (now != fixes.end()) {
                    // An unchanged record copies its old lines, keeping details the record does
                    // not hold, such as the glyph's name. A changed one is written anew and loses
                    // them. A fix no longer in the set matches neither and adds nothing.
                    if (now->second == was.Fixes.at(glyph.Cu))
                        out.insert(out.end(), was.Lines.begin() + std::ptrdiff_t(i),
                                   was.Lines.begin() + std::ptrdiff_t(glyph.To) + 1);
                    else
                        addText(BdfGlyph(glyph.Cu, now->second.data()));
                }
                // Moves to the ENDCHAR line, so the loop's own step goes on after the glyph.
                i = glyph.To;
                continue;
            }
            if (i == was.EndFont)
                addNew();
            const bool isChars = std::find(was.CharsLines.begin(), was.CharsLines.end(), i) !=
                                 was.CharsLines.end();
            out.push_back(isChars ? chars : was.Lines[i]);
        }
    }
    const char* end = was.Crlf ? "\r\n" : "\n";
    std::string text;
    // The last line gets a line end only if the file had one there or is new.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (text += out[i]; i + 1 < out.size() || !was.Exists || was.EndsWithLineEnd)
            text += end;
    return text;
}

} // namespace

// Writes fixes over the file as it was read, refused when the text would
// pass the largest read or the file changed since.
files::FileResult WriteFixesOver(const std::string& path, const FixesFile& was,
                                    const FixSet& fixes) {
    const std::string text = FixesText(was, fixes);
    // The limit is the one ReadFixesFile reads by; a longer file could be written but not read
    // back.
    if (text.size() > kMaxFixesBytes) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "the fixes file would grow to %zu bytes, past the %zu MiB it may hold; it "
                      "is not written",
                      text.size(), kMaxFixesBytes >> 20);
        return files::FileResult::Fail(why);
    }
    bool changed = false;
    // The comparison is with the bytes as read, not the parsed lines; a file that was not there
    // has none to give.
    return files::ReplaceFileIfUnchanged(path, text.data(), text.size(),
                                            was.Exists ? &was.Bytes : nullptr, changed);
}

// Replaces the caller's set in any case: after a failure it is empty, not what it was before.
files::FileResult ReadFixes(const std::string& path, FixSet& fixes) {
    FixesFile file;
    files::FileResult r = ReadFixesFile(path, file);
    fixes = std::move(file.Fixes);
    return r;
}

// Reads the file first, so that its other lines survive and one that cannot be parsed is left
// alone instead of being replaced. The set given is the whole new content: a glyph in the file but
// not in fixes is dropped.
files::FileResult WriteFixes(const std::string& path, const FixSet& fixes) {
    FixesFile was;
    if (files::FileResult r = ReadFixesFile(path, was); !r)
        return files::FileResult::Fail(r.Reason + "; it is not written over");
    return WriteFixesOver(path, was, fixes);
}

// Puts the fixes of one bank over its glyphs and returns, in code order, each cell changed with
// the glyph it held. bank must start at the glyph of first and have room for kGlyphsPerBank
// records, as no size is checked here.
std::vector<FixedCell> ApplyFixes(const FixSet& fixes, std::uint16_t first,
                                  std::span<std::uint8_t> bank) {
    std::vector<FixedCell> put;
    // The map is ordered, so this visits just the codes from first up to the bank's end. The sum
    // is made in size_t, where it cannot wrap as it could in 16 bits.
    for (auto it = fixes.lower_bound(first);
         it != fixes.end() && it->first < std::size_t(first) + kGlyphsPerBank; ++it) {
        std::uint8_t* cell = bank.data() + (it->first - first) * kGlyphBytes;
        FixedCell& f = put.emplace_back();
        f.Cu = it->first;
        // Must come before the next copy, which overwrites the cell. Applied twice to the same
        // bank, the second result would hold the fixes themselves as the drawn glyphs.
        std::memcpy(f.Drawn.data(), cell, kGlyphBytes);
        std::memcpy(cell, it->second.data(), kGlyphBytes);
    }
    return put;
}

