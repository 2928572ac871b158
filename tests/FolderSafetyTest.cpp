// What the user made is never lost: the five banks are replaced as one set,
// runs and saves into a folder take turns, the fixes file is read whole or
// not at all, and no output lands on a file the user keeps.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Report.h"
#include "bank/Run.h"
#include "bank/FixSave.h"
#include "bank/Sheet.h"
#include "files/FileIO.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {



std::vector<std::string> MakeUnifont(const std::string& dir) {
    return {kCli, "make", "--font", kUnifont, "--height", "16", "--no-fallback",
            "-j", "1",    "-o",     dir};
}
std::vector<std::string> MakeDejaVu(const std::string& dir) {
    return {kCli, "make", "--font", kDejaVuSans, "--height", "13", "--no-fallback",
            "-j", "1",    "-o",     dir};
}

BankSet Banks(const std::string& dir) {
    BankSet banks;
    EXPECT_TRUE(ReadBankFolder(dir, banks)) << dir;
    return banks;
}

// Which of the reference sets the folder's five banks are, whole: its index,
// or -1 for a mix or anything else.
int WholeSetOf(const std::string& dir, const std::vector<BankSet>& sets) {
    for (std::size_t k = 0; k < sets.size(); ++k) {
        bool same = true;
        for (std::size_t row = 0; row < kBankTable.size() && same; ++row)
            same = ReadBytes(dir + "/" + kBankTable[row].FileName) == sets[k][row];
        if (same)
            return int(k);
    }
    return -1;
}

GlyphRecord BoxRecord(int inset) {
    std::array<std::uint16_t, kCellSize> rows{};
    for (int y = inset; y < kCellSize - inset; ++y)
        rows[std::size_t(y)] = std::uint16_t((0xFFFFu >> inset) & (0xFFFFu << inset));
    return RecordOfRows(rows);
}

std::string FixesText(const std::string& glyphs, int chars) {
    return "STARTFONT 2.1\nFONT fixes\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
           "STARTPROPERTIES 1\nFONT_ASCENT 16\nENDPROPERTIES\nCHARS " +
           std::to_string(chars) + "\n" + glyphs + "ENDFONT\n";
}

std::string Glyph(const std::string& encoding, const std::string& bbx = "16 16 0 0", int rows = 16,
                  const std::string& row = "8001") {
    std::string g = "STARTCHAR g\nENCODING " + encoding + "\nBBX " + bbx + "\nBITMAP\n";
    for (int i = 0; i < rows; ++i)
        g += row + "\n";
    return g + "ENDCHAR\n";
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Set in a forked child: the process dies at this rename.
std::size_t gDieAt = 0;
void DieAtRename(std::size_t i) {
    if (i == gDieAt)
        raise(SIGKILL);
}

// Unifont's set as make draws it at 16 px without fallback faces.
BankSet UnifontSet() {
    TempDir reference;
    EXPECT_EQ(testing_helpers::Run(MakeUnifont(reference.path())).status, 0);
    return Banks(reference.path());
}

// A set of known bytes for a run to draw over.
BankSet OldSet() {
    BankSet old(kBankTable.size(), std::vector<std::uint8_t>(kBankSize));
    for (std::size_t row = 0; row < old.size(); ++row)
        std::fill(old[row].begin(), old[row].end(), std::uint8_t(0x30 + row));
    return old;
}

// Each rename of a commit held back, so that a stop lands among them.
constexpr int kRenameDelayMs = 40;
void SlowRename(std::size_t) {
    usleep(kRenameDelayMs * 1000);
}

// Every file of a folder with its bytes (its subfolders' too).
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::string& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[e.path().string()] = ReadBytes(e.path().string());
    return files;
}

// In a forked child: draws Unifont's set into dir with two threads while a
// third, a toolkit's, stands by, the stop signals taken as the window takes
// them; beforeRename as WriteFontBanks takes it. Never returns.
[[noreturn]] void DrawUnifontInto(const std::string& dir, void (*beforeRename)(std::size_t)) {
    files::StopSignalsOnAThreadOfTheirOwn();
    std::thread([] {
        for (;;)
            pause();
    }).detach();
    TFont font = FontOf(kUnifont, 16);
    TBitmap cells[2];
    CFormat_1bpp formats[2];
    std::vector<BankWorkspace> workspaces;
    for (int i = 0; i < 2; ++i) {
        cells[i].SetPixelFormat(TPixelFormat::pf8bit);
        cells[i].SetSize(kCellSize, kCellSize);
        cells[i].Canvas()->SetFallback(false);
        workspaces.push_back({&cells[i], &formats[i]});
    }
    std::vector<std::uint8_t> buffer(kBankSize);
    const BankSetRun run =
        WriteFontBanks(dir, font, workspaces, BankBytes(buffer), {}, nullptr, beforeRename);
    _exit(run.Written() ? 0 : 1);
}

// set's banks written into dir.
void WriteSet(const TempDir& dir, const BankSet& set) {
    for (std::size_t row = 0; row < set.size(); ++row)
        WriteBytes(dir / kBankTable[row].FileName, set[row]);
}

// Waits (a minute at most) until the run of child pid into dir has begun
// its renames (its note is there), or has ended; true when the note is there.
bool WaitForTheRenames(const std::string& dir, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!files::GroupPending(dir) && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        usleep(200);
    return files::GroupPending(dir);
}

