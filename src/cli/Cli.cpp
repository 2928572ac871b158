#include "Cli.h"

#include "bank/Bank.h"
#include "bank/Preview.h"
#include "platform/FileIO.h"
#include "platform/Fonts.h"
#include "platform/Png.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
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
    std::string hinting = "native";
};

// How font names are read, for --help.
constexpr const char* kNameRules =
    "FONT names: a name with a '/' or a font file's ending (.ttf .otf .ttc .pcf .pcf.gz .bdf ...) "
    "is a font file, FILE:N face N (from 0) of a collection; any other name is a family, which "
    "must be installed (any of its names, e.g. IPAゴシック), a generic family (sans-serif, serif, "
    "monospace, Sans, ...), or a Windows Japanese family (MS UI Gothic, MS Gothic, MS PGothic, "
    "MS Mincho, MS PMincho, Meiryo, Yu Gothic), which stands for an installed Japanese family.";

void AddFontOptions(CLI::App* cmd, FontOptions& o) {
    cmd->add_option(
        "--font", o.name,
        "FONT: family name, FILE or FILE:N (default: \"MS UI Gothic\", which stands for an "
        "installed Japanese family)");
    auto* size = cmd->add_option("--size", o.points, "size in points at 96 dpi (default 9)")
                     ->check(CLI::Range(1, 192));
    cmd->add_option("--height", o.pixels, "em height in pixels")
        ->check(CLI::Range(1, 256))
        ->excludes(size);
    cmd->add_flag("--bold", o.bold, "bold (simulated when the face has no bold)");
    cmd->add_flag("--italic", o.italic, "italic (simulated when the face has no italic)");
    cmd->add_flag("--underline", o.underline, "underline every glyph");
    cmd->add_flag("--strikeout", o.strikeout, "strike out every glyph");
    cmd->add_option("--fallback", o.fallbacks,
                    "FONT that stands in for code units the font lacks, before fontconfig's "
                    "list (repeat for more, in order)")
        ->take_all()
        ->allow_extra_args(false);
    cmd->add_flag("--no-fallback", o.noFallback,
                  "nothing after the --fallback faces: code units none of them has stay blank");
    cmd->add_option("--hinting", o.hinting,
                    "how outlines meet the pixel grid: native (the font's own, default), auto "
                    "(FreeType's auto-hinter) or none; bitmap strikes are drawn as they are")
        ->check(CLI::IsMember({"native", "auto", "none"}));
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
        error = file->Path + ": no such font file";
        return {};
    }
    return file->Path.find('/') == std::string::npos ? "./" + name : name;
}

// The TFont the options name, or an error text.
std::optional<TFont> MakeFont(const FontOptions& o, std::string& error) {
    TFont f; // the font dialog's initial font
    if (!o.name.empty() && (f.Name = FontName(o.name, error)).empty())
        return std::nullopt;
    for (const std::string& name : o.fallbacks) {
        f.Fallbacks.push_back(FontName(name, error));
        if (f.Fallbacks.back().empty())
            return std::nullopt;
    }
    f.Hinting = o.hinting == "auto"   ? THinting::Auto
                : o.hinting == "none" ? THinting::None
                                      : THinting::Native;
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
    std::printf("font: %s%s (family \"%s\", style \"%s\"), em %d px, %s\n", m.facts.File.c_str(),
                face.c_str(), m.facts.Family.c_str(), m.facts.Style.c_str(), m.facts.Em,
                SizeLabel(m.preview.Points, m.preview.TextHeight).c_str());
    if (!m.facts.Encoding.empty())
        std::printf("encoding: %s, read through iconv: %d of the set's %d codes are in the font\n",
                    m.facts.Encoding.c_str(), m.facts.EncodingCodes, m.facts.EncodingSize);
    for (std::size_t k = 0; k < font.Fallbacks.size(); ++k)
        std::printf("fallback %zu: %s\n", k + 1,
                    bmp.Canvas()->FallbackFaceName(static_cast<int>(k)).c_str());
    if (m.facts.Substituted)
        std::fprintf(stderr, "warning: no font named \"%s\"; using \"%s\" instead (%s)\n",
                     font.Name.c_str(), m.facts.Family.c_str(),
                     m.facts.Substitution.empty() ? "fontconfig's choice"
                                                  : m.facts.Substitution.c_str());
    return m;
}

const char* RefusalText(const PreviewFacts& p) {
    return p.TextHeight > kMaxTextHeight ? kTooLargeText : kTooSmallText;
}

