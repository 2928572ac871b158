// A glyph fixed by hand saved into a folder of banks, or its fix taken out:
// the fixes file, the bank and the report beside them changed together
// under the folder's lock.
#pragma once

#include "bank/Fixes.h"

#include <string>

// Saves one glyph fixed by hand into the folder, holding its lock (a run
// into it or another save waits, up to kFolderWaitMs): the fix is added to
// the folder's fixes file, then its bank file is replaced with the record
// changed, and the folder's report (report.tsv), when it describes that
// bank, is kept true: the cell marked fixed by hand, and the glyph the run
// drew there kept for the fix's removal. When the bank cannot be written
// the fix stays in the fixes file, for the next run to put in the bank, and
// the reason says so. A fixes file that cannot be read is not written over
// (see SetFixesAside). With expected given (the glyph the fix was drawn
// over), a bank whose cell no longer holds it (another run into the folder
// since it was read) is refused, nothing written, and stale, when given,
// set. A report that could not be kept true is said in note (the fix is
// saved).
files::FileResult SaveFix(const std::string& dir, std::uint16_t cu, const GlyphRecord& record,
                             const GlyphRecord* expected = nullptr, bool* stale = nullptr,
                             std::string* note = nullptr);

// Takes the fix of cu out of the folder's fixes file, holding its lock as
// SaveFix does; the cell then takes back the glyph the run drew, where the
// report keeps it (restored set), else the bank keeps the glyph until the
// next run draws the cell. A code unit with no fix, or a fixes file that
// cannot be read, is refused and nothing written; a bank or report that
// could not then be written is said in note (the fix is removed).
files::FileResult RemoveFix(const std::string& dir, std::uint16_t cu, bool* restored = nullptr,
                               std::string* note = nullptr);

// Keeps a fixes file that cannot be read aside (files::KeepAside: beside
// it, named with the date; aside gets its path), so that the next save
// starts a new one.
files::FileResult SetFixesAside(const std::string& dir, std::string& aside);