// Unifont 16's set drawn into dir on this thread, no fallback faces, as
// WriteFontBanks takes done and beforeRename.
BankSetRun DrawUnifont(const std::string& dir, const BankDone& done,
                       void (*beforeRename)(std::size_t)) {
    TFont font = FontOf(kUnifont, 16);
    TBitmap cell;
    cell.SetPixelFormat(TPixelFormat::pf8bit);
    cell.SetSize(kCellSize, kCellSize);
    cell.Canvas()->SetFallback(false);
    CFormat_1bpp format;
    std::vector<std::uint8_t> buffer(kBankSize);
    return WriteFontBanks(dir, font, {{&cell, &format}}, BankBytes(buffer), done, nullptr,
                          beforeRename);
}

// In a forked child, as the window runs: the stop signals taken by a
// thread of their own (started first, as the window's entry does), a
// toolkit's thread standing by, and the set drawn on a worker thread while
// the main thread waits. Never returns.
[[noreturn]] void DrawUnifontAsTheWindowDoes(const std::string& dir) {
    files::StopSignalsOnAThreadOfTheirOwn();
    std::thread([] {
        for (;;)
            pause();
    }).detach();
    int status = 1;
    std::thread run([&] { status = DrawUnifont(dir, {}, SlowRename).Written() ? 0 : 1; });
    run.join();
    // The window goes on after a run: a stop taken meanwhile ends it here.
    for (int k = 0; k < 300; ++k)
        usleep(100 * 1000);
    _exit(status);
}

} // namespace

TEST(OneSet, AStopDuringTheWindowsRenamesLetsThemFinishWithNoNoteLeft) {
    // Each stop signal, sent while the five are being put in place: the
    // renames finish before the process dies of it, so the folder holds the
    // new set, whole, with no note for the next reader to complete.
    const BankSet fresh = UnifontSet(), old = OldSet();
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        TempDir dir;
        WriteSet(dir, old);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            DrawUnifontAsTheWindowDoes(dir.path());
        ASSERT_TRUE(WaitForTheRenames(dir.path(), pid)) << sig << ": the renames were not seen";
        usleep(kRenameDelayMs * 1000); // among the renames
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": status " << status;
        EXPECT_FALSE(files::GroupPending(dir.path())) << sig << ": the note is left";
        EXPECT_EQ(dir.List().size(), kBankTable.size()) << sig << ": files beside the banks";
        for (std::size_t row = 0; row < fresh.size(); ++row)
            EXPECT_TRUE(ReadBytes(dir / kBankTable[row].FileName) == fresh[row])
                << sig << ": " << kBankTable[row].FileName;
    }
}

TEST(OneSet, ARunKilledAtAnyMomentLeavesTheOldSetOrTheNewOne) {
    const BankSet fresh = UnifontSet(), old = OldSet();

    // Killed while drawing (after bank 2 is staged), and at each rename.
    struct Case {
        const char* name;
        int dieAfterBank; // -1: not while drawing
        int dieAtRename;  // -1: not among the renames
        int expected;     // 0: the old set, 1: the new one, once the folder is read
    };
    for (const Case& c :
         {Case{"while drawing", 2, -1, 0}, Case{"at the first rename", -1, 0, 1},
          Case{"at the third rename", -1, 2, 1}, Case{"at the last rename", -1, 4, 1}}) {
        TempDir dir;
        WriteSet(dir, old);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            gDieAt = std::size_t(c.dieAtRename);
            auto done = [&](std::size_t row, const BankRun&) {
                if (int(row) == c.dieAfterBank)
                    raise(SIGKILL);
            };
            DrawUnifont(dir.path(), done, c.dieAtRename >= 0 ? DieAtRename : nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name;
        // view reads one bank of the folder as a reader of the whole set
        // does: the set left half in place is finished first, and the bank
        // shown is of it.
        const BankSet& expected = c.expected ? fresh : old;
        const auto view = testing_helpers::Run(
            {kCli, "view", dir / kBankTable[4].FileName, "--char", "U+9FFF"});
        EXPECT_EQ(view.status, 0) << c.name << ": " << view.err;
        EXPECT_NE(view.out.find(RecordArt(RecordOf(expected, 0x9FFF))), std::string::npos)
            << c.name << ": " << view.out;
        EXPECT_FALSE(files::GroupPending(dir.path())) << c.name;
        // Reading the folder completes a set left half in place.
        const BankSet now = Banks(dir.path());
        EXPECT_EQ(now, c.expected ? fresh : old) << c.name;
        EXPECT_EQ(WholeSetOf(dir.path(), {old, fresh}), c.expected) << c.name;
        EXPECT_FALSE(files::GroupPending(dir.path())) << c.name;
        // The next run finds nothing in its way and leaves no temporary file.
        ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0) << c.name;
        EXPECT_EQ(dir.List().size(), kBankTable.size()) << c.name;
    }
}

