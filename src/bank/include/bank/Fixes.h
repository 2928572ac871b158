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
platform::FileResult ReadFixes(const std::string& path, FixSet& fixes);

// Writes fixes as a BDF font, replacing path safely. A file already at
// path is read as ReadFixes reads it, and written back changed only where
// the fixes differ: a changed glyph rewritten in its place, a removed one
// dropped, a new one added before ENDFONT (in code order), and each CHARS
// line outside the properties given the new count; every other line (its
// comments, FONT name, properties, the lines among the glyphs) and its
// line ends stay as they were. Refused, nothing written: a file at path
// that ReadFixes refuses, a text that would pass kMaxFixesBytes, and a file
// that changed between the read and the rename (another program writing it).
platform::FileResult WriteFixes(const std::string& path, const FixSet& fixes);

// Puts the fixed records of the bank whose first code unit is first into
// its bytes; the code units it put, ascending.
std::vector<std::uint16_t> ApplyFixes(const FixSet& fixes, std::uint16_t first,
                                      std::span<std::uint8_t> bank);

// Saves one glyph fixed by hand into the folder, holding its lock (a run
// into it or another save waits, up to kFolderWaitMs): the fix is added to
// the folder's fixes file, then its bank file is replaced with the record
// changed. When the bank cannot be written the fix stays in the fixes file,
// for the next run to put in the bank, and the reason says so. A fixes file
// that cannot be read is not written over (see SetFixesAside). With expected
// given (the glyph the fix was drawn over), a bank whose cell no longer
// holds it (another run into the folder since it was read) is refused,
// nothing written, and stale, when given, set.
platform::FileResult SaveFix(const std::string& dir, std::uint16_t cu, const GlyphRecord& record,
                             const GlyphRecord* expected = nullptr, bool* stale = nullptr);

// Takes the fix of cu out of the folder's fixes file, holding its lock as
// SaveFix does. The bank keeps the glyph until the next run draws the cell
// from the font again. A code unit with no fix, or a fixes file that cannot
// be read, is refused and nothing written.
platform::FileResult RemoveFix(const std::string& dir, std::uint16_t cu);

// Keeps a fixes file that cannot be read aside (platform::KeepAside: beside
// it, named with the date; aside gets its path), so that the next save
// starts a new one.
platform::FileResult SetFixesAside(const std::string& dir, std::string& aside);
