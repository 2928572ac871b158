#include "Cli.h"
#include "Messages.h"

#include "Version.h"

#include "bank/Bank.h"
#include "bank/Digest.h"
#include "bank/Fixes.h"
#include "bank/Preview.h"
#include "bank/Ranges.h"
#include "bank/Report.h"
#include "bank/Settings.h"
#include "bank/Sheet.h"
#include "platform/FileIO.h"
#include "platform/Fonts.h"
#include "platform/Png.h"
#include "platform/Text.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FontOptions {
    std::string name;
    std::optional<int> points;
    std::optional<int> pixels;
    bool bold = false, italic = false, underline = false, strikeout = false;
    bool noFallback = false;
    std::vector<std::string> fallbacks;
    std::optional<std::string> hinting; // native when not given
    std::optional<std::string> layout;  // line when not given
    bool keepHinting = false;
    std::vector<std::string> ranges;   // --range, in order
    std::optional<std::string> offset; // DX:DY
    std::optional<std::string> align;  // ink or advance
    // A settings file the window saved: its choices are the start, and the
    // options given go over them. kept holds them once the file is read.
    std::string settings;
    std::optional<RunSettings> kept;
};

// How font names are read, for --help.
constexpr const char* kNameRules =
    "FONT names: a name with a '/' or a font file's ending (.ttf .otf .ttc .pcf .pcf.gz .bdf ...) "
    "is a font file, FILE:N face N (from 0) of a collection; any other name is a family, which "
    "must be installed (any of its names, e.g. IPAゴシック), a generic family (sans-serif, serif, "
    "monospace, Sans, ...), or a Windows Japanese family (MS UI Gothic, MS Gothic, MS PGothic, "
    "MS Mincho, MS PMincho, Meiryo, Yu Gothic), which stands for an installed Japanese family.";

// A whole number from lo to hi, with a message that says what is wrong.
CLI::Validator WholeNumber(int lo, int hi, const std::string& unit) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) {
                char* end = nullptr;
                std::strtod(text.c_str(), &end);
                const bool number = !text.empty() && end && *end == '\0';
                return number ? "takes a whole number of " + unit + ", not " + text
                              : text + " is not a number";
            }
            const long v = text.size() > 6 ? long(hi) + 1 : std::stol(text);
            if (v < lo || v > hi)
                return text + " is out of range: from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + " " + unit;
            return "";
        },
        "INT in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

// A font name must name something: an empty one is an error, not the default.
const CLI::Validator kSomeFont(
    [](std::string& text) -> std::string {
        return text.empty() ? "needs a font: a family name, FILE or FILE:N" : "";
    },
    "FONT");

