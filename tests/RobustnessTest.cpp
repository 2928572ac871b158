// Faults a user's machine can throw at a run: failing system calls, limits,
// permissions, signals, and fonts that are broken or strange. Every bank is
// old or new and whole, no temporary file stays, and the failure is named.
#include "Helpers.h"

#include "bank/Bank.h"
#include "files/FileIO.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace testing_helpers;

namespace {


std::vector<std::uint8_t> OldBank(int i) {
    return std::vector<std::uint8_t>(kBankSize, std::uint8_t(0x10 + i));
}

// A folder holding five old banks of known bytes.
struct OldBanks {
    TempDir dir;
    OldBanks() {
        for (int i = 0; i < 5; ++i)
            WriteBytes(dir / kBankTable[i].FileName, OldBank(i));
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> t;
        for (const auto& n : dir.List())
            if (n.find(".tmp-") != std::string::npos)
                t.push_back(n);
        return t;
    }
    // Every bank is its old bytes or a whole new bank; returns how many are new.
    int CheckWhole() const {
        int fresh = 0;
        for (int i = 0; i < 5; ++i) {
            const auto bytes = ReadBytes(dir / kBankTable[i].FileName);
            EXPECT_EQ(bytes.size(), kBankSize) << kBankTable[i].FileName;
            if (bytes != OldBank(i))
                ++fresh;
        }
        return fresh;
    }
};

std::vector<std::string> MakeArgs(const std::string& dir) {
    return {kCli, "make", "--font", "Unifont", "--height", "16", "-j", "1", "-o", dir};
}

bool HaveStrace() {
    return Run({"/usr/bin/strace", "-o", "/dev/null", "/bin/true"}).status == 0;
}

// The batch command's make into dir, run under strace tracing the calls
// trace with the fault inject.
std::vector<std::string> MakeUnderStrace(const std::string& dir, const std::string& trace,
                                         const std::string& inject) {
    std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                     "trace=" + trace,  "-e", "inject=" + inject};
    for (const auto& a : MakeArgs(dir))
        argv.push_back(a);
    return argv;
}

void LimitFileSize() {
    rlimit r{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &r);
}
void LimitFileSizeIgnoringSignal() {
    signal(SIGXFSZ, SIG_IGN);
    LimitFileSize();
}
void LimitFileSizeDefaultSignal() {
    signal(SIGXFSZ, SIG_DFL);
    LimitFileSize();
}
void BecomeNobody() {
    if (setgid(65534) != 0 || setuid(65534) != 0)
        _exit(125);
}

} // namespace