// SIGTERM and SIGINT at random moments, half of them while the five are put
// in place: once the folder is read, it holds the old set or the new one,
// whole. GLYPHSMITH_STOP_RUNS sets how many runs (20 unless told).
TEST(OneSet, StopsAtRandomMomentsLeaveTheOldSetOrTheNewOneWhole) {
    const BankSet fresh = UnifontSet(), old = OldSet();
    const char* told = std::getenv("GLYPHSMITH_STOP_RUNS");
    const int runs = told ? std::atoi(told) : 20;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    int stoppedInCommit = 0, oldSets = 0, newSets = 0;
    for (int k = 0; k < runs; ++k) {
        const bool inCommit = k % 2 == 0;
        const int sig = k / 2 % 2 ? SIGINT : SIGTERM;
        TempDir dir;
        WriteSet(dir, old);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            DrawUnifontInto(dir.path(), SlowRename);
        int waitMs;
        if (inCommit) {
            // From the note's appearing to a little past the last rename.
            WaitForTheRenames(dir.path(), pid);
            waitMs = std::uniform_int_distribution<int>(0, 5 * kRenameDelayMs + 10)(random);
        } else {
            waitMs = std::uniform_int_distribution<int>(0, 800)(random);
        }
        usleep(unsigned(waitMs) * 1000);
        stoppedInCommit += inCommit && files::GroupPending(dir.path());
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string what = "run " + std::to_string(k) + " (seed " + std::to_string(seed) +
                                 "), signal " + std::to_string(sig) + " after " +
                                 std::to_string(waitMs) + " ms" +
                                 (inCommit ? " in the commit" : "");
        EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == sig : WEXITSTATUS(status) == 0)
            << what << ": status " << status;
        BankSet now;
        std::string why;
        ASSERT_TRUE(Ok(ReadBankFolder(dir.path(), now), why)) << what << ": " << why;
        const int set = WholeSetOf(dir.path(), {old, fresh});
        EXPECT_GE(set, 0) << what << ": a mixed set";
        oldSets += set == 0;
        newSets += set == 1;
        EXPECT_EQ(dir.List().size(), kBankTable.size()) << what << ": files left beside the banks";
    }
    std::printf("%d runs: %d stopped while the set was put in place; %d old sets, %d new\n", runs,
                stoppedInCommit, oldSets, newSets);
}

// A folder someone else made, with a note of a commit in it: only a note of
// the program's own, naming the banks and what was staged for them, is
// followed; anything else is refused with the reason, and every file stays
// byte for byte.
TEST(OneSet, ANoteThatIsNotTheProgramsOwnIsRefusedAndNothingTouched) {
    TempDir reference;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(reference.path())).status, 0);
    // A set whose commit was stopped at its first rename: its note and the
    // five staged banks, as this program leaves them.
    auto stoppedRun = [&](const std::string& dir) {
        for (const BankSpec& b : kBankTable)
            WriteBytes(dir + "/" + b.FileName, std::vector<std::uint8_t>(kBankSize, 0x55));
        const pid_t pid = fork();
        if (pid == 0) {
            gDieAt = 0;
            DrawUnifontInto(dir, DieAtRename);
        }
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(files::GroupPending(dir));
    };
    auto userFiles = [](const std::string& dir) {
        for (const char* name : {"fixes.bdf", "notes.txt", "report.tsv"})
            WriteBytes(dir + "/" + name, {'m', 'i', 'n', 'e', '\n'});
    };
    auto staged = [](const std::string& dir, const std::string& name) {
        for (const std::string& n : TempDir::ListOf(dir))
            if (files::IsTemporaryFor(n, name))
                return dir + "/" + n;
        return std::string();
    };
    auto put = [](const std::string& path, const std::string& text) {
        WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    const std::string note = files::kGroupNoteName;
    TempDir elsewhere; // a file outside the folder a link in it may name
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a group of the user's files, noted as the program notes its own",
         [&](const std::string& dir) {
             userFiles(dir);
             const pid_t pid = fork();
             if (pid == 0) {
                 files::FileGroup group(dir, {"fixes.bdf", "notes.txt", "report.tsv"});
                 for (const char* name : {"fixes.bdf", "notes.txt", "report.tsv"})
                     group.Stage(name, "theirs\n", 7);
                 gDieAt = 0;
                 group.Commit(DieAtRename);
                 _exit(0);
             }
             waitpid(pid, nullptr, 0);
         },
         "names a file this program does not put in place there"},
        {"a note of an older form naming the fixes",
         [&](const std::string& dir) {
             userFiles(dir);
             put(dir + "/.fixes.bdf.tmp-1-AAAAAA", "theirs\n");
             put(dir + "/" + note, ".fixes.bdf.tmp-1-AAAAAA\tfixes.bdf\nend\n");
         },
         "not a note this program wrote"},
        {"a NUL inside the names",
         [&](const std::string& dir) {
             put(dir + "/.hiddenfile", "theirs\n");
             put(dir + "/" + note, ".hiddenfile\0.tmp-1-AAAAAA\thiddenfile\0\nend\n"s);
         },
         "holds a NUL byte"},
        {"the program's note cut short",
         [&](const std::string& dir) {
             stoppedRun(dir);
             auto bytes = ReadBytes(dir + "/" + note);
             bytes.resize(bytes.size() - 8);
             WriteBytes(dir + "/" + note, bytes);
         },
         "it is not whole"},
        {"the program's note with a size changed",
         [&](const std::string& dir) {
             stoppedRun(dir);
             auto bytes = ReadBytes(dir + "/" + note);
             std::string text(bytes.begin(), bytes.end());
             text.replace(text.find("\t262144\t"), 8, "\t262145\t");
             put(dir + "/" + note, text);
         },
         "its last line does not match what comes before it"},
        {"a staged bank changed after the note was written",
         [&](const std::string& dir) {
             stoppedRun(dir);
             const std::string tmp = staged(dir, kBankTable[3].FileName);
             auto bytes = ReadBytes(tmp);
             bytes[100] ^= 1;
             WriteBytes(tmp, bytes);
         },
         "staged beside the old is not what the note says"},
        {"a staged bank that is a link to the same bytes outside the folder",
         [&](const std::string& dir) {
             stoppedRun(dir);
             const std::string tmp = staged(dir, kBankTable[1].FileName);
             const std::string outside = elsewhere / "bank";
             WriteBytes(outside, ReadBytes(tmp));
             std::filesystem::remove(tmp);
             std::filesystem::create_symlink(outside, tmp);
         },
         "staged beside the old is not what the note says"},
        {"a staged bank gone, its bank not the new one",
         [&](const std::string& dir) {
             stoppedRun(dir);
             std::filesystem::remove(staged(dir, kBankTable[2].FileName));
         },
         "is gone"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make(dir.path());
        ASSERT_TRUE(files::GroupPending(dir.path())) << c.name;
        const auto before = Snapshot(dir.path());
        TempDir out;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", dir.path(), "-o", out / "x.bdf"},
              std::vector<std::string>{"make", "--font", kUnifont, "--height", "16",
                                       "--no-fallback", "-o", dir.path()}}) {
            const auto r = Cli(args);
            EXPECT_NE(r.status, 0) << c.name << ": " << args[0];
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
            EXPECT_EQ(Snapshot(dir.path()), before) << c.name << ": " << args[0];
        }
        EXPECT_TRUE(out.List().empty()) << c.name;
    }
    // The program's own note, whole, is followed: the set is the new one.
    TempDir dir;
    stoppedRun(dir.path());
    EXPECT_EQ(Banks(dir.path()), Banks(reference.path()));
    EXPECT_EQ(dir.List().size(), kBankTable.size());
}