void AddFontOptions(CLI::App* cmd, FontOptions& o) {
    cmd->add_option(
           "--font", o.name,
           "FONT: family name, FILE or FILE:N (default: \"MS UI Gothic\", which stands for an "
           "installed Japanese family)")
        ->check(kSomeFont);
    auto* size = cmd->add_option("--size", o.points, "size in points at 96 dpi (default 9)")
                     ->transform(WholeNumber(1, 192, "points"));
    cmd->add_option("--height", o.pixels, "em height in pixels")
        ->transform(WholeNumber(1, 256, "pixels"))
        ->excludes(size);
    cmd->add_flag("--bold", o.bold, "bold (simulated when the face has no bold)");
    cmd->add_flag("--italic", o.italic, "italic (simulated when the face has no italic)");
    cmd->add_flag("--underline", o.underline, "underline every glyph");
    cmd->add_flag("--strikeout", o.strikeout, "strike out every glyph");
    cmd->add_option("--fallback", o.fallbacks,
                    "FONT that stands in for code units the font lacks, before fontconfig's "
                    "list (repeat for more, in order)")
        ->check(kSomeFont)
        ->take_all()
        ->allow_extra_args(false);
    cmd->add_flag("--no-fallback", o.noFallback,
                  "nothing after the --fallback faces: code units none of them has stay blank");
    cmd->add_option("--hinting", o.hinting,
                    "how outlines meet the pixel grid: native (the font's own, default), auto "
                    "(FreeType's auto-hinter) or none; bitmap strikes are drawn as they are")
        ->check(CLI::IsMember({"native", "auto", "none"}));
    cmd->add_option("--layout", o.layout,
                    "how glyphs sit in the cell and what the size check measures: line (the "
                    "font's ascent + descent, default) or em (the font's em box, centred down "
                    "the cell: a 16-pixel em fills it)")
        ->check(CLI::IsMember({"line", "em"}));
    cmd->add_flag("--keep-hinting", o.keepHinting,
                  "draw every glyph with --hinting; without it, a glyph whose hinting loses a "
                  "stroke is drawn again with the auto-hinter, else without hinting");
    cmd->add_option("--range", o.ranges,
                    "FIRST-LAST=FONT[,height=PX|size=PT][,layout=line|em][,hinting=...]"
                    "[,offset=DX:DY][,align=ink]: code points drawn from a face of their own "
                    "(FIRST, LAST: U+XXXX or a character; or a Unicode block's name, such as "
                    "\"Basic Latin\"); size, layout and hinting are the font's where not given. "
                    "A code point the face lacks is the font's again; where ranges share code "
                    "points the later one draws them (repeat for more)")
        ->allow_extra_args(false);
    cmd->add_option("--offset", o.offset,
                    "DX:DY: the font's own glyphs moved DX columns right and DY rows down in "
                    "the cell (-16 to 16 each)");
    cmd->add_option("--align", o.align,
                    "how the font's own glyphs are centred across the cell: advance (default) "
                    "or ink")
        ->check(CLI::IsMember({"advance", "ink"}));
    cmd->footer(kNameRules);
}

// A font name as the drawing layer reads it: a file must exist, and a file
// in the current folder is named "./file", so that it is never taken for a
// family. Empty with error set when the file does not exist.
std::string FontName(const std::string& name, std::string& error) {
    const auto file = ParseFontFileName(name);
    if (!file)
        return name;
    std::error_code ec;
    if (!fs::exists(file->Path, ec)) {
        error = Printable(file->Path) + ": no such font file";
        return {};
    }
    return file->Path.find('/') == std::string::npos ? "./" + name : name;
}

// The TFont the options name (over the settings file's, when one was read),
// or an error text.
std::optional<TFont> MakeFont(const FontOptions& o, std::string& error) {
    // Without settings, a new TFont: the font dialog's initial font.
    TFont f = o.kept ? o.kept->Font : TFont();
    if (!o.name.empty())
        f.Name = o.name;
    if (!o.fallbacks.empty())
        f.Fallbacks = o.fallbacks;
    // A file named in the settings is checked as one named on the command line.
    if ((f.Name = FontName(f.Name, error)).empty())
        return std::nullopt;
    for (std::string& name : f.Fallbacks)
        if ((name = FontName(name, error)).empty())
            return std::nullopt;
    if (!o.ranges.empty()) {
        f.Ranges.clear();
        for (const std::string& text : o.ranges) {
            TFontRange r;
            if (platform::FileResult p = ParseRange(text, r); !p) {
                error = p.Reason;
                return std::nullopt;
            }
            f.Ranges.push_back(std::move(r));
        }
    }
    for (TFontRange& r : f.Ranges)
        if ((r.Name = FontName(r.Name, error)).empty())
            return std::nullopt;
    if (o.offset) {
        if (platform::FileResult p = ParseOffset(*o.offset, f.Place); !p) {
            error = "--offset: " + p.Reason;
            return std::nullopt;
        }
    }
    if (o.align)
        f.Place.AlignInk = *o.align == "ink";
    // Both were checked against these names when the options were read.
    if (o.hinting)
        f.Hinting = HintingNamed(*o.hinting).value_or(THinting::Native);
    if (o.layout)
        f.Layout = LayoutNamed(*o.layout).value_or(TLayout::Line);
    f.KeepHinting = f.KeepHinting || o.keepHinting;
    if (o.points)
        f.SetSize(*o.points);
    if (o.pixels)
        f.Height = -*o.pixels;
    if (o.bold)
        f.Style.Include(TFontStyle::fsBold);
    if (o.italic)
        f.Style.Include(TFontStyle::fsItalic);
    if (o.underline)
        f.Style.Include(TFontStyle::fsUnderline);
    if (o.strikeout)
        f.Style.Include(TFontStyle::fsStrikeOut);
    return f;
}