// The font the options name, opened and measured, its preview painted when
// preview is given; or nullopt with the reason printed.
std::optional<TFont> OpenAndMeasure(const FontOptions& o, TBitmap* preview, Measured& m) {
    std::string error;
    auto font = MakeFont(o, error);
    if (!font) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return std::nullopt;
    }
    try {
        m = Measure(*font, !o.noFallback, preview);
    } catch (const EFontError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return std::nullopt;
    }
    return font;
}

int Make(const FontOptions& o, const std::string& dir, int jobs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "error: %s: not a directory\n", dir.c_str());
        return kExitBadInput;
    }
    Measured m;
    const auto font = OpenAndMeasure(o, nullptr, m);
    if (!font)
        return kExitBadInput;
    if (!m.preview.Accepted) {
        std::fprintf(stderr,
                     "error: %s (text height %d px; the cell takes %d to %d px); no bank written\n",
                     RefusalText(m.preview), m.preview.TextHeight, kMinTextHeight, kMaxTextHeight);
        return kExitRefused;
    }

    // A cell and a format a thread; one bank buffer.
    struct Workspace {
        TBitmap cell;
        CFormat_1bpp format;
    };
    std::vector<std::uint8_t> buffer(kBankSize);
    std::vector<std::unique_ptr<Workspace>> owned;
    std::vector<BankWorkspace> workspaces;
    for (int i = 0; i < jobs; ++i) {
        auto& w = *owned.emplace_back(std::make_unique<Workspace>());
        w.cell.SetPixelFormat(TPixelFormat::pf8bit);
        w.cell.SetSize(kCellSize, kCellSize);
        w.cell.Canvas()->SetFallback(!o.noFallback);
        workspaces.push_back({&w.cell, &w.format});
    }
    // A line as each bank is done (they are done in table order).
    int failed = 0;
    WriteFontBanks(dir, *font, workspaces, BankBytes(buffer), [&](std::size_t row, const BankRun& r) {
        const BankSpec& b = kBankTable[row];
        if (r.Ok) {
            const GlyphCounts& c = r.Outcome.Counts;
            std::string faces;
            for (std::size_t k = 0; k < c.ByFallbackFace.size(); ++k)
                if (c.ByFallbackFace[k])
                    faces += (faces.empty() ? "; fallback faces: " : ", ") +
                             workspaces[0].Cell->Canvas()->FallbackFaceName(int(k)) + " " +
                             std::to_string(c.ByFallbackFace[k]);
            std::printf("%s: %d from font, %d from fallback, %d blank, %d clipped, %d lost "
                        "strokes%s\n",
                        b.FileName, c.FromFont, c.FromFallback, c.Blank, c.Clipped, c.LostStrokes,
                        faces.c_str());
        } else {
            ++failed;
            std::fprintf(stderr, "error: %s: not written: %s\n",
                         (fs::path(dir) / b.FileName).c_str(), r.Outcome.Reason.c_str());
        }
        std::fflush(stdout);
    });
    if (failed) {
        std::fprintf(stderr, "error: %d of %zu banks not written\n", failed, kBankTable.size());
        return kExitBankFailed;
    }
    return kExitOk;
}

int Preview(const FontOptions& o, const std::string& out) {
    TBitmap preview;
    Measured m;
    if (!OpenAndMeasure(o, &preview, m))
        return kExitBadInput;
    if (!m.preview.Accepted)
        std::printf("%s\n", RefusalText(m.preview));
    if (auto r = platform::SavePng(preview, out); !r) {
        std::fprintf(stderr, "error: %s: %s\n", out.c_str(), r.Reason.c_str());
        return kExitBankFailed;
    }
    return kExitOk;
}

// "U+4123", "0x4123" or "4123" (hex).
std::optional<std::uint16_t> ParseCodeUnit(std::string s) {
    if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+')
        s = s.substr(2);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2);
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + unsigned(d);
    }
    return static_cast<std::uint16_t>(v);
}

