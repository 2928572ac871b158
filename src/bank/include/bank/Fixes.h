// Glyphs fixed by hand: kept in a BDF font beside the banks (fixes.bdf),
// put on top of the drawn glyphs by every later run into that folder, so
// that a fix survives making the banks again.
#pragma once

#include "bank/Bank.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// The fixes file of a folder of banks.
constexpr const char* kFixesFileName = "fixes.bdf";
std::string FixesPath(const std::string& dir);

// A file that no output of the program may name, and what it is.
struct KeptFile {
    std::string Path;
    std::string What; // "the bank", "the file of glyphs fixed by hand", ...
};
// The files of a folder of banks that no output may name: its five banks and
// its fixes file; and the window's settings file.
std::vector<KeptFile> KeptFiles(const std::string& dir);

// The largest fixes file read: every code unit fixed, as WriteFixes writes
// them, takes 6.9 MB (7.9 MB with CR LF line ends); twice that leaves room
// for comments and long glyph names. A larger file is refused with its size.
constexpr std::size_t kMaxFixesBytes = std::size_t(16) << 20;

// Reads a BDF font of glyphs within the 16x16 cell (the box standing on the
// cell's bottom edge), as BanksAsBdf and WriteFixes write it. A missing file
// is no fixes. The file must be whole: a file cut short (no ENDFONT, CHARS
// other than the glyphs read), line endings other than LF or CR LF
// throughout, a malformed number, a glyph without ENCODING, BBX or BITMAP,
// rows or widths beyond the cell, a code point past U+9FFF or one fixed
// twice is refused, fixes left empty and the reason naming the file, the
// line and what is wrong: a file read is never written back with less than it
// held.
files::FileResult ReadFixes(const std::string& path, FixSet& fixes);

// A fixes file as it was read, line by line, with what each line is: the
// one reading of the file that both the fixes and a save's writing come
// from, so that a save writes back exactly what a read reads.
struct FixesFile {
    bool Exists = false;
    std::vector<std::uint8_t> Bytes; // as read: a save checks the file still holds them
    std::vector<std::string> Lines;  // without their line ends
    bool Crlf = false, EndsWithLineEnd = true;
    std::vector<std::size_t> CharsLines; // the CHARS lines (outside the properties)
    struct Glyph {
        std::size_t From, To; // STARTCHAR .. ENDCHAR
        std::uint16_t Cu;
    };
    std::vector<Glyph> Glyphs; // in the file's order
    std::size_t EndFont = 0;
    FixSet Fixes;
};

// ReadFixes, keeping the file as it was read, for a save to write back.
files::FileResult ReadFixesFile(const std::string& path, FixesFile& file);

// Writes fixes as a BDF font, replacing path safely. A file already at
// path is read as ReadFixes reads it, and written back changed only where
// the fixes differ: a changed glyph rewritten in its place, a removed one
// dropped, a new one added before ENDFONT (in code order), and each CHARS
// line outside the properties given the new count; every other line (its
// comments, FONT name, properties, the lines among the glyphs) and its
// line ends stay as they were. Refused, nothing written: a file at path
// that ReadFixes refuses, a text that would pass kMaxFixesBytes, and a file
// that changed between the read and the rename (another program writing it).
files::FileResult WriteFixes(const std::string& path, const FixSet& fixes);
// The same over the file as ReadFixesFile read it (was).
files::FileResult WriteFixesOver(const std::string& path, const FixesFile& was,
                                    const FixSet& fixes);

// A glyph fixed by hand put over a drawn one: its code unit, and the glyph
// the run drew there, which the cell takes back when the fix is removed.
struct FixedCell {
    std::uint16_t Cu;
    GlyphRecord Drawn;
};

// Puts the fixed records of the bank whose first code unit is first into
// its bytes; the cells it put, ascending, with what they covered.
std::vector<FixedCell> ApplyFixes(const FixSet& fixes, std::uint16_t first,
                                  std::span<std::uint8_t> bank);