TEST(OneSet, TwoRunsIntoOneFolderEndAsOneWholeSet) {
    TempDir a, b;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(a.path())).status, 0);
    ASSERT_EQ(testing_helpers::Run(MakeDejaVu(b.path())).status, 0);
    const std::vector<BankSet> sets{Banks(a.path()), Banks(b.path())};
    for (int round = 0; round < 3; ++round) {
        TempDir dir;
        const int one = Spawn(MakeUnifont(dir.path()));
        const int two = Spawn(MakeDejaVu(dir.path()));
        const int s1 = Wait(one), s2 = Wait(two);
        // The second waits for the first (or, past the wait, is refused).
        EXPECT_TRUE((s1 == 0 || s1 == 2) && (s2 == 0 || s2 == 2) && (s1 == 0 || s2 == 0))
            << s1 << " " << s2;
        EXPECT_GE(WholeSetOf(dir.path(), sets), 0) << "round " << round;
        EXPECT_EQ(dir.List().size(), kBankTable.size());
    }
}

TEST(OneSet, ARunIsRefusedWhileAnotherHoldsTheFolderAndNamesIt) {
    // Held by a writer, then by a reader: the refusal names which, and the
    // process (this test's).
    const std::string process = "(process " + std::to_string(getpid()) + ", core_tests; waited 10 s)";
    for (bool shared : {false, true}) {
        TempDir dir;
        files::FolderLock held;
        ASSERT_TRUE(held.Take(dir.path(), 0, BankFileNames(), shared));
        const auto r = testing_helpers::Run(MakeUnifont(dir.path()));
        EXPECT_EQ(r.status, 2) << r.err;
        const std::string who =
            shared ? "a reader holds this folder " : "another run or save is writing into this folder ";
        EXPECT_NE(r.err.find(who + process), std::string::npos) << r.err;
        EXPECT_TRUE(dir.List().empty());
    }
}

TEST(OneSet, SavesAndRunsTakeTurnsAndEverySavedFixLands) {
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    // Two processes save fifty fixes each at once: every fix reported saved
    // is in the fixes file and in its bank.
    const pid_t children[2] = {fork(), -1};
    ASSERT_GE(children[0], 0);
    auto saveFifty = [&](int k) {
        int failed = 0;
        for (int i = 0; i < 50; ++i)
            failed += !SaveFix(dir.path(), std::uint16_t(0x4E00 + k * 100 + i), BoxRecord(k + 1));
        _exit(failed);
    };
    if (children[0] == 0)
        saveFifty(0);
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0)
        saveFifty(1);
    for (pid_t pid : {children[0], second}) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves failed: " << status;
    }
    FixSet fixes;
    std::string error;
    ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << error;
    EXPECT_EQ(fixes.size(), 100u);
    const BankSet banks = Banks(dir.path());
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 50; ++i) {
            const std::uint16_t cu = std::uint16_t(0x4E00 + k * 100 + i);
            EXPECT_EQ(RecordArt(RecordOf(banks, cu)), RecordArt(BoxRecord(k + 1).data())) << cu;
        }

    // A fix saved while a run draws into the folder is in its banks at the end.
    const int run = Spawn({kCli, "make", "--font", kIpaGothic, "--height", "15", "-o", dir.path()});
    usleep(150 * 1000);
    ASSERT_TRUE(SaveFix(dir.path(), 0x6C38, BoxRecord(3)));
    EXPECT_EQ(Wait(run), 0);
    EXPECT_EQ(RecordArt(RecordOf(Banks(dir.path()), 0x6C38)), RecordArt(BoxRecord(3).data()));
    ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << error;
    EXPECT_EQ(fixes.size(), 101u);
}