struct Measured {
    TFontFacts facts;
    PreviewFacts preview;
    std::vector<PreviewFacts> ranges; // each of the font's ranges, measured on its own
};

// Opens the font, reports what was opened and its text height, and paints
// the preview when one is wanted. Throws EFontError.
Measured Measure(const TFont& font, bool fallback, TBitmap* preview) {
    TBitmap cell;
    TBitmap& bmp = preview ? *preview : cell;
    if (preview)
        bmp.SetSize(kPreviewWidth, kPreviewHeight);
    else
        bmp.SetSize(kCellSize, kCellSize);
    bmp.Canvas()->SetFallback(fallback);
    bmp.Canvas()->Font.Assign(font);
    Measured m;
    m.facts = bmp.Canvas()->Facts();
    m.preview = preview ? PaintPreview(preview, font) : MeasureFont(bmp.Canvas(), font);
    const std::string face =
        m.facts.FaceIndex ? ", face " + std::to_string(m.facts.FaceIndex) : std::string();
    std::printf("font: %s%s (family \"%s\", style \"%s\"), em %d px, %s\n",
                Printable(m.facts.File).c_str(), face.c_str(), Printable(m.facts.Family).c_str(),
                Printable(m.facts.Style).c_str(), m.facts.Em,
                SizeLabel(m.preview.Points, m.preview.TextHeight).c_str());
    if (!m.facts.Strikes.empty() && m.facts.Em != font.EmPixels()) {
        std::string sizes;
        for (int s : m.facts.Strikes)
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
        std::fprintf(stderr,
                     _("warning: %s is a bitmap font with strikes of %s px and none of %d px; "
                     "drawing its %d px strike\n"),
                     Printable(m.facts.File).c_str(), sizes.c_str(), font.EmPixels(), m.facts.Em);
    }
    if (m.preview.Accepted)
        if (const std::string w = GridWarning(AdviseGrid(font, m.facts.Em), m.facts.Em, font.Layout); !w.empty())
            std::fprintf(stderr, _("warning: %s\n"), w.c_str());
    if (m.preview.Accepted)
        if (const std::string w = LayoutCutWarning(LineLayoutCuts(font)); !w.empty())
            std::fprintf(stderr, _("warning: %s\n"), w.c_str());
    if (font.Layout == TLayout::Em && m.preview.Accepted)
        for (const TextClassFacts& t : bmp.Canvas()->TextClasses(kCellSize, kCellSize))
            if (t.Placed)
                std::printf("%s\n", TextClassLine(t).c_str());
    if (!m.facts.Encoding.empty())
        std::printf("encoding: %s, read through iconv: %d of the set's %d codes are in the font\n",
                    Printable(m.facts.Encoding).c_str(), m.facts.EncodingCodes,
                    m.facts.EncodingSize);
    if (!m.facts.EncodingNote.empty())
        std::printf("encoding: %s\n", m.facts.EncodingNote.c_str());
    if (!m.facts.UnmappedCodes.empty()) {
        // Each named, up to a screenful; a code Unicode writes as a sequence
        // (a kana with a mark) with its characters.
        constexpr std::size_t kNamed = 64;
        const auto& codes = m.facts.UnmappedCodes;
        std::string named;
        for (std::size_t k = 0; k < codes.size() && k < kNamed; ++k) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", codes[k]);
            named += (k ? ", " : "") + std::string(code);
            if (auto seq = m.facts.UnmappedSequences.find(codes[k]);
                seq != m.facts.UnmappedSequences.end()) {
                named += " (";
                for (std::size_t i = 0; i < seq->second.size(); ++i) {
                    std::snprintf(code, sizeof code, "%sU+%04X", i ? " " : "",
                                  unsigned(seq->second[i]));
                    named += code;
                }
                named += ")";
            }
        }
        std::printf("encoding: %zu of the font's glyphs map to no character%s: %s%s\n",
                    codes.size(),
                    m.facts.UnmappedSequences.size() == codes.size()
                        ? " (each is one Unicode writes as two, which no code unit draws)"
                        : "",
                    named.c_str(), codes.size() > kNamed ? ", ..." : "");
    }
    if (m.facts.Encoding1978)
        std::fprintf(stderr,
                     _("warning: %s is a JIS C 6226-1978 font, read through JIS X 0208: the "
                     "characters that moved or changed form in 1983 keep the codes the font has "
                     "for them, so they may land on the 1983 set's other character (see the "
                     "README's list)\n"),
                     Printable(m.facts.File).c_str());
    // A bitmap family: the faces of its strike after the first, in order.
    for (std::size_t k = 0; k < m.facts.Stack.size(); ++k)
        std::printf("with: %s\n", Printable(m.facts.Stack[k]).c_str());
    if (!m.facts.FamilyNote.empty())
        std::fprintf(stderr, _("warning: %s\n"), Printable(m.facts.FamilyNote).c_str());
    const std::size_t stacked = m.facts.Stack.size();
    for (std::size_t k = 0; k < font.Fallbacks.size(); ++k)
        std::printf("fallback %zu: %s\n", k + 1,
                    Printable(bmp.Canvas()->FallbackFaceName(static_cast<int>(stacked + k)))
                        .c_str());
    // Each range's face is sized as the font is, and passes the same check.
    for (std::size_t k = 0; k < font.Ranges.size(); ++k) {
        TBitmap own;
        own.SetSize(kCellSize, kCellSize);
        const PreviewFacts p = MeasureFont(own.Canvas(), font.RangeFont(k));
        m.ranges.push_back(p);
        std::printf("range %s: %s, em %d px, %s\n", RangeSpan(font.Ranges[k]).c_str(),
                    Printable(bmp.Canvas()->RangeFaceName(int(k))).c_str(),
                    bmp.Canvas()->RangeEm(int(k)), SizeLabel(p.Points, p.TextHeight).c_str());
    }
    if (m.facts.Substituted)
        std::fprintf(stderr, _("warning: no font named \"%s\"; using \"%s\" instead (%s)\n"),
                     Printable(font.Name).c_str(), Printable(m.facts.Family).c_str(),
                     m.facts.Substitution.empty() ? _("fontconfig's choice")
                                                  : Printable(m.facts.Substitution).c_str());
    return m;
}

