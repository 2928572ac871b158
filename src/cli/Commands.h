// The batch command's commands, a file each, and what they share: the font
// options every drawing command takes, and how the font they name is opened,
// measured and told.
#pragma once

#include "bank/Fixes.h"
#include "bank/Preview.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"
#include "bank/Settings.h"
#include "graphics/Graphics.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace cli {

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
    std::optional<std::string> strikes; // use (default) or ignore
    std::vector<std::string> ranges;   // --range, in order
    std::optional<std::string> offset; // DX:DY
    std::optional<std::string> align;  // ink or advance
    // A settings file the window saved: its choices are the start, and the
    // options given go over them. kept holds them once the file is read.
    std::string settings;
    std::optional<RunSettings> kept;
};

// Adds the font options (--font, --size, --height, styles, fallback faces,
// hinting, layout, ranges, offset, alignment) to a command.
void AddFontOptions(CLI::App* cmd, FontOptions& o);
// Adds --settings, the window's settings file the command starts from
// (what uses it: "the set is made", "the preview is drawn").
void AddSettingsOption(CLI::App* cmd, FontOptions& o, const char* use);
// Reads the file --settings names, once, into o.kept; false once a file
// that cannot be read is said. No file named is no settings.
bool ReadSettingsOption(FontOptions& o);

// A whole number from lo to hi of unit ("points"), refused with a message in
// the messages language.
CLI::Validator WholeNumber(int lo, int hi, const char* unit);

// What a command line the parser refused says, in the messages language
// where the parser's words are known (an option or argument too many, a
// value out of its range), else the parser's own.
std::string ParseErrorText(const CLI::ParseError& e);

// The TFont the options name (over the settings file's, when one was read),
// or nullopt with an error text.
std::optional<TFont> MakeFont(const FontOptions& o, std::string& error);

struct Measured {
    TFontFacts facts;
    PreviewFacts preview;
    std::vector<PreviewFacts> ranges; // each of the font's ranges, measured on its own
};

// The font the options name, opened and measured (what was opened printed),
// its preview painted when preview is given; or nullopt with the reason
// printed.
std::optional<TFont> OpenAndMeasure(const FontOptions& o, TBitmap* preview, Measured& m);

// The words of a bank's, a text class's and a set's coverage line in the messages
// language (English where the catalogue has none).
BankLineWords SaidLineWords();
TextClassWords SaidClassWords();
CoverageLineWords SaidCoverageWords();

// A refused font's message with the sizes that would fit.
std::string Refusal(const TFont& font, const PreviewFacts& p, bool range = false);

// An output that would land on a bank or another file the user keeps: the
// error naming it is printed, and true returned.
bool OutputOverKept(const std::string& what, const std::string& out,
                    const std::vector<KeptFile>& kept);

// make: the five banks into dir, with a report when one is named; with
// legibility, the pairs of ConfusablePairs the banks draw alike.
int Make(FontOptions o, std::string dir, bool dirGiven, int jobs, const std::string& report,
         bool legibility = false);

// preview: the 320x64 preview the window shows, as a PNG.
int Preview(FontOptions o, const std::string& out);

// export: the five banks of dir as one BDF font.
int Export(const std::string& dir, const std::string& out);

// fonts: every face the program can draw from whose names hold pattern
// (any case; every face when empty): a line a face, JSON, or the names
// --font takes, a line each.
int Fonts(const std::string& pattern, bool json, bool names);

// view: a bank decoded back, as a sheet or one cell as text.
struct ViewOptions {
    std::string bank, out, charText, firstText;
    int scale = 1;
};

int View(const ViewOptions& o);

// sample: a text as the banks get it, a row a setting, as a PNG. args are
// the command's own, after "sample".
int Sample(const std::vector<std::string>& args);

} // namespace cli
