// sample: a text as the banks get it, a row a setting (a font with its
// options, or a folder of banks), its cells marked, as one PNG to compare
// fonts and options at a glance.
#include "Commands.h"
#include "Messages.h"

#include "Cli.h"

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "bank/Report.h"
#include "bank/Sample.h"
#include "graphics/Png.h"
#include "text/Text.h"

#include <cstdio>
#include <filesystem>

namespace cli {

namespace {

// Only marked here, since a constant cannot hold a translation: the lookup happens where --help
// prints it.
constexpr const char* kSampleHelp =
    N_("glyphsmith-cli sample: a text as the banks get it, a row a setting, as one PNG\n"
    "Usage: glyphsmith-cli sample -o FILE.png [--text TEXT] [--zoom N] SETTING...\n"
    "SETTING: --font FONT [font options of make: --size, --height, --layout, --hinting,\n"
    "         --fallback, --no-fallback, --range, --offset, --align, styles], up to the next\n"
    "         --font or --banks; or --banks DIR, a folder of five banks (with its report.tsv,\n"
    "         when it describes them, its cells are marked too)\n"
    "Options:\n"
    "  -o,--output FILE   the PNG (required)\n"
    "  --text TEXT        the characters shown, U+0000 to U+9FFF, at most 64 (default: kanji,\n"
    "                     kana, ASCII with descenders, digits, brackets, accented Latin)\n"
    "  --zoom N           each pixel N times larger, 1 to 8 (default 4)\n"
    "Under each cell, a strip of seven marks: drawn by a fallback face (orange), moved to be\n"
    "whole (blue), drawn smaller to be whole (green), cut at the cell's edge (red), drawn again\n"
    "to differ from a look-alike (purple), composed from its letter and marks (teal), alike\n"
    "with a look-alike no rendering tells apart (black).\n"
    "Exit status: 0 written, 1 the PNG not written, 2 bad options or a font or folder that\n"
    "cannot be read, 3 a font's size refused (its row drawn empty, with the message).\n");

// The value after args[i], or after its '=': false with the error printed
// when there is none.
bool ValueOf(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
             std::string& value) {
    // For "--text=abc" the value is "abc", and "--text=" gives an empty value that counts as
    // given. In the two-word form the next argument is taken whatever it looks like, so "--text
    // --zoom" shows the text "--zoom".
    const std::string& a = args[i];
    if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        std::fprintf(stderr, _("error: %s needs a value (see --help)\n"), name.c_str());
        return false;
    }
    // Moves the caller's index onto the value, so its loop goes on after it.
    value = args[++i];
    return true;
}

// Matches the whole name or the name with "=", so "--fonts" is not taken for "--font".
bool Is(const std::string& arg, const char* name) {
    const std::string n = name;
    return arg == n || arg.rfind(n + "=", 0) == 0;
}

// The words of a row as typed, for its label and its errors: "--font", "X", "--size", "12" give
// "--font X --size 12". Quotes are not put back around a word with blanks.
std::string Joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + Printable(w);
    return s;
}

} // namespace

