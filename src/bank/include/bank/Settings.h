// The choices a set of banks is made with, kept in a settings file that the
// window saves and starts with and that the batch command reads
// (make --settings FILE), so that a set made in the window can be made again
// from a script.
//
// The file is UTF-8 text (a byte order mark is passed over), a choice a line,
// "key=value", with no control characters; lines starting with '#' and empty
// lines are passed over:
//   font=IPAGothic            family name, FILE or FILE:N
//   height=-15                TFont::Height (< 0: em in pixels)
//   bold=1 italic=0 underline=0 strikeout=0
//   color=0                   the dialog's colour, 0xRRGGBB as a number
//   fallback=FONT             one line a fallback face, in order (kMaxFallbacks at most)
//   hinting=native|auto|none
//   layout=line|em
//   keep-hinting=0|1
//   range=FIRST-LAST=FONT[,...]  one line a range, in order (bank/Ranges.h; kMaxRanges at most)
//   offset=DX:DY              the font's own glyphs moved in the cell (none: 0:0)
//   align=ink|advance         how the font's own glyphs are centred across (none: advance)
//   folder=DIR                where the banks are written (a relative DIR is taken from
//                             the settings file's folder); none: the current folder
//
// Failures: reading returns false with the reason (file and line); writing
// returns a FileResult. Nothing throws.
#pragma once

#include "files/FileIO.h"
#include "graphics/Graphics.h"

#include <string>

// The most fallback faces a settings file names.
constexpr std::size_t kMaxFallbacks = 64;
// The most ranges a settings file names.
constexpr std::size_t kMaxRanges = 64;

struct RunSettings {
    TFont Font;           // a new TFont where the file says nothing
    bool HasFont = true;  // false: no font chosen yet; only the folder is written and read
    std::string Folder;   // empty: the current folder
    bool operator==(const RunSettings& o) const {
        return Font.Identity() == o.Font.Identity() && Font.Style == o.Font.Style &&
               Font.Color == o.Font.Color && HasFont == o.HasFont && Folder == o.Folder;
    }
};

// The window's settings file: $XDG_CONFIG_HOME/glyphsmith/settings.conf, else
// ~/.config/glyphsmith/settings.conf; empty when neither is known.
std::string SettingsPath();

std::string SettingsText(const RunSettings& s);

// Whether a folder can be kept in the settings: its name holds no control
// character (a line break would make a folder named across two lines).
bool KeepableFolder(const std::string& dir);

// Reads settings text; a failure's reason names the line and what is wrong.
files::FileResult ParseSettings(const std::string& text, RunSettings& s);

// Reads a settings file. A missing file is a failure with exists false.
files::FileResult ReadSettings(const std::string& path, RunSettings& s,
                                  bool* exists = nullptr);

// Writes the settings file, making its folder when needed; replaced safely.
// A file there that cannot be read is never written over: it is kept aside
// first (files::KeepAside, beside it, named with the date), and aside,
// when given, gets the copy's path; when that fails nothing is written.
files::FileResult WriteSettings(const std::string& path, const RunSettings& s,
                                   std::string* aside = nullptr);