TEST(Fixes, AFileThatIsNotWholeIsRefusedWithItsLineAndNeverWrittenOver) {
    const std::string ok = Glyph("65");
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    std::string cut = FixesText(ok + Glyph("66") + Glyph("67") + Glyph("68"), 20);
    std::string crOnly = FixesText(ok, 1);
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    std::string mixed = FixesText(ok, 1);
    mixed.replace(mixed.find('\n'), 1, "\r\n");
    // Past the most a full set of fixes takes, however it is padded.
    std::string padded = FixesText(ok, 1);
    const std::string comment = "COMMENT " + std::string(71, 'x') + "\n";
    std::string comments;
    while (comments.size() + padded.size() <= kMaxFixesBytes)
        comments += comment;
    padded.insert(padded.find('\n') + 1, comments);
    const std::vector<Case> cases = {
        {"cut between glyphs", cut.substr(0, cut.find("ENDFONT")), "the file ends before ENDFONT"},
        {"fewer glyphs than CHARS", cut, "line 93: CHARS says 20 glyphs, the file has 4"},
        {"CR-only line endings", crOnly, "line 1: a carriage return inside a line"},
        {"mixed line endings", mixed,
         "line 2: a line ended by LF alone among lines ended by CR LF"},
        {"garbage after STARTFONT", "STARTFONT 2.1\n" + std::string(2000, '%') + "\n",
         "line 2: expected a BDF keyword"},
        {"hex ENCODING", FixesText(Glyph("0x41"), 1), "line 10: ENCODING takes a decimal number"},
        {"ENCODING with junk", FixesText(Glyph("65junk"), 1), "line 10: ENCODING takes a decimal"},
        {"BBX read by its prefix", FixesText(Glyph("65", "16 16 0 05"), 1),
         "line 11: a glyph beyond the 16x16 cell (BBX 16 16 0 05)"},
        {"BBX with junk", FixesText(Glyph("65", "16 16 0 0x"), 1),
         "line 11: BBX takes four numbers"},
        {"a box below the cell", FixesText(Glyph("65", "16 16 0 -1"), 1),
         "line 11: a glyph beyond the 16x16 cell"},
        {"seventeen rows", FixesText(Glyph("65", "16 16 0 0", 17), 1),
         "line 29: expected ENDCHAR after 16 rows"},
        {"a row too wide", FixesText(Glyph("65", "16 16 0 0", 16, "80010"), 1),
         "line 13: expected a row of 4 hex digits"},
        {"ink past the width", FixesText(Glyph("65", "12 16 0 0", 16, "FFFF"), 1),
         "line 13: ink past the glyph's width of 12"},
        {"no ENCODING", FixesText("STARTCHAR g\nBBX 16 16 0 0\nBITMAP\nENDCHAR\n", 1),
         "line 11: a glyph without ENCODING"},
        {"past the banks", FixesText(Glyph("40960"), 1), "line 10: a glyph outside U+0000..U+9FFF"},
        {"fixed twice", FixesText(ok + Glyph("65"), 2),
         "line 50: U+0041 is fixed twice (the first at line 9)"},
        {"ENCODING outside a glyph", "STARTFONT 2.1\nENCODING 65\n", "line 2: ENCODING outside"},
        {"larger than a full set", padded,
         ": too large (" + std::to_string(padded.size()) + " bytes; at most 16777216)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
        const BankSet before = Banks(dir.path());
        WriteBytes(FixesPath(dir.path()), Bytes(c.text));
        FixSet fixes;
        std::string error;
        EXPECT_FALSE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(fixes.empty()) << c.name;
        // A save does not write over it; a run writes nothing and says why.
        const auto saved = SaveFix(dir.path(), 'A', BoxRecord(1));
        EXPECT_FALSE(saved) << c.name;
        EXPECT_NE(saved.Reason.find("the fix is not saved over it"), std::string::npos)
            << saved.Reason;
        const auto r = testing_helpers::Run(MakeDejaVu(dir.path()));
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(ReadBytes(FixesPath(dir.path())), Bytes(c.text)) << c.name;
        EXPECT_EQ(Banks(dir.path()), before) << c.name;
    }
    // Kept aside on request, the next save starts a new file.
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    WriteBytes(FixesPath(dir.path()), Bytes(cut));
    std::string aside;
    ASSERT_TRUE(SetFixesAside(dir.path(), aside));
    EXPECT_EQ(ReadBytes(aside), Bytes(cut));
    EXPECT_TRUE(SaveFix(dir.path(), 'A', BoxRecord(1)));
    // Kept aside again the same day: a copy of its own beside the first,
    // which may hold the only copy of a user's fixes.
    WriteBytes(FixesPath(dir.path()), Bytes(crOnly));
    std::string second;
    ASSERT_TRUE(SetFixesAside(dir.path(), second));
    EXPECT_EQ(second, aside + "-2");
    EXPECT_EQ(ReadBytes(aside), Bytes(cut));
    EXPECT_EQ(ReadBytes(second), Bytes(crOnly));
}

TEST(Fixes, AFullSetOfFixesIsReadWhateverLineEndsItHas) {
    FixSet all;
    for (std::uint32_t cu = 0; cu < kBankTable.size() * kGlyphsPerBank; ++cu)
        all[std::uint16_t(cu)] = BoxRecord(int(cu % 7));
    TempDir dir;
    ASSERT_TRUE(WriteFixes(FixesPath(dir.path()), all));
    const auto lf = ReadBytes(FixesPath(dir.path()));
    std::vector<std::uint8_t> crlf;
    for (std::uint8_t b : lf) {
        if (b == '\n')
            crlf.push_back('\r');
        crlf.push_back(b);
    }
    for (const auto& bytes : {lf, crlf}) {
        WriteBytes(FixesPath(dir.path()), bytes);
        FixSet back;
        std::string error;
        ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), back), error))
            << bytes.size() << ": " << error;
        EXPECT_EQ(back, all);
    }
}