const char* RefusalText(const PreviewFacts& p) {
    return p.TextHeight > kMaxTextHeight ? kTooLargeText : kTooSmallText;
}

// "フォントが大きすぎます。 (text height 19 px; the cell takes 10 to 16 px;
// largest accepted: --height 12, or --height 16 --layout em)".
std::string Refusal(const TFont& font, const PreviewFacts& p) {
    const bool tooLarge = p.TextHeight > kMaxTextHeight;
    char measured[256];
    std::snprintf(measured, sizeof measured,
                  font.Layout == TLayout::Em ? _("em %d px; the cell takes %d to %d px")
                                             : _("text height %d px; the cell takes %d to %d px"),
                  p.TextHeight, kMinTextHeight, kMaxTextHeight);
    std::string text = std::string(RefusalText(p)) + " (" + measured;
    try {
        if (const std::string advice = SizeAdviceText(AdviseSize(font, tooLarge), tooLarge);
            !advice.empty())
            text += "; " + Printable(advice);
    } catch (const EFontError& e) {
        text += std::string("; ") + _("other sizes could not be measured: ") + Printable(e.what());
    }
    return text + ")";
}

// The font the options name, opened and measured, its preview painted when
// preview is given; or nullopt with the reason printed.
std::optional<TFont> OpenAndMeasure(const FontOptions& o, TBitmap* preview, Measured& m) {
    std::string error;
    auto font = MakeFont(o, error);
    if (!font) {
        std::fprintf(stderr, _("error: %s\n"), error.c_str());
        return std::nullopt;
    }
    try {
        m = Measure(*font, !o.noFallback, preview);
    } catch (const EFontError& e) {
        std::fprintf(stderr, _("error: %s\n"), Printable(e.what()).c_str());
        return std::nullopt;
    }
    return font;
}