// Works in two passes: the arguments are first split into the command's own options and one group
// a row, then each group is turned into a row. The picture is saved only after every group has
// been read, so a bad row leaves no file behind.
int Sample(const std::vector<std::string>& args) {
    std::string out, text = kSampleText, zoomText = "4";
    std::vector<std::vector<std::string>> groups; // each from its --font or --banks
    // The command's own options are taken out wherever they stand, even inside a row: "--font X
    // --zoom 2 --size 12 --banks D" gives the groups "--font X --size 12" and "--banks D". Where
    // an option is repeated, the last one counts.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            std::fputs(_(kSampleHelp), stdout);
            return kExitOk;
        }
        bool ok = true;
        if (a == "-o" || Is(a, "--output"))
            ok = ValueOf(args, i, a == "-o" ? "-o" : "--output", out);
        else if (Is(a, "--zoom"))
            ok = ValueOf(args, i, "--zoom", zoomText);
        else if (Is(a, "--text"))
            ok = ValueOf(args, i, "--text", text);
        else if (Is(a, "--font") || Is(a, "--banks"))
            groups.push_back({a});
        else if (groups.empty()) {
            std::fprintf(stderr, _("error: sample: %s: a row starts with --font or --banks (see "
                                   "--help)\n"),
                         Printable(a).c_str());
            return kExitBadInput;
        } else
            groups.back().push_back(a);
        if (!ok)
            return kExitBadInput;
    }
    // One digit exactly, so "10" and "04" are refused, and the digit can be turned into the number
    // by subtracting '0' when the picture is drawn.
    const bool zoomOk = zoomText.size() == 1 && zoomText[0] >= '1' &&
                        zoomText[0] <= char('0' + kMaxSampleZoom);
    // Decoded before it is measured: the limit counts characters, not UTF-8 bytes.
    const std::u32string chars = DecodeUtf8(text);
    const bool textOk = !chars.empty() && chars.size() <= kMaxSampleText &&
                        std::all_of(chars.begin(), chars.end(),
                                    [](char32_t cp) { return cp < kCodeUnits; });
    if (out.empty() || groups.empty() || groups.size() > kMaxSampleRows || !zoomOk || !textOk) {
        std::fprintf(stderr,
                     _("error: sample takes -o FILE.png, 1 to %zu rows (--font ... or --banks "
                       "DIR), --zoom 1 to %d and a --text of 1 to %zu characters from U+0000 to "
                       "U+9FFF (see --help)\n"),
                     kMaxSampleRows, kMaxSampleZoom, kMaxSampleText);
        return kExitBadInput;
    }
    std::vector<SampleRow> rows;
    std::vector<KeptFile> kept;
    bool refused = false;
    for (const std::vector<std::string>& g : groups) {
        if (Is(g[0], "--banks")) {
            std::size_t i = 0;
            std::string dir;
            if (!ValueOf(g, i, "--banks", dir))
                return kExitBadInput;
            // ValueOf leaves i on the last word it used: 1 of 2 for "--banks D", 0 of 1 for
            // "--banks=D". Anything beyond that is one word too many.
            if (i + 1 != g.size()) {
                std::fprintf(stderr, _("error: sample: --banks takes a folder alone: %s\n"),
                             Joined(g).c_str());
                return kExitBadInput;
            }
            BankSet banks;
            std::string failed;
            if (auto r = ReadBankFolder(dir, banks, &failed); !r) {
                std::fprintf(stderr, _("error: %s: %s\n"), Printable(failed).c_str(),
                             r.Reason.c_str());
                return kExitBadInput;
            }
            // Its report marks the cells where it describes these banks.
            RunRecord run;
            const std::string report = (std::filesystem::path(dir) / "report.tsv").string();
            // A report that cannot be used is no error here: the row is still drawn, with a note
            // in place of its marks.
            const bool known = ReadReport(report, run, &banks).Ok;
            SampleRow& row = rows.emplace_back(SampleOfBanks(banks, run, chars));
            row.Label = Joined(g);
            if (!known)
                row.Note = "(no report of these banks: no marks)";
            // Gathered from every folder shown, so that -o can be checked against all of them
            // before the picture is saved.
            const auto folderKept = KeptFiles(dir);
            kept.insert(kept.end(), folderKept.begin(), folderKept.end());
            continue;
        }
        // A new parser and new options for each row, so no setting carries over from the row
        // before.
        CLI::App parser{"sample --font"};
        FontOptions o;
        AddFontOptions(&parser, o);
        // CLI11 takes a vector of arguments last first.
        std::vector<std::string> reversed(g.rbegin(), g.rend());
        try {
            parser.parse(reversed);
        } catch (const CLI::ParseError& e) {
            std::fprintf(stderr, _("error: sample: %s: %s\n"), Joined(g).c_str(),
                         ParseErrorText(e).c_str());
            return kExitBadInput;
        }
        std::string error;
        const auto font = MakeFont(o, error);
        if (!font) {
            std::fprintf(stderr, _("error: %s\n"), error.c_str());
            return kExitBadInput;
        }
        try {
            // The reference holds only until the next row is added, so it is not kept past this
            // turn of the loop.
            SampleRow& row = rows.emplace_back(SampleOfFont(*font, !o.noFallback, chars));
            row.Label = Joined(g);
            if (!row.Note.empty()) {
                // Drawn in the picture with the window's words; said here in
                // the messages language, with the sizes that would fit.
                refused = true;
                // A scratch cell of a bank's size, with the row's own fallback setting, to measure
                // the font again for the full wording of the refusal. The loop then goes on: a
                // refused row does not stop the others.
                TBitmap cell;
                cell.SetSize(kCellSize, kCellSize);
                cell.Canvas()->SetFallback(!o.noFallback);
                std::fprintf(stderr, _("error: %s: %s\n"), row.Label.c_str(),
                             Refusal(*font, MeasureFont(cell.Canvas(), *font)).c_str());
            }
        } catch (const EFontError& e) {
            std::fprintf(stderr, _("error: %s\n"), FontErrorText(e).c_str());
            return kExitBadInput;
        }
    }
    // Has to stand before SavePng, which would otherwise replace one of the files a row was read
    // from.
    if (OutputOverKept("-o", out, kept))
        return kExitBadInput;
    TBitmap picture;
    // Labels that cannot be drawn are only warned of, and the picture is saved all the same.
    if (const std::string why = DrawSample(rows, zoomText[0] - '0', picture); !why.empty())
        std::fprintf(stderr, _("warning: the sample has no labels: %s\n"), Printable(why).c_str());
    if (auto r = graphics::SavePng(picture, out); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(out).c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    std::printf(_("%s: %zu rows of %zu characters\n"), Printable(out).c_str(), rows.size(),
                chars.size());
    // The picture is written even when a font's size was refused; only the status tells the
    // caller.
    return refused ? kExitRefused : kExitOk;
}

} // namespace cli