TEST(Fixes, ASaveChangesOnlyTheGlyphItSavesHoweverTheFileIsWritten) {
    // Files a user or another editor wrote, read as every read reads them:
    // a fix added, then removed again, gives back the file byte for byte
    // (CHARS counted anew wherever it stands), and a changed one leaves the
    // others as they were.
    struct Case {
        const char* name;
        std::string (*text)(int chars); // the file, CHARS saying chars
        int glyphs;
    };
    const std::vector<Case> cases = {
        {"a property named CHARS",
         [](int n) {
             return "STARTFONT 2.1\nFONT f\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
                    "STARTPROPERTIES 2\nCHARS 7\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\n"
                    "CHARS " + std::to_string(n) + "\n" + Glyph("66") + "ENDFONT\n";
         },
         1},
        {"CHARS twice",
         [](int n) {
             return "STARTFONT 2.1\nCHARS " + std::to_string(n) + "\nCOMMENT again\nCHARS " +
                    std::to_string(n) + "\n" + Glyph("66") + "ENDFONT\n";
         },
         1},
        {"keywords inside a glyph, in any order",
         [](int n) {
             return "STARTFONT 2.1\nCHARS " + std::to_string(n) + "\n" + Glyph("0") +
                    "STARTCHAR B\nBBX 16 16 0 0\nENCODING_NOTE 0\nSWIDTH 1000 0\nENCODING 66\n"
                    "DWIDTH 16 0\nBITMAP\n" + [] {
                        std::string rows;
                        for (int i = 0; i < 16; ++i)
                            rows += "C003\n";
                        return rows;
                    }() + "ENDCHAR\nENDFONT\n";
         },
         2},
        {"CR LF line ends, no line end at the end",
         [](int n) {
             std::string crlf;
             for (char c : "STARTFONT 2.1\nCOMMENT mine\nCHARS " + std::to_string(n) + "\n" +
                               Glyph("66") + "ENDFONT")
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         },
         1},
    };
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    auto text = [&] {
        const auto bytes = ReadBytes(FixesPath(dir.path()));
        return std::string(bytes.begin(), bytes.end());
    };
    for (const Case& c : cases) {
        const std::string file = c.text(c.glyphs);
        FixSet before;
        std::string error;
        WriteBytes(FixesPath(dir.path()), Bytes(file));
        ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), before), error)) << c.name << ": " << error;
        ASSERT_TRUE(before.count('B')) << c.name;

        ASSERT_TRUE(SaveFix(dir.path(), 0x4E00, BoxRecord(2))) << c.name;
        FixSet after;
        ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), after), error)) << c.name << ": " << error;
        FixSet expected = before;
        expected[0x4E00] = BoxRecord(2);
        EXPECT_EQ(after, expected) << c.name << ":\n" << text();
        ASSERT_TRUE(RemoveFix(dir.path(), 0x4E00)) << c.name;
        EXPECT_EQ(text(), file) << c.name;

        ASSERT_TRUE(SaveFix(dir.path(), 'B', BoxRecord(3))) << c.name;
        ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), after), error)) << c.name << ": " << error;
        expected = before;
        expected['B'] = BoxRecord(3);
        EXPECT_EQ(after, expected) << c.name << ":\n" << text();
        EXPECT_EQ(RecordArt(RecordOf(Banks(dir.path()), 'B')), RecordArt(BoxRecord(3).data()))
            << c.name;
    }
}

TEST(Fixes, ASaveThatWouldPassTheReadLimitIsRefusedAndNothingWritten) {
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    std::string file = FixesText(Glyph("66"), 1);
    const std::string comment = "COMMENT " + std::string(71, 'x') + "\n";
    std::string comments;
    while (comments.size() + comment.size() + file.size() + 100 <= kMaxFixesBytes)
        comments += comment;
    file.insert(file.find('\n') + 1, comments);
    WriteBytes(FixesPath(dir.path()), Bytes(file));
    FixSet fixes;
    std::string error;
    ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << error;
    const BankSet banks = Banks(dir.path());
    const auto saved = SaveFix(dir.path(), 'A', BoxRecord(1));
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.Reason.find("past the 16 MiB it may hold"), std::string::npos) << saved.Reason;
    EXPECT_EQ(ReadBytes(FixesPath(dir.path())), Bytes(file));
    EXPECT_EQ(Banks(dir.path()), banks);
    // Changing a glyph in place keeps the size, and is saved.
    EXPECT_TRUE(SaveFix(dir.path(), 'B', BoxRecord(1)));
}