// An output that would land on a bank or another file the user keeps: an
// error naming it.
bool OutputOverKept(const std::string& what, const std::string& out,
                    const std::vector<KeptFile>& kept) {
    for (const KeptFile& k : kept)
        if (platform::SameFile(out, k.Path)) {
            std::fprintf(stderr, _("error: %s %s is %s %s; choose another file\n"), what.c_str(),
                         Printable(out).c_str(), k.What.c_str(), Printable(k.Path).c_str());
            return true;
        }
    return false;
}

// make's arguments checked before anything is drawn: the settings file
// read (its folder taken unless -o names another), the folder there, the
// report kept off the user's files. False once the error is printed.
bool CheckMake(FontOptions& o, std::string& dir, bool dirGiven, const std::string& report) {
    if (!o.settings.empty()) {
        // Read once: the font's choices, and the folder unless -o names another.
        if (platform::FileResult r = ReadSettings(o.settings, o.kept.emplace()); !r) {
            std::fprintf(stderr, _("error: %s\n"), Printable(r.Reason).c_str());
            return false;
        }
        if (!dirGiven && !o.kept->Folder.empty())
            dir = o.kept->Folder;
    }
    // A folder that is not there yet is made once the font is accepted.
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(dir).c_str(), _("not a directory"));
        return false;
    }
    if (!report.empty()) {
        std::vector<KeptFile> kept = KeptFiles(dir);
        if (!o.settings.empty())
            kept.push_back({o.settings, "the settings file"});
        if (OutputOverKept("--report", report, kept))
            return false;
    }
    return true;
}

// What a run met on the way, each named once: fallback faces passed over,
// glyphs a face has that could not be rendered.
void PrintWarnings(const RunRecord& run) {
    for (const std::string& face : SkippedFallbackFaces())
        std::fprintf(stderr,
                     _("warning: a fallback face could not be opened and was passed over: %s\n"),
                     Printable(face).c_str());
    if (const std::vector<std::size_t> blank = NotRenderedOf(run); !blank.empty()) {
        std::string some;
        for (std::size_t k = 0; k < blank.size() && k < 8; ++k) {
            char cu[16];
            std::snprintf(cu, sizeof cu, "U+%04zX", blank[k]);
            some += (k ? ", " : "") + std::string(cu);
        }
        std::fprintf(
            stderr,
            _("warning: %zu glyphs the faces have could not be rendered and are blank: %s%s\n"),
            blank.size(), some.c_str(), blank.size() > 8 ? ", ..." : "");
    }
    if (const int empty = CountsOf(run, 0, kCodeUnits).EmptyBlank)
        std::fprintf(stderr,
                     _("warning: %d characters the font maps but draws with no ink are left "
                       "blank: no fallback face drew them\n"),
                     empty);
}

// The report of a run that wrote its banks; false once the error is printed.
bool WriteReport(const std::string& report, const RunRecord& run, int failed) {
    if (failed == int(kBankTable.size())) {
        std::fprintf(stderr, _("error: %s: report not replaced: no bank was written\n"),
                     Printable(report).c_str());
        return true;
    }
    const std::string text = ReportText(run);
    if (auto r = platform::ReplaceFile(report, text.data(), text.size()); !r) {
        std::fprintf(stderr, _("error: %s: report not written: %s\n"), Printable(report).c_str(),
                     r.Reason.c_str());
        return false;
    }
    return true;
}

