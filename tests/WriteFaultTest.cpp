// Replacing a bank when things go wrong: the old bank stays whole, no
// temporary file stays behind, and the reason is told.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Run.h"
#include "files/FileIO.h"

#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {

std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t v) {
    return std::vector<std::uint8_t>(n, v);
}

// The search looks for ".tmp-" anywhere in a name, so it relies on the writer putting that marker
// in its temporary names. An empty directory gives true.
bool NoTemporaryFiles(const TempDir& dir) {
    for (const auto& n : dir.List())
        if (n.find(".tmp-") != std::string::npos)
            return false;
    return true;
}

} // namespace

TEST(ReplaceFile, OverLongOldFileBecomesExactlyTheNewBytes) {
    TempDir dir;
    const std::string p = dir / "bank.bin";
    // The old file is 1000 bytes longer than the new one, so writing over it in place without
    // truncating would leave a tail of 0x11 that the comparison below catches.
    WriteBytes(p, Filled(kBankSize + 1000, 0x11));
    chmod(p.c_str(), 0640);
    const auto fresh = Filled(kBankSize, 0x22);
    ASSERT_TRUE(files::ReplaceFile(p, fresh.data(), fresh.size()).Ok);
    EXPECT_EQ(ReadBytes(p), fresh);
    // Zeroed first, so if stat fails the mode reads 0 and the permission check fails too.
    struct stat st {};
    stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing bank keeps its permission bits";
    EXPECT_TRUE(NoTemporaryFiles(dir));
}

TEST(ReplaceFile, RefusesWhatItMustNotReplace) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*make)(const std::string& path);
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"read-only bank",
         [](const std::string& p) {
             WriteBytes(p, Filled(kBankSize, 0x33));
             // A rename needs write permission on the directory, not on the file it replaces, so
             // mode 0444 alone would not stop the replacement. The refusal has to come from a look
             // at the file's mode.
             chmod(p.c_str(), 0444);
         },
         "read-only"},
        {"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "Is a directory"},
        {"symbolic link",
         [](const std::string& p) {
             WriteBytes(p + ".target", Filled(100, 0x44));
             // Renaming onto a symbolic link replaces the link itself and leaves its target as it
             // was, so the test expects a refusal instead.
             symlink((p + ".target").c_str(), p.c_str());
         },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string p = dir / "bank.bin";
        c.make(p);
        // Taken after make, so the link's ".target" file is counted. An equal listing afterwards
        // shows that no name was added or lost.
        const auto before = dir.List();
        std::vector<std::uint8_t> oldBytes;
        struct stat st {};
        // lstat does not follow the link, so only the read-only bank fills oldBytes. For the
        // directory and the link it stays empty and the byte comparison below is skipped.
        if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            oldBytes = ReadBytes(p);
        const auto fresh = Filled(kBankSize, 0x55);
        const files::FileResult r = files::ReplaceFile(p, fresh.data(), fresh.size());
        EXPECT_FALSE(r.Ok) << c.name;
        EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.name << ": " << r.Reason;
        EXPECT_EQ(dir.List(), before) << c.name;
        if (!oldBytes.empty()) {
            EXPECT_EQ(ReadBytes(p), oldBytes) << c.name;
        }
        if (std::string(c.name) == "symbolic link") {
            EXPECT_EQ(ReadBytes(p + ".target"), Filled(100, 0x44));
        }
    }
}

TEST(ReplaceFile, AFileChangedSinceItWasReadIsNotWrittenOver) {
    // What the caller read, and what is there at the rename: replaced only
    // when they are the same (nothing read and nothing there included).
    struct Case {
        const char* name;
        // An empty optional means no file: in there, none on disk; in read, none was found by the
        // caller.
        std::optional<std::vector<std::uint8_t>> there, read;
        bool replaced;
    };
    // b has the size of a but other bytes, and longer starts with all 100 bytes of a, so neither a
    // size check nor a comparison of the first 100 bytes alone would pass every case.
    const auto a = Filled(100, 'a'), b = Filled(100, 'b'), longer = Filled(101, 'a');
    const std::vector<Case> cases = {
        {"unchanged", a, a, true},
        {"nothing read, nothing there", std::nullopt, std::nullopt, true},
        {"rewritten by another program", b, a, false},
        {"grown by another program", longer, a, false},
        {"made by another program meanwhile", a, std::nullopt, false},
        {"removed by another program", std::nullopt, a, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string p = dir / "fixes.bdf";
        if (c.there)
            WriteBytes(p, *c.there);
        const auto fresh = Filled(50, 'n');
        bool changed = false;
        // A null pointer says that the caller found no file.
        const auto r = files::ReplaceFileIfUnchanged(p, fresh.data(), fresh.size(),
                                                        c.read ? &*c.read : nullptr, changed);
        EXPECT_EQ(bool(r), c.replaced) << c.name << ": " << r.Reason;
        // Each refusal here must also set changed, which tells a changed file from other failures
        // such as a full disk.
        EXPECT_EQ(changed, !c.replaced) << c.name;
        if (c.replaced)
            EXPECT_EQ(ReadBytes(p), fresh) << c.name;
        else if (c.there)
            EXPECT_EQ(ReadBytes(p), *c.there) << c.name;
        else
            EXPECT_FALSE(files::Present(p)) << c.name;
        EXPECT_TRUE(NoTemporaryFiles(dir)) << c.name;
    }
}

TEST(ReplaceFile, FullDiskKeepsOldBanksAndLeavesNoTemporaryFile) {
    TempDir dir;
    // 800 KiB: room for three banks; two old ones are already there.
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=800k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // Declared after dir and so destroyed before it: the tmpfs is detached before TempDir's own
    // cleanup runs. The skip above returns before this object exists, so nothing is unmounted
    // unless the mount succeeded.
    struct Unmount {
        std::string p;
        ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
    } unmount{dir.path()};

    const std::string first = dir / kBankTable[0].FileName, last = dir / kBankTable[4].FileName;
    WriteBytes(first, Filled(kBankSize, 0x01));
    WriteBytes(last, Filled(kBankSize, 0x05));

    TBitmap cell;
    cell.SetSize(16, 16);
    CFormat_1bpp format;
    std::vector<std::uint8_t> buf(kBankSize);
    const TFont unifont = FontOf("Unifont", 16);
    std::vector<bool> ok;
    std::vector<std::string> reasons;
    for (const BankSpec& b : kBankTable) {
        // A failure does not end the loop, so the last bank is still tried on the full disk.
        const files::FileResult out =
            WriteFontBank(dir / b.FileName, b.FirstCodeUnit, unifont, &cell, &format, buf.data());
        ok.push_back(out.Ok);
        reasons.push_back(out.Reason);
    }
    // A replacement needs room for a whole new bank beside the old one. Bank 0 briefly makes three
    // files, then two again; bank 1 is new and makes three for good. Banks 2 and 3 find no room
    // for a fourth, and neither does bank 4, though its old file is there to be replaced.
    EXPECT_EQ(ok, (std::vector<bool>{true, true, false, false, false}));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(reasons[i], "No space left on device") << i;
    EXPECT_NE(ReadBytes(first), Filled(kBankSize, 0x01)) << "first bank replaced";
    EXPECT_EQ(ReadBytes(dir / kBankTable[1].FileName).size(), kBankSize);
    EXPECT_FALSE(Exists(dir / kBankTable[2].FileName));
    EXPECT_FALSE(Exists(dir / kBankTable[3].FileName));
    EXPECT_EQ(ReadBytes(last), Filled(kBankSize, 0x05)) << "old last bank untouched";
    EXPECT_TRUE(NoTemporaryFiles(dir));
}