TEST(Fixes, SavesAndRemovalsKeepTheGlyphsOrderAndTheCommentsAmongThem) {
    // A hand-kept file: C before B, a comment over each. A new fix goes at
    // the end; a changed one is rewritten where it stood, under its comment;
    // a removed one goes, and every other line stays as it was.
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    const std::string c = "COMMENT C: the bar is one dot lower\n" + Glyph("67");
    const std::string b = "COMMENT B: as the designer drew it\n" + Glyph("66", "16 16 0 0", 16, "C003");
    // Its header has CHARSET_ lines, which begin as the CHARS line does.
    WriteBytes(FixesPath(dir.path()),
               Bytes("STARTFONT 2.1\nFONT fixes\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\n"
                     "STARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                     "ENDPROPERTIES\nCHARS 2\n" +
                     c + b + "ENDFONT\n"));
    auto text = [&] {
        const auto bytes = ReadBytes(FixesPath(dir.path()));
        return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_TRUE(SaveFix(dir.path(), 'A', BoxRecord(1)));
    std::string now = text();
    EXPECT_NE(now.find("CHARS 3\n" + c + b + "STARTCHAR"), std::string::npos) << now;
    EXPECT_LT(now.find(b), now.find("ENCODING 65")) << now;
    // C changed: in its place, under its comment, and no longer as it was.
    ASSERT_TRUE(SaveFix(dir.path(), 'C', BoxRecord(2)));
    now = text();
    EXPECT_EQ(now.find(Glyph("67")), std::string::npos) << now;
    EXPECT_LT(now.find("COMMENT C:"), now.find("ENCODING 67")) << now;
    EXPECT_LT(now.find("ENCODING 67"), now.find(b)) << now;
    // B removed: its block goes, the comments stay.
    ASSERT_TRUE(RemoveFix(dir.path(), 'B'));
    now = text();
    EXPECT_EQ(now.find("ENCODING 66"), std::string::npos) << now;
    EXPECT_NE(now.find("COMMENT B: as the designer drew it\n"), std::string::npos) << now;
    EXPECT_NE(now.find("CHARS 2\n"), std::string::npos) << now;
    FixSet fixes;
    std::string error;
    ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << error;
    EXPECT_EQ(fixes.size(), 2u);
    EXPECT_TRUE(fixes.count('A') && fixes.count('C') && fixes.at('C') == BoxRecord(2));
}

TEST(Fixes, TheReportStaysTrueAndARemovedFixGivesBackTheDrawnGlyph) {
    // A fix saved and removed from the browser: the report beside the banks
    // names the banks as they are after each (so every cell keeps its
    // facts), marks the cell fixed by hand while it is, and the removal puts
    // the glyph the run drew back, banks and report byte for byte as before.
    TempDir dir;
    const std::string report = dir / kReportFileName;
    auto make = MakeDejaVu(dir.path());
    make.insert(make.end(), {"--report", report});
    ASSERT_EQ(testing_helpers::Run(make).status, 0);
    const BankSet banks = Banks(dir.path());
    const auto text = ReadBytes(report);
    auto facts = [&](RunRecord& rec) {
        const BankSet now = Banks(dir.path());
        std::string error;
        EXPECT_TRUE(Ok(ReadReport(report, rec, &now), error)) << error;
    };
    GlyphRecord drawn{};
    std::copy_n(RecordOf(banks, 'A'), kGlyphBytes, drawn.begin());
    std::string note;
    ASSERT_TRUE(SaveFix(dir.path(), 'A', BoxRecord(1), nullptr, nullptr, &note));
    ASSERT_TRUE(SaveFix(dir.path(), 'A', BoxRecord(2), nullptr, nullptr, &note)); // a second fix
    EXPECT_EQ(note, "");
    RunRecord rec;
    facts(rec);
    EXPECT_TRUE(rec.fixed['A']);
    EXPECT_EQ(rec.ink['A'], RecordInk(BoxRecord(2).data()));
    ASSERT_TRUE(rec.drawnUnderFix.count('A'));
    EXPECT_EQ(RecordArt(rec.drawnUnderFix.at('A').data()), RecordArt(drawn.data()));

    // A run puts the fix over the glyph it draws and keeps that glyph too:
    // the report it writes is the one the saves left.
    const auto saved = ReadBytes(report);
    ASSERT_EQ(testing_helpers::Run(make).status, 0);
    EXPECT_EQ(ReadBytes(report), saved);
    facts(rec);
    EXPECT_TRUE(rec.fixed['A']);
    ASSERT_TRUE(rec.drawnUnderFix.count('A'));
    EXPECT_EQ(RecordArt(rec.drawnUnderFix.at('A').data()), RecordArt(drawn.data()));

    bool restored = false;
    ASSERT_TRUE(RemoveFix(dir.path(), 'A', &restored, &note));
    EXPECT_TRUE(restored);
    EXPECT_EQ(note, "");
    EXPECT_EQ(Banks(dir.path()), banks);
    EXPECT_EQ(ReadBytes(report), text);

    // A report of other banks is left as it is, and the removal then leaves
    // the bank as it is until the next run.
    ASSERT_TRUE(SaveFix(dir.path(), 'B', BoxRecord(3)));
    WriteBytes(report, text);
    ASSERT_TRUE(RemoveFix(dir.path(), 'B', &restored, &note));
    EXPECT_FALSE(restored);
    EXPECT_EQ(ReadBytes(report), text);
    EXPECT_EQ(RecordArt(RecordOf(Banks(dir.path()), 'B')), RecordArt(BoxRecord(3).data()));
}

TEST(Fixes, WholeFilesAreReadAsTheyStand) {
    // CR LF throughout, and a glyph whose box is smaller than the cell: it
    // stands on the cell's bottom edge, raised by its y, moved right by its x.
    std::string text = FixesText(Glyph("66", "4 3 2 5", 3, "F0"), 1);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempDir dir;
    WriteBytes(FixesPath(dir.path()), Bytes(crlf));
    FixSet fixes;
    std::string error;
    ASSERT_TRUE(Ok(ReadFixes(FixesPath(dir.path()), fixes), error)) << error;
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(
        RecordArt(fixes.at('B').data()),
        Art({
            // clang-format off
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "..####..........",
            "..####..........",
            "..####..........",
            "................",
            "................",
            "................",
            "................",
            "................",
            // clang-format on
        }));
}

TEST(KeptFiles, NoOutputNamesAFileTheUserKeeps) {
    TempDir dir, config;
    ASSERT_EQ(testing_helpers::Run(MakeUnifont(dir.path())).status, 0);
    WriteBytes(FixesPath(dir.path()), Bytes(FixesText(Glyph("65"), 1)));
    const std::string settings = config / "glyphsmith/settings.conf";
    std::filesystem::create_directories(config / "glyphsmith");
    WriteBytes(settings, Bytes("font=Unifont\n"));
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config.path()};
    const std::string bank = dir / kBankTable[0].FileName;
    struct Case {
        std::vector<std::string> args;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {{"make", "--font", kUnifont, "--height", "16", "--no-fallback", "-o", dir.path(),
          "--report", dir / "fixes.bdf"},
         dir / "fixes.bdf"},
        {{"export", dir.path(), "-o", dir / "fixes.bdf"}, dir / "fixes.bdf"},
        {{"export", dir.path(), "-o", dir / "./fixes.bdf"}, dir / "fixes.bdf"},
        {{"view", bank, "-o", dir / "fixes.bdf"}, dir / "fixes.bdf"},
        {{"view", bank, "-o", settings}, settings},
        {{"make", "--font", kUnifont, "--height", "16", "--no-fallback", "-o", dir.path(),
          "--report", dir / files::kGroupNoteName},
         dir / files::kGroupNoteName},
        {{"export", dir.path(), "-o", dir / files::kGroupNoteName},
         dir / files::kGroupNoteName},
        {{"make", "--font", kUnifont, "--height", "16", "--no-fallback", "-o", dir.path(),
          "--report", settings},
         settings},
    };
    // The note of a set being put in place is kept too, though it is there
    // only while a run is stopped half way: nothing is written in its place.
    auto bytesOf = [](const std::string& path) {
        return Exists(path) ? ReadBytes(path) : std::vector<std::uint8_t>{'n', 'o', 'n', 'e'};
    };
    for (const Case& c : cases) {
        const auto before = bytesOf(c.kept);
        const auto r = Cli(c.args, env);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.kept << "\n" << r.err;
        EXPECT_NE(r.err.find("choose another file"), std::string::npos) << r.err;
        EXPECT_EQ(bytesOf(c.kept), before) << c.kept;
    }
}