int Make(FontOptions o, std::string dir, bool dirGiven, int jobs, const std::string& report) {
    if (!CheckMake(o, dir, dirGiven, report))
        return kExitBadInput;
    // The sets the coverage lines count are read through iconv (some 35,000
    // conversions) on a second thread while this one opens and measures the
    // font; a converter the system lacks is reported when the set is
    // counted, and anything thrown there (out of memory) is thrown here once
    // the thread is done.
    std::exception_ptr setsFailed;
    std::jthread sets([&setsFailed] {
        try {
            for (const char* set : kCoverageSets)
                CharsetProblem(set);
        } catch (...) {
            setsFailed = std::current_exception();
        }
    });
    Measured m;
    std::printf("glyphsmith-cli %s, FreeType %s\n", kGlyphsmithVersion, FreeTypeVersion().c_str());
    const auto font = OpenAndMeasure(o, nullptr, m);
    if (!font)
        return kExitBadInput;
    if (!m.preview.Accepted) {
        std::fprintf(stderr, _("error: %s; no bank written\n"), Refusal(*font, m.preview).c_str());
        return kExitRefused;
    }
    for (std::size_t k = 0; k < m.ranges.size(); ++k)
        if (!m.ranges[k].Accepted) {
            std::fprintf(stderr, _("error: range %s: %s; no bank written\n"),
                         RangeSpan(font->Ranges[k]).c_str(),
                         Refusal(font->RangeFont(k), m.ranges[k]).c_str());
            return kExitRefused;
        }

    std::error_code ec;
    if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec) && ec) {
        std::fprintf(stderr, _("error: %s: the folder cannot be made: %s\n"),
                     Printable(dir).c_str(), ec.message().c_str());
        return kExitBadInput;
    }

    // A line as each bank is drawn (they are drawn in table order); the five
    // are put in place together at the end.
    auto run = std::make_unique<RunRecord>();
    RunRecorder recorder(*run, !report.empty());
    auto done = [&](std::size_t row, const BankRun& r) {
        recorder.Bank(row, r);
        if (r.Ok) {
            std::printf("%s\n", BankLine(*run, row).c_str());
            std::fflush(stdout);
        }
    };
    const BankSetRun result = WriteFontBanks(dir, *font, jobs, !o.noFallback, done, run->notes.data());
    if (!result.Refused.empty()) {
        std::fprintf(stderr, _("error: %s; no bank written\n"), Printable(result.Refused).c_str());
        return kExitBadInput;
    }
    recorder.Finish(result);

    int failed = 0;
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        if (!result.Banks[row].Ok) {
            ++failed;
            std::fprintf(stderr, _("error: %s: not written: %s\n"),
                         Printable(BankPath(dir, row)).c_str(),
                         Printable(result.Banks[row].Reason).c_str());
        }
    sets.join();
    if (setsFailed)
        std::rethrow_exception(setsFailed);
    for (const SetCoverage& c : CoverageOf(*run, m.facts.EncodingSet))
        std::printf("%s\n", CoverageLine(c).c_str());
    PrintWarnings(*run);
    int status = failed ? kExitBankFailed : kExitOk;
    if (!report.empty() && !WriteReport(report, *run, failed))
        status = kExitBankFailed;
    if (failed)
        std::fputs(_("error: no bank written: the five are replaced together, and the "
                             "old set is left as it was\n"), stderr);
    return status;
}

int Preview(const FontOptions& o, const std::string& out) {
    TBitmap preview;
    Measured m;
    const auto font = OpenAndMeasure(o, &preview, m);
    if (!font)
        return kExitBadInput;
    // A refused font's preview holds the message the window shows, drawn in
    // that font (at a tiny size barely legible): the message goes to stderr
    // too, and the status is make's for a refused font.
    if (auto r = platform::SavePng(preview, out); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), out.c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    if (!m.preview.Accepted) {
        std::fprintf(stderr, _("error: %s\n"), Refusal(*font, m.preview).c_str());
        return kExitRefused;
    }
    return kExitOk;
}

// The five banks of dir written out as one BDF font (BanksAsBdf).
int Export(const std::string& dir, const std::string& out) {
    if (OutputOverKept("-o", out, KeptFiles(dir)))
        return kExitBadInput;
    BankSet banks;
    std::string failed;
    if (auto r = ReadBankFolder(dir, banks, &failed); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(failed).c_str(), r.Reason.c_str());
        return kExitBadInput;
    }
    int count = 0;
    const std::string text = BanksAsBdf(banks, &count);
    if (auto r = platform::ReplaceFile(out, text.data(), text.size()); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(out).c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    std::printf("%s: %d glyphs from the banks in %s\n", Printable(out).c_str(), count,
                Printable(dir).c_str());
    return kExitOk;
}

