// Shared test fixtures: temporary folders, files, processes, and cells as text.
#pragma once

#include "files/FileIO.h"

#include "bank/Bank.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_helpers {

// A fresh directory under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names in the directory, sorted.
    std::vector<std::string> List() const { return ListOf(path_); }
    static std::vector<std::string> ListOf(const std::string& dir);

private:
    std::string path_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool Exists(const std::string& path);

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program with arguments, no shell; cwd when given. extraEnv are
// "NAME=value" entries added to the environment. inChild runs in the child
// just before exec (async-signal-safe calls only: setrlimit, signal, setuid).
ProcessResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
                  const std::vector<std::string>& extraEnv = {}, void (*inChild)() = nullptr);

// Starts a program with its output thrown away; returns its pid.
int Spawn(const std::vector<std::string>& argv);
// Waits for a spawned program: its exit status, or 128 + signal.
int Wait(int pid);

// Text form of a 32-byte glyph record, as CellArt gives it.
std::string RecordArt(const std::uint8_t* record);

// The record of code unit cu in the five banks of dir, as art.
std::string RecordIn(const TempDir& dir, std::uint16_t cu);

// The rows of a cell's art that hold ink, top first.
std::vector<int> InkRows(const std::string& art);

// The rows of code units of a report file (the header and the blocks left
// out), each split at its tabs.
std::vector<std::vector<std::string>> ReportRows(const std::string& path);

// The number before `what` in the line a run printed for bank row ("090...
// .bin: ..., 12 moved to be whole"): 0 when the line does not say it, -1
// when there is no such line.
int BankCount(const std::string& out, std::size_t row, const std::string& what);

// Joins art lines into the CellArt form ("...\n" each).
std::string Art(std::initializer_list<const char*> rows);

// Installed test fonts.
inline const std::string kUnifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Unifont's U+9FFF at a 16-pixel em: the last record of the last bank.
extern const std::string kUnifontU9FFF;

// A bitmap font written by a test, in BDF. A glyph's box is as many rows
// as it has, reaching Below rows under the baseline (the font's descent
// unless given), as many columns as its rows are long, the advance its
// width; '#' is ink.
struct BdfGlyph {
    std::uint32_t Encoding;
    std::vector<std::string> Rows;
    int Below = -1;
};
struct BdfFont {
    std::string Family = "Test Bits";
    std::string Foundry = "test";
    std::string Registry = "ISO10646"; // with Encoding "1": a Unicode font
    std::string Encoding = "1";
    int Ascent = 14;
    int Descent = 2;
    int PixelSize = 0; // the strike's size; 0: ascent + descent
    std::string Spacing; // the SPACING property ("P", "M", "C"); none when empty
    std::vector<BdfGlyph> Glyphs;
};
// The BDF text of a font; WriteBdf writes it to path.
std::string BdfText(const BdfFont& font);
void WriteBdf(const std::string& path, const BdfFont& font);

// A fontconfig set-up of its own, seeing only the fonts in dir: the
// environment entries that make a process use it.
std::vector<std::string> OwnFontconfig(const TempDir& dir);

// r's outcome, its reason put in why: for a check that prints the reason.
inline bool Ok(const files::FileResult& r, std::string& why) {
    why = r.Reason;
    return r.Ok;
}

// The batch command the tests run, as the build made it.
extern const std::string kCli;

// Runs the batch command with args, with extra environment entries (as
// "NAME=value"), in cwd (the test's own when empty).
ProcessResult Cli(std::vector<std::string> args, const std::vector<std::string>& env = {},
                  const std::string& cwd = "");

// Writes to path a TrueType font drawn on a pixel grid of dots an em (its
// designs: tests/fonts/grid_font.py) with the fontTools of the system's
// Python; empty, code points in hex joined by commas ("5B57,3000"), are
// mapped to a glyph with no outline. Throws std::runtime_error with the
// script's words when it fails.
void WriteGridFont(const std::string& path, int dots = 8, int unitsPerEm = 2048,
                   const std::string& empty = "");

// Writes to path a TrueType font of 1000 units an em whose printable ASCII
// glyphs are boxes reaching above units above the baseline (odd code points)
// or below units below it (even ones); its line is one em, its baseline
// 950 units down (tests/fonts/reach_font.py). Throws as WriteGridFont.
// extra, entries "XXXX:TOP:BOTTOM" joined by commas, adds a box for code
// point XXXX (hex) from BOTTOM to TOP units.
void WriteReachFont(const std::string& path, int above, int below,
                    const std::string& extra = "");

// Writes to path a TrueType font whose outlines' line is 17 pixels at a
// 16-pixel em and whose embedded 16-pixel strike has a line of 16 (13 above
// the baseline) and "A" alone, a frame 8 dots wide and 13 high
// (tests/fonts/strike_font.py). Throws as WriteGridFont.
void WriteStrikeFont(const std::string& path);

// Writes to path a TrueType font of one glyph, a star of points points,
// mapped to every code point from U+0020 to U+9FFF
// (tests/fonts/dense_font.py). Throws as WriteGridFont.
void WriteDenseFont(const std::string& path, int points);

// Writes to path a TrueType font with no hinting whose glyphs are boxes:
// glyphs, entries "XXXX=X0:Y0:X1:Y1+..." joined by commas, each a code point
// (hex) and its boxes in font units of an em of 1000, the baseline at 0
// (tests/fonts/box_font.py). Throws as WriteGridFont.
void WriteBoxFont(const std::string& path, const std::string& glyphs);

// A TFont for a family at an em height in pixels, with the dialog's charset.
TFont FontOf(const std::string& name, int emPixels);

} // namespace testing_helpers