TEST(KeptFiles, ARewrittenBankKeepsOnlyReadAndWriteBits) {
    TempDir dir;
    const std::string bank = dir / kBankTable[0].FileName;
    WriteBytes(bank, std::vector<std::uint8_t>(kBankSize, 1));
    ASSERT_EQ(chmod(bank.c_str(), 06777), 0);
    const mode_t was = umask(022);
    umask(was);
    const auto r = testing_helpers::Run(MakeUnifont(dir.path()), "", {}, [] { umask(022); });
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(bank.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat((dir / kBankTable[1].FileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new bank follows the umask";
}

TEST(OneSet, AReaderWaitsWhileARunHoldsTheFolder) {
    // While a run holds the folder (its banks being put in place), a reader
    // does not read them: export waits for the folder, then reads the set.
    TempDir dir, out;
    ASSERT_EQ(Cli({"make", "--font", kUnifont, "--height", "16", "--no-fallback", "-o",
                   dir.path()})
                  .status,
              0);
    files::FolderLock lock;
    ASSERT_TRUE(LockBankFolder(dir.path(), lock));
    const int pid = Spawn({kCli, "export", dir.path(), "-o", out / "x.bdf"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "export read the folder while a run held it";
    EXPECT_FALSE(Exists(out / "x.bdf"));
    lock.Release();
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_TRUE(Exists(out / "x.bdf"));
}

TEST(OneSet, AStagedFileOfAnyProcessIdIsTheProgramsOwn) {
    // Process ids go to 4,194,304: a file staged by any process is known as
    // the program's own, so its leftovers are removed and its set completed.
    const std::string bank = kBankTable[2].FileName;
    for (const char* pid : {"7", "12345", "123456", "4194303"})
        EXPECT_TRUE(files::IsTemporaryFor("." + bank + ".tmp-" + pid + "-AbC123", bank)) << pid;
    for (const std::string name : {"." + bank + ".tmp--AbC123", "." + bank + ".tmp-12a-AbC123",
                                   "." + bank + ".tmp-12345678901-AbC123",
                                   "." + bank + ".tmp-123-AbC12", bank + ".tmp-123-AbC123"})
        EXPECT_FALSE(files::IsTemporaryFor(name, bank)) << name;
}
