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

// The fixes file of a folder of banks.
constexpr const char* kFixesFileName = "fixes.bdf";
std::string FixesPath(const std::string& dir);

// Reads a BDF font of 16x16 glyphs, as BanksAsBdf and WriteFixes write it:
// each glyph's ENCODING and its sixteen rows. A missing file is no fixes.
// False, with the reason, for a file that cannot be read or parsed.
bool ReadFixes(const std::string& path, FixSet& fixes, std::string& error);

// Writes fixes as a BDF font, replacing path safely.
platform::FileResult WriteFixes(const std::string& path, const FixSet& fixes);

// Puts the fixed records of the bank whose first code unit is first into
// its bytes (and marks them Fixed in notes, when given); how many.
int ApplyFixes(const FixSet& fixes, std::uint16_t first, std::span<std::uint8_t> bank,
               GlyphFacts* notes = nullptr);

// Saves one glyph fixed by hand into the folder: the fix is added to the
// folder's fixes file, then its bank file is replaced with the record
// changed. When the bank cannot be written the fix stays in the fixes file,
// for the next run to put in the bank, and the reason says so.
platform::FileResult SaveFix(const std::string& dir, std::uint16_t cu, const GlyphRecord& record);