int View(const std::string& bankPath, const std::string& out, const std::string& charText) {
    std::vector<std::uint8_t> bank;
    if (auto r = platform::ReadFile(bankPath, bank); !r) {
        std::fprintf(stderr, "error: %s: %s\n", bankPath.c_str(), r.Reason.c_str());
        return kExitBadInput;
    }
    if (bank.size() != kBankSize) {
        std::fprintf(stderr, "error: %s: not a font bank (%zu bytes; a bank has %zu)\n",
                     bankPath.c_str(), bank.size(), kBankSize);
        return kExitBadInput;
    }
    const BankSpec* spec = FindBank(fs::path(bankPath).filename().string());
    CFormat_1bpp format;
    TBitmap cell;
    cell.SetSize(kCellSize, kCellSize);

    if (!charText.empty()) {
        auto cu = ParseCodeUnit(charText);
        if (!cu) {
            std::fprintf(stderr, "error: --char %s: expected a code unit such as U+4123\n",
                         charText.c_str());
            return kExitBadInput;
        }
        if (spec && (*cu < spec->FirstCodeUnit || *cu >= spec->FirstCodeUnit + kGlyphsPerBank)) {
            std::fprintf(stderr, "error: U+%04X is not in %s (U+%04X to U+%04zX)\n", *cu,
                         spec->FileName, spec->FirstCodeUnit,
                         spec->FirstCodeUnit + kGlyphsPerBank - 1);
            return kExitBadInput;
        }
        const std::size_t index = *cu % kGlyphsPerBank;
        DecodeGlyph(&bank[index * kGlyphBytes], &cell, &format);
        std::printf("U+%04X, record %zu at offset 0x%zX:\n%s", *cu, index, index * kGlyphBytes,
                    CellArt(cell).c_str());
    }
    if (!out.empty()) {
        // 64 cells a row, 128 rows, one pixel of grey between cells.
        constexpr int cols = 64, rows = int(kGlyphsPerBank) / cols, pitch = kCellSize + 1;
        TBitmap sheet;
        sheet.SetSize(cols * pitch + 1, rows * pitch + 1);
        const std::uint8_t grey = sheet.ColorToIndex(0xC0C0C0);
        for (int y = 0; y < sheet.Height(); ++y)
            for (int x = 0; x < sheet.Width(); ++x)
                sheet.ScanLine(y)[x] = (x % pitch == 0 || y % pitch == 0) ? grey : 255;
        for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
            DecodeGlyph(&bank[i * kGlyphBytes], &cell, &format);
            const int x0 = int(i % cols) * pitch + 1, y0 = int(i / cols) * pitch + 1;
            for (int y = 0; y < kCellSize; ++y)
                for (int x = 0; x < kCellSize; ++x)
                    if (cell.ScanLine(y)[x])
                        sheet.ScanLine(y0 + y)[x0 + x] = 0;
        }
        if (auto r = platform::SavePng(sheet, out); !r) {
            std::fprintf(stderr, "error: %s: %s\n", out.c_str(), r.Reason.c_str());
            return kExitBankFailed;
        }
    }
    if (charText.empty() && out.empty()) {
        std::size_t inked = 0;
        for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
            for (std::size_t k = 0; k < kGlyphBytes; ++k)
                if (bank[i * kGlyphBytes + k]) {
                    ++inked;
                    break;
                }
        std::printf("%s: %zu glyphs, %zu with ink%s\n", bankPath.c_str(), kGlyphsPerBank, inked,
                    spec ? "" : " (not a bank file name: code units unknown)");
    }
    return kExitOk;
}

} // namespace

int RunCli(int argc, char** argv) {
    platform::RemoveTemporariesOnSignals();
    CLI::App app{"glyphsmith-cli: turns a font into the five 16x16 font bank files of the Corvane "
                 "target, without a window"};
    app.require_subcommand(1);

    FontOptions makeFont, previewFont;
    std::string makeDir = ".", previewOut, viewBank, viewOut, viewChar;
    int jobs = BankThreads();

    auto* make = app.add_subcommand("make", "write the five banks into DIR");
    AddFontOptions(make, makeFont);
    make->add_option("-o,--output", makeDir, "directory for the banks (default: .)");
    make->add_option("-j,--jobs", jobs, "threads drawing banks (default: one a core, at most 5)")
        ->check(CLI::Range(1, 5));

    auto* preview = app.add_subcommand("preview", "write the 320x64 preview the window shows");
    AddFontOptions(preview, previewFont);
    preview->add_option("-o,--output", previewOut, "PNG file")->required();

    auto* view =
        app.add_subcommand("view", "decode a bank: a PNG sheet of all cells, or one cell as text");
    view->add_option("bank", viewBank, "bank file")->required();
    view->add_option("-o,--output", viewOut, "PNG file for a sheet of all 8,192 cells");
    view->add_option("--char", viewChar, "one code unit to print as text, e.g. U+4123");

    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "make" && first != "preview" &&
        first != "view") {
        std::fprintf(stderr,
                     "error: unknown command \"%s\" (expected make, preview or view; see --help)\n",
                     argv[1]);
        return kExitBadInput;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "error: %s (see --help)\n", e.what());
        return kExitBadInput;
    }
    if (*make)
        return Make(makeFont, makeDir, jobs);
    if (*preview)
        return Preview(previewFont, previewOut);
    return View(viewBank, viewOut, viewChar);
}