TEST(Faults, AFailedBankIsNamedAndTheOldSetKeptWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> wrap; // command run in front of the batch command
        void (*inChild)();
        std::vector<int> failing; // table rows named with the reason; the others are
                                  // named as not written with them
        const char* reason;
        bool needsStrace;
    };
    const std::vector<Case> cases = {
        // Each bank is synced as it is staged: the third sync is bank 2's.
        {"fsync fails",
         {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
          "inject=fsync:error=EIO:when=3"},
         nullptr,
         {2},
         "Input/output error",
         true},
        // The first rename puts the note of the renames in place, the second
        // bank 0: nothing is in place yet when it fails.
        {"rename fails",
         {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e",
          "inject=rename:error=EXDEV:when=2"},
         nullptr,
         {0},
         "Invalid cross-device link",
         true},
        // With one thread the third write is bank 1's data (the first two
        // are the first lines printed).
        {"write fails",
         {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
          "inject=write:error=EIO:when=3"},
         nullptr,
         {1},
         "Input/output error",
         true},
        // The kernel writes up to the limit, then refuses: a write that fails part-way.
        {"file size limit, SIGXFSZ ignored",
         {},
         LimitFileSizeIgnoringSignal,
         {0},
         "File too large",
         false},
        {"file size limit, SIGXFSZ default",
         {},
         LimitFileSizeDefaultSignal,
         {0},
         "File too large",
         false},
        {"folder not writable by the user",
         {},
         BecomeNobody,
         {0, 1, 2, 3, 4},
         "Permission denied",
         false},
    };
    const bool strace = HaveStrace();
    for (const Case& c : cases) {
        if (c.needsStrace && !strace) {
            ADD_FAILURE() << c.name << ": strace cannot run here";
            continue;
        }
        if (c.inChild == BecomeNobody && getuid() != 0) {
            std::printf("[  SKIPPED ] %s: needs root to run as another user\n", c.name);
            continue;
        }
        OldBanks old;
        chmod(old.dir.path().c_str(), 0755); // others may read, only its owner write
        std::vector<std::string> argv = c.wrap;
        for (const auto& a : MakeArgs(old.dir.path()))
            argv.push_back(a);
        TempDir binDir; // another user may not reach the build folder: run a copy
        if (c.inChild == BecomeNobody) {
            chmod(binDir.path().c_str(), 0755);
            std::filesystem::copy_file(kCli, binDir / "glyphsmith-cli");
            argv[c.wrap.size()] = binDir / "glyphsmith-cli";
        }
        const ProcessResult r = testing_helpers::Run(argv, "", {}, c.inChild);
        {
            EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
            for (int row = 0; row < 5; ++row) {
                const bool fails =
                    std::find(c.failing.begin(), c.failing.end(), row) != c.failing.end();
                const std::string line = std::string(kBankTable[row].FileName) +
                                         ": not written: " +
                                         (fails ? c.reason : "not written with the others");
                EXPECT_NE(r.err.find(line), std::string::npos)
                    << c.name << " row " << row << "\n"
                    << r.err;
                EXPECT_EQ(ReadBytes(old.dir / kBankTable[row].FileName), OldBank(row))
                    << c.name << " row " << row;
            }
        }
        EXPECT_TRUE(old.Temporaries().empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(old.dir / files::kGroupNoteName)) << c.name;
    }
}

// A rename failing at each bank in turn: at the first, the old set stays
// whole and no note is left; after some banks are in place, the run says
// which are new and which old, and the next read finishes the set; a read
// that finds a staged bank gone refuses the folder and keeps the note.
TEST(Faults, ARenameFailingAtAnyBankIsToldAndTheNextReadFinishesTheSet) {
    if (!HaveStrace())
        GTEST_FAIL() << "strace cannot run here";
    TempDir reference;
    ASSERT_EQ(testing_helpers::Run(MakeArgs(reference.path())).status, 0);
    // The first rename puts the note in place, the next ones banks 0 to 4;
    // a bank's fails as on a folder remounted read-only. The third bank's
    // is tried twice: once with a staged bank removed before the read.
    struct Case {
        int failing;
        bool stagedGone;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{2, true},
                         Case{3, false}, Case{4, false}}) {
        const std::string name = "bank " + std::to_string(c.failing) + (c.stagedGone ? ", staged bank gone" : "");
        OldBanks old;
        const ProcessResult r = testing_helpers::Run(MakeUnderStrace(
            old.dir.path(), "rename", "rename:error=EROFS:when=" + std::to_string(c.failing + 2)));
        if (c.failing == 0) {
            // Nothing in place: the old set, whole, and nothing left behind.
            EXPECT_EQ(r.status, 1) << name << r.err;
            EXPECT_NE(r.err.find("no bank written: the five are replaced together, and the old "
                                 "set is left as it was"),
                      std::string::npos)
                << r.err;
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(ReadBytes(old.dir / kBankTable[row].FileName), OldBank(row)) << row;
            EXPECT_FALSE(files::GroupPending(old.dir.path())) << name;
            EXPECT_TRUE(old.Temporaries().empty()) << name;
            continue;
        }
        EXPECT_EQ(r.status, 1) << name << r.err;
        EXPECT_NE(r.err.find("error: the set is not whole: " + std::to_string(c.failing) +
                             " of the banks are new and " + std::to_string(5 - c.failing) +
                             " old; the next run, save or read into " + old.dir.path() +
                             " puts the new ones in place"),
                  std::string::npos)
            << name << r.err;
        EXPECT_EQ(r.err.find("no bank written"), std::string::npos) << name << r.err;
        for (int row = 0; row < 5; ++row) {
            const std::string said =
                std::string(kBankTable[row].FileName) + ": " +
                (row < c.failing    ? "new, in place"
                 : row == c.failing ? "Read-only file system; the old one stays until"
                                    : "old until the next run, save or read");
            EXPECT_NE(r.err.find(said), std::string::npos) << name << ": " << said << "\n" << r.err;
            EXPECT_EQ(ReadBytes(old.dir / kBankTable[row].FileName),
                      row < c.failing ? ReadBytes(reference / kBankTable[row].FileName)
                                      : OldBank(row))
                << name << " row " << row;
        }
        ASSERT_TRUE(files::GroupPending(old.dir.path())) << name;
        TempDir out;
        if (c.stagedGone) {
            for (const std::string& file : old.Temporaries())
                if (files::IsTemporaryFor(file, kBankTable[3].FileName))
                    std::filesystem::remove(old.dir / file);
            const auto before = old.dir.List();
            const ProcessResult read = Cli({"export", old.dir.path(), "-o", out / "x.bdf"});
            EXPECT_EQ(read.status, 2) << read.err;
            EXPECT_NE(read.err.find("the set cannot be completed; the new " +
                                    std::string(kBankTable[3].FileName) + " is gone; new: " +
                                    kBankTable[0].FileName + " and " + kBankTable[1].FileName),
                      std::string::npos)
                << read.err;
            EXPECT_EQ(old.dir.List(), before);
            EXPECT_TRUE(out.List().empty());
            continue;
        }
        const ProcessResult read = Cli({"export", old.dir.path(), "-o", out / "x.bdf"});
        EXPECT_EQ(read.status, 0) << name << read.err;
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(ReadBytes(old.dir / kBankTable[row].FileName),
                      ReadBytes(reference / kBankTable[row].FileName))
                << name << " row " << row;
        EXPECT_EQ(old.dir.List().size(), 5u) << name;
    }
}