struct ViewOptions {
    std::string bank, out, charText, firstText;
    int scale = 1;
};

// "sheet.png" part k: "sheet-k.png".
std::string PartName(const std::string& out, int k) {
    const fs::path p(out);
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
    const int rowsPerPart = fullHeight <= kMaxSheetSide
                                ? allRows
                                : (kMaxSheetSide / scale - kSheetLabelHeight - 1) / kSheetPitch;
    const int parts = (allRows + rowsPerPart - 1) / rowsPerPart;
    std::vector<std::string> files;
    for (int k = 1; k <= parts; ++k)
        files.push_back(parts == 1 ? out : PartName(out, k));
    for (const std::string& f : files)
        if (OutputOverKept("-o", f, kept))
            return kExitBadInput;
    if (parts > 1)
        std::printf("a sheet at --scale %d would be %d pixels tall, more than the %d that common "
                    "image tools open: written in %d parts of %d rows\n",
                    scale, fullHeight, kMaxSheetSide, parts, rowsPerPart);
    for (int k = 0; k < parts; ++k) {
        const int from = k * rowsPerPart, rows = std::min(rowsPerPart, allRows - from);
        TBitmap sheet, big;
        if (const std::string why = DrawSheet(bank, first, from, rows, sheet); !why.empty())
            std::fprintf(stderr, _("warning: the sheet has no labels: %s\n"), Printable(why).c_str());
        if (scale > 1)
            ScaleUp(sheet, scale, big);
        if (auto r = platform::SavePng(scale > 1 ? big : sheet, files[std::size_t(k)]); !r) {
            std::fprintf(stderr, _("error: %s: %s\n"), Printable(files[std::size_t(k)]).c_str(),
                         r.Reason.c_str());
            return kExitBankFailed;
        }
        if (parts > 1)
            std::printf("%s: U+%04X to U+%04X\n", Printable(files[std::size_t(k)]).c_str(),
                        unsigned(first + from * kSheetColumns),
                        unsigned(first + (from + rows) * kSheetColumns - 1));
    }
    return kExitOk;
}

