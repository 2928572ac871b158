#include "bank/FixSave.h"

#include "bank/Report.h"
#include "files/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// The folder's lock, taken so that a run or another save into it waits
// (the fixes file is read and written whole, and a run reads it with the
// change), and its fixes read; a file that cannot be read is said with
// what is then not done.
files::FileResult LockAndReadFixes(const std::string& dir, files::FolderLock& lock,
                                      FixesFile& fixes, const char* notDone) {
    if (files::FileResult r = LockBankFolder(dir, lock); !r)
        return r;
    if (files::FileResult r = ReadFixesFile(FixesPath(dir), fixes); !r)
        return files::FileResult::Fail(r.Reason + "; " + notDone);
    return {};
}

std::string ReportIn(const std::string& dir) {
    return (std::filesystem::path(dir) / kReportFileName).string();
}

// After the bank at path changed from before to after: the report beside
// it kept true, or why not in note.
void KeepReportTrueIn(const std::string& dir, std::uint16_t cu,
                      const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                      bool fixed, const GlyphRecord* drawn, std::string* note) {
    if (files::FileResult r = KeepReportTrue(ReportIn(dir), cu, before, after, fixed, drawn);
        !r && note)
        *note = ReportIn(dir) + ": " + r.Reason +
                " (it no longer describes the bank: the cells are shown as bits alone)";
}

} // namespace

files::FileResult SaveFix(const std::string& dir, std::uint16_t cu, const GlyphRecord& record,
                             const GlyphRecord* expected, bool* stale, std::string* note) {
    const std::size_t row = cu / kGlyphsPerBank;
    if (row >= kBankTable.size()) {
        char text[48];
        std::snprintf(text, sizeof text, "U+%04X is past the banks (U+9FFF)", unsigned(cu));
        return files::FileResult::Fail(text);
    }
    files::FolderLock lock;
    FixesFile file;
    if (files::FileResult r = LockAndReadFixes(dir, lock, file, "the fix is not saved over it"); !r)
        return r;
    const std::string path = BankPath(dir, row);
    std::vector<std::uint8_t> bank;
    if (files::FileResult r = ReadBank(path, bank); !r)
        return files::FileResult::Fail(path + ": " + r.Reason);
    // A fix drawn over a glyph the bank no longer holds would put the old
    // font's glyph back: refused.
    if (expected &&
        std::memcmp(bank.data() + (cu % kGlyphsPerBank) * kGlyphBytes, expected->data(),
                    kGlyphBytes) != 0) {
        if (stale)
            *stale = true;
        char text[160];
        std::snprintf(text, sizeof text,
                      "U+%04X changed in its bank since it was read (another run into the "
                      "folder?); the fix is not saved",
                      unsigned(cu));
        return files::FileResult::Fail(text);
    }
    // The fixes file first: a fix that is in it but not yet in the bank is
    // put there by the next run; the other way round it would be lost.
    FixSet fixes = file.Fixes;
    fixes[cu] = record;
    if (files::FileResult r = WriteFixesOver(FixesPath(dir), file, fixes); !r)
        return files::FileResult::Fail(FixesPath(dir) + ": " + r.Reason +
                                          "; the fix is not saved");
    const std::vector<std::uint8_t> before = bank;
    std::uint8_t* cell = bank.data() + (cu % kGlyphsPerBank) * kGlyphBytes;
    GlyphRecord drawn{};
    std::memcpy(drawn.data(), cell, kGlyphBytes);
    std::memcpy(cell, record.data(), kGlyphBytes);
    if (files::FileResult r = files::ReplaceFile(path, bank.data(), bank.size()); !r)
        return files::FileResult::Fail(path + ": " + r.Reason + " (the fix is kept in " +
                                          kFixesFileName + "; the next run puts it in the bank)");
    // The cell's first fix covers the glyph the run drew, which the report
    // keeps for the fix's removal.
    KeepReportTrueIn(dir, cu, before, bank, true, file.Fixes.count(cu) ? nullptr : &drawn, note);
    return {};
}

files::FileResult RemoveFix(const std::string& dir, std::uint16_t cu, bool* restored,
                               std::string* note) {
    if (restored)
        *restored = false;
    files::FolderLock lock;
    FixesFile file;
    if (files::FileResult r = LockAndReadFixes(dir, lock, file, "no fix is removed from it"); !r)
        return r;
    FixSet fixes = file.Fixes;
    if (fixes.erase(cu) == 0) {
        char text[40];
        std::snprintf(text, sizeof text, "U+%04X is not fixed by hand", unsigned(cu));
        return files::FileResult::Fail(text);
    }
    if (files::FileResult r = WriteFixesOver(FixesPath(dir), file, fixes); !r)
        return files::FileResult::Fail(FixesPath(dir) + ": " + r.Reason);
    // The cell takes back the glyph the run drew, where the report keeps it.
    const std::size_t row = cu / kGlyphsPerBank;
    const std::string path = BankPath(dir, row);
    std::vector<std::uint8_t> bank;
    if (files::FileResult r = ReadBank(path, bank); !r) {
        if (note)
            *note = path + ": " + r.Reason;
        return {};
    }
    const std::optional<GlyphRecord> drawn = DrawnUnderFix(ReportIn(dir), cu, bank);
    if (!drawn)
        return {};
    const std::vector<std::uint8_t> before = bank;
    std::memcpy(bank.data() + (cu % kGlyphsPerBank) * kGlyphBytes, drawn->data(), kGlyphBytes);
    if (files::FileResult r = files::ReplaceFile(path, bank.data(), bank.size()); !r) {
        if (note)
            *note = path + ": " + r.Reason;
        return {};
    }
    if (restored)
        *restored = true;
    KeepReportTrueIn(dir, cu, before, bank, false, nullptr, note);
    return {};
}

files::FileResult SetFixesAside(const std::string& dir, std::string& aside) {
    files::FolderLock lock;
    if (files::FileResult r = LockBankFolder(dir, lock); !r)
        return r;
    if (files::FileResult r = files::KeepAside(FixesPath(dir), aside); !r)
        return r;
    // The fixes now live in the copy alone: the folder has none until the next save.
    if (std::remove(FixesPath(dir).c_str()) != 0)
        return files::FileResult::Fail(FixesPath(dir) + ": " + std::strerror(errno));
    return {};
}