TEST(Faults, SignalsLeaveBanksOldOrNewAndNoTemporaryFile) {
    if (!HaveStrace())
        GTEST_FAIL() << "strace cannot run here";
    for (int sig : {SIGINT, SIGTERM, SIGKILL}) {
        OldBanks old;
        // Each fsync is held for 0.3 s, so the run is caught with a temporary
        // file open; the signal goes to the batch command itself.
        const int tracer =
            Spawn(MakeUnderStrace(old.dir.path(), "fsync", "fsync:delay_enter=300000"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (old.Temporaries().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(old.Temporaries().empty()) << "no temporary file seen";
        int child = 0;
        std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" +
                               std::to_string(tracer) + "/children");
        children >> child;
        ASSERT_GT(child, 0);
        kill(child, sig);
        const int status = Wait(tracer);
        EXPECT_EQ(status, 128 + sig) << "signal " << sig;
        const int fresh = old.CheckWhole();
        EXPECT_LT(fresh, 5) << "the run was stopped before its end";
        if (sig == SIGKILL) {
            // Nothing can clean up after SIGKILL; the next run removes what the
            // dead run left and never takes it for a bank.
            EXPECT_FALSE(old.Temporaries().empty());
            const auto again = testing_helpers::Run(MakeArgs(old.dir.path()));
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(old.CheckWhole(), 5);
        }
        EXPECT_TRUE(old.Temporaries().empty()) << "signal " << sig;
        EXPECT_EQ(old.dir.List().size(), 5u) << "signal " << sig;
    }
}

namespace {

// The child's output a pipe nobody reads.
void OutputToClosedPipe() {
    int p[2];
    if (pipe(p) == 0) {
        close(p[0]);
        dup2(p[1], 1);
        close(p[1]);
    }
}

} // namespace

TEST(Faults, AClosedOutputPipeStopsTheRunAndLeavesTheOldSet) {
    // make | head -c1: the first bank's line is written once the bank is
    // staged, into a pipe already closed. The run stops as at a stop
    // signal: no temporary file left, the old set whole.
    OldBanks old;
    const ProcessResult r = testing_helpers::Run(MakeArgs(old.dir.path()), "", {}, OutputToClosedPipe);
    EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
    EXPECT_TRUE(old.Temporaries().empty());
    EXPECT_EQ(old.CheckWhole(), 0);
    EXPECT_EQ(old.dir.List().size(), 5u);
}

namespace {

// A bitmap-only font in BDF, 8x16 cells, ascent 14, descent 2, mapping 'A'
// and U+3042 (16 wide); registry chooses whether its map is Unicode.
void WriteBits(const std::string& path, const char* registry) {
    BdfFont f;
    f.Registry = registry;
    std::vector<std::string> a;
    for (unsigned row : {0x00, 0x00, 0x18, 0x24, 0x42, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42,
                         0x00, 0x00, 0xFF, 0x00}) {
        std::string r;
        for (int x = 7; x >= 0; --x)
            r += (row >> x) & 1 ? '#' : '.';
        a.push_back(r);
    }
    std::vector<std::string> box(16, "#..............#");
    box.front() = box.back() = "################";
    f.Glyphs = {{'A', a}, {0x3042, box}};
    WriteBdf(path, f);
}

// A copy of a TrueType font with its head table's unitsPerEm replaced.
std::vector<std::uint8_t> WithUnitsPerEm(std::vector<std::uint8_t> font, std::uint16_t upem) {
    const int tables = font[4] << 8 | font[5];
    for (int i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + 16 * std::size_t(i);
        if (std::string(font.begin() + rec, font.begin() + rec + 4) != "head")
            continue;
        const std::size_t off = std::size_t(font[rec + 8]) << 24 | font[rec + 9] << 16 |
                                font[rec + 10] << 8 | font[rec + 11];
        font[off + 18] = std::uint8_t(upem >> 8);
        font[off + 19] = std::uint8_t(upem);
    }
    return font;
}

// Fonts that are broken or strange in the ways a user's folder may hold, one
// file each, named after what is wrong with it.
constexpr const char* kStrangeFonts[] = {
    "bits.bdf",  "no-unicode-map.bdf",          "tiny-units-per-em.ttf", "zero-units-per-em.ttf",
    "empty.ttf", "random-bytes-over-glyphs.ttf"};

void WriteStrangeFonts(const TempDir& dir) {
    const auto dejavu = ReadBytes(kDejaVuSans);
    WriteBits(dir / "bits.bdf", "ISO10646");
    WriteBits(dir / "no-unicode-map.bdf", "FontSpecific");
    WriteBytes(dir / "tiny-units-per-em.ttf", WithUnitsPerEm(dejavu, 16));
    WriteBytes(dir / "zero-units-per-em.ttf", WithUnitsPerEm(dejavu, 0));
    WriteBytes(dir / "empty.ttf", {});
    auto scrambled = dejavu;
    for (std::size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7)
        scrambled[i] = std::uint8_t(i * 131);
    WriteBytes(dir / "random-bytes-over-glyphs.ttf", scrambled);
}

std::string CellOf(const std::string& fontPath, int height, std::uint16_t cu, GlyphFacts* info) {
    TBitmap bmp;
    bmp.SetSize(48, 48);
    TCanvas* c = bmp.Canvas();
    c->SetFallback(false);
    c->Brush.Color = PaletteIndex(2);
    c->FillRect(TRect{0, 0, 48, 48});
    c->Brush.Color = PaletteIndex(0);
    c->Font.Name = fontPath;
    c->Font.Height = height;
    c->Font.Color = PaletteIndex(255);
    DrawCharCell(c, 16, 16, cu);
    *info = c->LastDraw();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (!(x >= 16 && x < 32 && y >= 16 && y < 32)) {
                EXPECT_EQ(bmp.ScanLine(y)[x], 2) << "ink left the cell";
            }
    std::string art;
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 32; ++x)
            art += bmp.ScanLine(y)[x] == 255 ? '#' : '.';
        art += '\n';
    }
    return art;
}

} // namespace