int View(const ViewOptions& o) {
    // The sheet may land on neither the bank read nor its folder's kept files.
    std::vector<KeptFile> kept = KeptFiles(fs::path(o.bank).parent_path().string());
    kept.push_back({o.bank, "the bank"});
    if (!o.out.empty() && OutputOverKept("-o", o.out, kept))
        return kExitBadInput;
    // The first code unit: from --first, checked before the bank is read, or
    // from the file's name.
    constexpr unsigned kLastFirst = 0x10000 - kGlyphsPerBank; // U+E000: the bank ends at U+FFFF
    std::uint16_t first = 0;
    if (!o.firstText.empty()) {
        const auto f = ParseCodeUnit(o.firstText);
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
    if (auto r = ReadBank(o.bank, bank); !r) {
        std::fprintf(stderr, _("error: %s: %s\n"), Printable(o.bank).c_str(), r.Reason.c_str());
        return kExitBadInput;
    }
    if (o.firstText.empty()) {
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
        const std::vector<std::uint8_t>* from = &bank;
        unsigned base = first;
        std::string source = o.bank;
        if (*cu < first || *cu > last) {
            const std::size_t row = *cu / kGlyphsPerBank;
            const std::string beside =
                row < kBankTable.size()
                    ? (fs::path(o.bank).parent_path() / kBankTable[row].FileName).string()
                    : std::string();
            if (beside.empty() || !fs::exists(beside)) {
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
        const std::size_t index = *cu - base;
        CFormat_1bpp format;
        TBitmap cell;
        cell.SetSize(kCellSize, kCellSize);
        DecodeGlyph(&(*from)[index * kGlyphBytes], &cell, &format);
        std::printf("U+%04X, record %zu at offset 0x%zX", unsigned(*cu), index, index* kGlyphBytes);
        if (from != &bank)
            std::printf(" of %s", Printable(source).c_str());
        std::printf(":\n%s", CellArt(cell).c_str());
    }
    if (!o.out.empty())
        if (const int status = WriteSheet(bank, first, o.scale, o.out, kept); status)
            return status;
    if (o.charText.empty() && o.out.empty()) {
        std::size_t inked = 0;
        for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
            for (std::size_t k = 0; k < kGlyphBytes; ++k)
                if (bank[i * kGlyphBytes + k]) {
                    ++inked;
                    break;
                }
        std::printf("%s: U+%04X to U+%04X, %zu glyphs, %zu with ink\n", Printable(o.bank).c_str(),
                    unsigned(first), last, kGlyphsPerBank, inked);
    }
    return kExitOk;
}

} // namespace

int RunCli(int argc, char** argv) {
    platform::RemoveTemporariesOnSignals();
    CLI::App app{"glyphsmith-cli: turns a font into the five 16x16 font bank files of the Corvane "
                 "target, without a window"};
    const std::string version = std::string("glyphsmith-cli ") + kGlyphsmithVersion +
                                " (FreeType " + FreeTypeVersion() + ")";
    app.set_version_flag("--version", version);
    app.require_subcommand(1);

    FontOptions makeFont, previewFont;
    std::string makeDir = ".", makeReport, previewOut;
    int jobs = BankThreads();

    auto* make = app.add_subcommand("make", "write the five banks into DIR");
    AddFontOptions(make, makeFont);
    auto* makeOut = make->add_option("-o,--output", makeDir,
                                     "directory for the banks (default: the --settings file's "
                                     "folder, else .)");
    make->add_option("--settings", makeFont.settings,
                     "FILE the window saved its choices in (font, size, effects, fallback faces, "
                     "hinting, layout, folder; ~/.config/glyphsmith/settings.conf): the set is "
                     "made with them, and the options given go over them");
    make->add_option("-j,--jobs", jobs, "threads drawing banks (default: one a core, at most 5)")
        ->check(CLI::Range(1, 5));
    make->add_option("--report", makeReport,
                     "FILE.tsv: a row a code unit (source face, hinting, clipped edges, ink, lost "
                     "stroke), then the Unicode blocks with their counts");

    auto* preview = app.add_subcommand("preview", "write the 320x64 preview the window shows");
    AddFontOptions(preview, previewFont);
    preview->add_option("-o,--output", previewOut, "PNG file")->required();

    ViewOptions viewOpts;
    auto* view =
        app.add_subcommand("view", "decode a bank: a PNG sheet of all cells, or one cell as text");
    view->add_option("bank", viewOpts.bank, "bank file")->required();
    view->add_option("-o,--output", viewOpts.out,
                     "PNG file for a sheet of all 8,192 cells, 16 a row, rows and columns "
                     "labelled");
    view->add_option("--scale", viewOpts.scale, "the sheet's pixels this many times larger")
        ->check(CLI::Range(1, 8));
    view->add_option("--char", viewOpts.charText,
                     "one code unit to print as text: U+4123, or the character itself");
    view->add_option("--first", viewOpts.firstText,
                     "the bank's first code unit, for a file not named as one of the five banks");

    std::string exportDir = ".", exportOut;
    auto* exportCmd = app.add_subcommand(
        "export", "write the five banks of DIR as one BDF font (16x16 cells, Unicode), to edit "
                  "glyphs by hand and draw them again with make --font");
    exportCmd->add_option("dir", exportDir, "folder holding the five banks (default: .)");
    exportCmd->add_option("-o,--output", exportOut, "BDF file")->required();

    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "make" && first != "preview" &&
        first != "view" && first != "export") {
        std::fprintf(stderr,
                     _("error: unknown command \"%s\" (expected make, preview, view or export; see "
                     "--help)\n"),
                     argv[1]);
        return kExitBadInput;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, _("error: %s (see --help)\n"), e.what());
        return kExitBadInput;
    }
    if (*make)
        return Make(makeFont, makeDir, makeOut->count() > 0, jobs, makeReport);
    if (*preview)
        return Preview(previewFont, previewOut);
    if (*exportCmd)
        return Export(exportDir, exportOut);
    return View(viewOpts);
}