TEST(HostileFonts, BitmapOnlyFontsDrawTheirOwnStrike) {
    TempDir dir;
    WriteBits(dir / "bits.bdf", "ISO10646");
    GlyphFacts info;
    // At a 12-pixel em the 16-pixel strike is the nearest: drawn as it is.
    EXPECT_EQ(CellOf(dir / "bits.bdf", -12, 'A', &info),
              Art({
                  // clang-format off
                  "................",
                  "................",
                  ".......##.......",
                  "......#..#......",
                  ".....#....#.....",
                  ".....#....#.....",
                  ".....#....#.....",
                  ".....######.....",
                  ".....#....#.....",
                  ".....#....#.....",
                  ".....#....#.....",
                  ".....#....#.....",
                  "................",
                  "................",
                  "....########....",
                  "................",
                  // clang-format on
              }));
    EXPECT_EQ(info.Source, TGlyphSource::Font);
    EXPECT_EQ(CellOf(dir / "bits.bdf", -16, 0x3042, &info),
              Art({
                  // clang-format off
                  "################",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "#..............#",
                  "################",
                  // clang-format on
              }));
    CellOf(dir / "bits.bdf", -16, 'B', &info);
    EXPECT_EQ(info.Source, TGlyphSource::None);
}

TEST(HostileFonts, StrangeFontsDrawInsideTheCellOrFailCleanly) {
    TempDir dir;
    WriteStrangeFonts(dir);
    for (const char* name : kStrangeFonts) {
        for (std::uint16_t cu : {std::uint16_t('A'), std::uint16_t('W'), std::uint16_t(0x3042),
                                 std::uint16_t(0x9FFF)}) {
            GlyphFacts info;
            try {
                CellOf(dir / name, -12, cu, &info);
            } catch (const EFontError& e) {
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
        }
    }
}

TEST(HostileFonts, BatchCommandWritesWholeBanksOrNothing) {
    TempDir dir;
    WriteStrangeFonts(dir);
    for (const char* name : kStrangeFonts) {
        TempDir out;
        const auto r = testing_helpers::Run(
            {kCli, "make", "--font", dir / name, "--no-fallback", "-o", out.path()});
        EXPECT_TRUE(r.status == 0 || r.status == 2 || r.status == 3)
            << name << " " << r.status << "\n"
            << r.err;
        if (r.status == 0) {
            EXPECT_EQ(out.List().size(), 5u) << name;
            for (const auto& f : out.List())
                EXPECT_EQ(ReadBytes(out / f).size(), kBankSize) << name;
        } else {
            EXPECT_TRUE(out.List().empty()) << name;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << name << "\n" << r.err;
        }
    }
}

TEST(HostileFonts, AFontCutShortOnDiskWhileOpenStillDraws) {
    // Another program rewrites the font file in place while a run draws from
    // it: the glyphs still come from the bytes that were opened.
    TempDir dir;
    const std::string path = dir / "changing.ttf";
    std::filesystem::copy_file(kDejaVuSans, path);
    GlyphFacts info;
    const std::string before = CellOf(path, -12, 'W', &info);
    ASSERT_EQ(info.Source, TGlyphSource::Font);
    TBitmap bmp;
    bmp.SetSize(16, 16);
    TCanvas* c = bmp.Canvas();
    c->SetFallback(false);
    c->Font.Name = path;
    c->Font.Height = -12;
    c->Font.Color = PaletteIndex(255);
    c->Brush.Color = PaletteIndex(0);
    DrawCharCell(c, 0, 0, 'A');
    ASSERT_EQ(truncate(path.c_str(), 100), 0);
    for (char16_t cu = 0x20; cu < 0x250; ++cu) {
        c->FillRect(TRect{0, 0, 16, 16});
        DrawCharCell(c, 0, 0, cu);
    }
    c->FillRect(TRect{0, 0, 16, 16});
    DrawCharCell(c, 0, 0, 'W');
    EXPECT_EQ(CellArt(bmp), before);
}
