// Inputs a user can name by mistake or by malice: special files as fonts and
// banks, outputs aimed at the banks, names that carry control codes, and
// names that stand for no face. Each gives a clear message and a status at
// once, and leaves every file as it was.
#include "Helpers.h"

#include "bank/Bank.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace testing_helpers;

namespace {


// A run that waits on a file is killed by the alarm (status 142) instead of
// hanging the tests.
void AlarmIn20Seconds() {
    alarm(20);
}

ProcessResult CliUnderAlarm(std::vector<std::string> args,
                             const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), kCli);
    return Run(args, "", env, AlarmIn20Seconds);
}

// A folder of five banks with known bytes, and the special files.
struct Scene {
    TempDir dir, out;
    Scene() {
        for (int i = 0; i < 5; ++i)
            WriteBytes(dir / kBankTable[i].FileName,
                       std::vector<std::uint8_t>(kBankSize, std::uint8_t(0x20 + i)));
        EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        EXPECT_EQ(symlink("/dev/zero", (dir / "zero-link").c_str()), 0);
        // A 1 GiB file that takes no disk.
        EXPECT_EQ(truncate((WriteBytes(dir / "huge", {}), dir / "huge").c_str(), off_t(1) << 30),
                  0);
        std::filesystem::create_directory(dir / "folder");
    }
    bool BanksUntouched() const {
        for (int i = 0; i < 5; ++i)
            if (ReadBytes(dir / kBankTable[i].FileName) !=
                std::vector<std::uint8_t>(kBankSize, std::uint8_t(0x20 + i)))
                return false;
        return true;
    }
};

} // namespace

TEST(SpecialFiles, AreRefusedAtOnceAsFontFallbackOrBank) {
    Scene s;
    struct Kind {
        std::string path;
        const char* says; // as a font
        const char* asBank;
    };
    const std::vector<Kind> kinds = {
        {s.dir / "fifo", "is a FIFO, not a regular file; not read as a font",
         "is a FIFO, not a regular file"},
        {"/dev/zero", "is a device, not a regular file; not read as a font",
         "is a device, not a regular file"},
        {s.dir / "zero-link", "is a device, not a regular file; not read as a font",
         "is a device, not a regular file"},
        {s.dir / "huge", "too large for a font file (1073741824 bytes; at most 268435456)",
         "not a font bank (1073741824 bytes; a bank has 262144)"},
        {s.dir / "folder", "is a directory, not a font file", "is a directory"},
    };
    for (const Kind& k : kinds) {
        // A directory is not taken for a font file by its name alone.
        const std::string font = k.path == s.dir / "folder" ? k.path + "/" : k.path;
        struct Use {
            const char* role;
            std::vector<std::string> args;
            const char* says;
        };
        const std::vector<Use> uses = {
            {"font", {"make", "--font", font, "--height", "16", "-o", s.out.path()}, k.says},
            {"fallback",
             {"make", "--font", kUnifont, "--fallback", font, "--height", "16", "-o", s.out.path()},
             k.says},
            {"bank for view", {"view", k.path, "--first", "U+0000"}, k.asBank},
        };
        for (const Use& u : uses) {
            const auto started = std::chrono::steady_clock::now();
            const auto r = CliUnderAlarm(u.args);
            const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                               started)
                                     .count();
            EXPECT_EQ(r.status, 2) << k.path << " as " << u.role << ": " << r.err;
            EXPECT_NE(r.err.find(u.says), std::string::npos) << k.path << " as " << u.role << ": "
                                                             << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_TRUE(s.out.List().empty()) << k.path << " as " << u.role;
            // Nothing read: a refusal, not the end of a long read.
            EXPECT_LT(seconds, 10.0) << k.path << " as " << u.role;
        }
    }
    // export reads the five banks of a folder: one of them a FIFO.
    TempDir banks;
    for (int i = 0; i < 5; ++i)
        if (i == 2)
            ASSERT_EQ(mkfifo((banks / kBankTable[i].FileName).c_str(), 0600), 0);
        else
            WriteBytes(banks / kBankTable[i].FileName, std::vector<std::uint8_t>(kBankSize, 0));
    const auto e = CliUnderAlarm({"export", banks.path(), "-o", s.out / "banks.bdf"});
    EXPECT_EQ(e.status, 2);
    EXPECT_NE(e.err.find(std::string(kBankTable[2].FileName) + ": is a FIFO, not a regular file"),
              std::string::npos)
        << e.err;
    EXPECT_TRUE(s.out.List().empty());
    EXPECT_TRUE(s.BanksUntouched());
}

TEST(OutputsOverBanks, AreRefusedBeforeAnythingIsWritten) {
    Scene s;
    const std::string bank1 = s.dir / kBankTable[1].FileName;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"make", "--font", kUnifont, "--height", "16", "-o", s.dir.path(), "--report", bank1},
         "--report " + bank1 + " is the bank " + bank1},
        // The same file by another spelling of its path.
        {{"make", "--font", kUnifont, "--height", "16", "-o", s.dir.path(), "--report",
          s.dir / "folder/../" + kBankTable[1].FileName},
         "is the bank " + bank1},
        {{"export", s.dir.path(), "-o", bank1}, "-o " + bank1 + " is the bank " + bank1},
        {{"view", bank1, "-o", bank1}, "-o " + bank1 + " is the bank " + bank1},
    };
    for (const Case& c : cases) {
        const auto r = CliUnderAlarm(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(s.BanksUntouched()) << c.args[0];
    }
    // A make into an empty folder whose report names a bank to be written.
    TempDir empty;
    const auto r = CliUnderAlarm({"make", "--font", kUnifont, "--height", "16", "-o", empty.path(),
                        "--report", empty / kBankTable[4].FileName});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(empty.List().empty());
}

TEST(Report, DescribesWhatIsOnDisk) {
    // A run that writes no bank (one bank whose permission bits allow nobody
    // to write, which is not replaced even by root, keeps the whole old set)
    // keeps the old report; a run that writes the set replaces it.
    Scene s;
    const std::string report = s.out / "report.tsv";
    WriteBytes(report, {'o', 'l', 'd', '\n'});
    ASSERT_EQ(chmod((s.dir / kBankTable[2].FileName).c_str(), 0444), 0);
    const auto none = CliUnderAlarm({"make", "--font", kUnifont, "--height", "16", "-o", s.dir.path(),
                           "--report", report});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find(report + ": report not replaced: no bank was written"),
              std::string::npos)
        << none.err;
    EXPECT_EQ(ReadBytes(report), (std::vector<std::uint8_t>{'o', 'l', 'd', '\n'}));

    ASSERT_EQ(chmod((s.dir / kBankTable[2].FileName).c_str(), 0644), 0);
    const auto all = CliUnderAlarm({"make", "--font", kUnifont, "--height", "16", "-o", s.dir.path(),
                          "--report", report});
    EXPECT_EQ(all.status, 0) << all.err;
    const auto bytes = ReadBytes(report);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("U+3042\tあ\tfont: Unifont (unifont.otf)\tnative\t"), std::string::npos);
    // Every row of code units has its seven fields.
    std::size_t rows = 0;
    for (std::size_t at = text.find('\n') + 1, end;
         (end = text.find('\n', at)) != std::string::npos && end > at; at = end + 1, ++rows)
        EXPECT_EQ(std::count(text.begin() + at, text.begin() + end, '\t'), 6)
            << text.substr(at, end - at);
    EXPECT_EQ(rows, std::size_t(0xA000));
}

TEST(Names, ControlCodesAreEscapedWhereverTheyArePrintedOrWritten) {
    // A font whose family holds a tab and a terminal escape, in a file whose
    // name holds a newline.
    TempDir dir, out;
    BdfFont font;
    font.Family = "Evil\tFace\x1b[31m\x7f\xc2\x9b"; // and DEL, and the C1 control CSI
    font.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    const std::string file = dir / "bad\nname.bdf";
    WriteBdf(file, font);
    const auto r = CliUnderAlarm({"make", "--font", file, "--height", "16", "--no-fallback", "-o",
                        out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x7f'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad\\x0Aname.bdf (family \"Evil\\x09Face\\x1B[31m\\x7F\\u009B\""),
              std::string::npos)
        << r.out;
    const auto bytes = ReadBytes(out / "report.tsv");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x7f'), std::string::npos);
    EXPECT_NE(text.find("U+0041\tA\tfont: Evil\\x09Face\\x1B[31m\\x7F\\u009B (bad\\x0Aname.bdf)\tbitmap\t\t"),
              std::string::npos);
}

TEST(Names, MessagesSayWhatIsWrongInWords) {
    TempDir dir, out;
    // DejaVu Sans with its horizontal header's length set to 0: FreeType
    // refuses it with an error of its own.
    WriteBytes(dir / "no-hhea.ttf", [] {
        auto d = ReadBytes(kDejaVuSans);
        const std::size_t tables = std::size_t(d[4]) << 8 | d[5];
        for (std::size_t i = 0, at = 12; i < tables; ++i, at += 16)
            if (std::string(d.begin() + long(at), d.begin() + long(at) + 4) == "hhea")
                std::fill(d.begin() + long(at) + 12, d.begin() + long(at) + 16, 0);
        return d;
    }());
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string make = "make";
    const std::vector<Case> cases = {
        {{"make", "--font", kUnifont + ":-1"},
         kUnifont + ": \"-1\" is not a face number: FILE:N takes a whole number N"},
        {{"make", "--font", kUnifont + ":abc"}, kUnifont + ": \"abc\" is not a face number"},
        {{"make", "--font", kUnifont + ":9"},
         kUnifont + ": has 1 face; there is no face 9 (faces are numbered from 0)"},
        {{"make", "--font", kUnifont + ":99999"},
         kUnifont + ": face 99999 is too large: a font file holds at most 65536 faces"},
        {{"make", "--font", kUnifont + ":99999999999999999999"},
         kUnifont + ": face 99999999999999999999 is too large"},
        {{"make", "--font", kUnifont, "--fallback", ""},
         "--fallback: needs a font: a family name, FILE or FILE:N"},
        {{"make", "--font", ""}, "--font: needs a font"},
        {{"make", "--font", dir / "no-hhea.ttf"},
         "cannot open font (horizontal header (hhea) table missing)"},
        {{"view", dir / "x.bin", "--first", "U+E001"},
         "--first U+E001: expected a code unit from U+0000 to U+E000"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args[0] == make)
            args.insert(args.end(), {"--height", "16", "-o", out.path()});
        const auto r = CliUnderAlarm(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("FreeType error"), std::string::npos) << r.err;
    }
}

TEST(Names, AFallbackFaceThatCannotBeOpenedIsNamedNotSkippedInSilence) {
    // A system face fontconfig lists from its cache, cut short on disk since
    // (the folder's time kept): the run passes over it and says so.
    TempDir dir, fonts, out;
    BdfFont font;
    font.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    WriteBdf(dir / "font.bdf", font);
    WriteBytes(fonts / "cut.ttf", ReadBytes(kDejaVuSans));
    std::filesystem::create_directory(fonts / "cache");
    const auto env = OwnFontconfig(fonts);
    const std::vector<std::string> args = {kCli, "make", "--font", dir / "font.bdf", "--height",
                                           "16", "-o", out.path()};
    const auto whole = testing_helpers::Run(args, "", env, AlarmIn20Seconds);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.out.find("fallback faces: DejaVu Sans (cut.ttf)"), std::string::npos)
        << whole.out;
    struct stat folder {};
    ASSERT_EQ(stat(fonts.path().c_str(), &folder), 0);
    ASSERT_EQ(truncate((fonts / "cut.ttf").c_str(), 100), 0);
    const timespec times[2] = {folder.st_atim, folder.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, fonts.path().c_str(), times, 0), 0);
    const auto cut = testing_helpers::Run(args, "", env, AlarmIn20Seconds);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out.find("DejaVu Sans (cut.ttf)"), std::string::npos) << cut.out;
    EXPECT_NE(cut.err.find("warning: a fallback face could not be opened and was passed over: "
                           "DejaVu Sans (cut.ttf): " +
                           fonts / "cut.ttf" + ": not a font file"),
              std::string::npos)
        << cut.err;
}

TEST(FontFolders, IndexFilesThatAreNoFilesOrPointOutsideArePassedOverAtOnce) {
    // Font folders fontconfig has listed in its cache, changed since (their
    // times kept): a fonts.dir that is a FIFO, one that is a link to an
    // endless device, a FIFO under a font's name, and an index naming a font
    // outside its folder.
    TempDir fonts, elsewhere, out;
    BdfFont evil;
    evil.Family = "Evil";
    evil.Glyphs = {{'A', std::vector<std::string>(16, "########")}};
    WriteBdf(elsewhere / "evil.bdf", evil);
    WriteBytes(fonts / "sans.ttf", ReadBytes(kDejaVuSans));
    for (const char* sub : {"fifo", "zero", "outside", "cache"})
        std::filesystem::create_directory(fonts / sub);
    const std::string index =
        "1\n../../" + std::filesystem::path(elsewhere.path()).filename().string() +
        "/evil.bdf -test-evil-medium-r-normal--16-160-75-75-c-80-iso10646-1\n";
    WriteBytes(fonts / "outside/fonts.dir", std::vector<std::uint8_t>(index.begin(), index.end()));
    const auto env = OwnFontconfig(fonts);
    const std::vector<std::string> byName = {"make", "--font", "Evil",    "--height",
                                             "16",   "-o",     out.path()};
    EXPECT_EQ(CliUnderAlarm(byName, env).status, 2); // and fontconfig's cache is made
    auto keepingTime = [](const std::string& dir, const std::function<void()>& change) {
        struct stat st {};
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        change();
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    };
    keepingTime(fonts / "fifo", [&] {
        ASSERT_EQ(mkfifo((fonts / "fifo/fonts.dir").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((fonts / "fifo/x.pcf").c_str(), 0600), 0);
    });
    keepingTime(fonts / "zero",
                [&] { std::filesystem::create_symlink("/dev/zero", fonts / "zero/fonts.dir"); });
    for (const auto& args : {byName,
                             std::vector<std::string>{"preview", "--font", "Evil", "--height", "16",
                                                      "-o", out / "e.png"},
                             std::vector<std::string>{"preview", "--font", "DejaVu Sans",
                                                      "--height", "13", "-o", out / "p.png"}}) {
        const ProcessResult r = CliUnderAlarm(args, env);
        EXPECT_NE(r.status, 142) << args[0] << " " << args[2] << ": waited on a font folder";
        if (args[2] == "Evil") {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("no font family named \"Evil\""), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
    EXPECT_EQ(out.List(), std::vector<std::string>{"p.png"});
}

namespace {

// Half a gigabyte of address space: more than any run or read needs.
void LimitMemory() {
    rlimit r{std::size_t(512) << 20, std::size_t(512) << 20};
    setrlimit(RLIMIT_AS, &r);
}

} // namespace

TEST(Report, ARowOfTabsBesideTheBanksIsNoRowAndCostsNothing) {
    // A report.tsv of the report's header and then 60 MiB of tabs beside a
    // set of banks: sample --banks takes it for no report of these banks,
    // without splitting the row into millions of cells.
    TempDir dir, out;
    ASSERT_EQ(Cli({"make", "--font", kUnifont, "--height", "16", "--no-fallback", "-o",
                   dir.path()})
                  .status,
              0);
    std::string text = "code unit\tcharacter\tsource\thinting\tclipped\tink\tlost stroke\n";
    text.append(std::size_t(60) << 20, '\t');
    text += '\n';
    WriteBytes(dir / "report.tsv", std::vector<std::uint8_t>(text.begin(), text.end()));
    const ProcessResult r = testing_helpers::Run(
        {kCli, "sample", "--banks", dir.path(), "--text", "A", "-o", out / "x.png"}, "", {},
        LimitMemory);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Exists(out / "x.png"));
}

TEST(SpecialFiles, ABitmapFontDeclaringHugeGlyphBoxesIsRefusedBeforeItIsOpened) {
    // A 1.8 MB BDF whose 20,000 glyphs each declare a 500x131 box with one
    // row of bits: opened, it would be given 1.3 GB. As font and fallback it
    // is refused with what is wrong, before the BDF reader sees it.
    TempDir dir, out;
    std::string text =
        "STARTFONT 2.1\nFONT -x-huge-medium-r-normal--16-160-75-75-c-80-ISO10646-1\n"
        "SIZE 16 75 75\nFONTBOUNDINGBOX 500 131 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 14\n"
        "FONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
        "CHARS 20000\n";
    for (int i = 0; i < 20000; ++i)
        text += "STARTCHAR g\nENCODING " + std::to_string(0x4E00 + i) +
                "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 500 131 0 0\nBITMAP\n00\nENDCHAR\n";
    text += "ENDFONT\n";
    const std::string font = dir / "huge.bdf";
    WriteBytes(font, std::vector<std::uint8_t>(text.begin(), text.end()));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"preview", "--font", font, "--height", "16", "-o", out / "p.png"},
          std::vector<std::string>{"make", "--font", kUnifont, "--fallback", font, "--height", "16",
                                   "-o", out.path()}}) {
        const auto r = CliUnderAlarm(args);
        EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("its glyphs declare boxes of more than"), std::string::npos)
            << args[0] << ": " << r.err;
        EXPECT_TRUE(out.List().empty()) << args[0];
    }
    // A font of ordinary boxes is not touched by the bound: Unifont's BDF
    // shape, 16x16 boxes, draws.
    BdfFont small;
    for (std::uint32_t cu = 0x4E00; cu < 0x4E00 + 2000; ++cu)
        small.Glyphs.push_back({cu, std::vector<std::string>(16, "#..............#")});
    WriteBdf(dir / "small.bdf", small);
    const auto ok = CliUnderAlarm({"preview", "--font", dir / "small.bdf", "--height", "16", "-o",
                                   out / "p.png"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST(Outlines, ADenseGlyphIsDrawnAndAnAbsurdOneLeavesTheOldSet) {
    // One glyph mapped to every code unit. A star of 2,000 points, dense
    // enough at a cell's size that FreeType's mono rasteriser runs out of
    // room on it, is drawn all the same, and alike at every code unit. A star
    // of 30,000 points, far more than any font's glyph has, is not drawn:
    // five blank banks are no set, so the run says the font draws nothing,
    // with a status, and the old set stays as it was. Either run ends well
    // within the alarm, however many code units share the glyph.
    TempDir fonts, banks;
    WriteDenseFont(fonts / "dense.ttf", 2000);
    WriteDenseFont(fonts / "absurd.ttf", 30000);
    const auto drawn = CliUnderAlarm({"make", "--font", fonts / "dense.ttf", "--height", "16",
                                      "--no-fallback", "-o", banks.path()});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err.find("not rendered"), std::string::npos) << drawn.err;
    const std::string star = RecordIn(banks, u'A');
    EXPECT_GE(InkRows(star).size(), 5u) << star;
    for (std::uint16_t cu : {0x20, 0x3042, 0x4E00, 0x9FFF})
        EXPECT_EQ(RecordIn(banks, cu), star) << std::hex << cu;

    const std::vector<std::string> before = banks.List();
    std::vector<std::vector<std::uint8_t>> old;
    for (const BankSpec& b : kBankTable)
        old.push_back(ReadBytes(banks / b.FileName));
    const auto absurd = CliUnderAlarm({"make", "--font", fonts / "absurd.ttf", "--height", "16",
                                       "--no-fallback", "-o", banks.path()});
    EXPECT_EQ(absurd.status, 2) << absurd.err;
    EXPECT_NE(absurd.err.find("the font draws nothing"), std::string::npos) << absurd.err;
    EXPECT_EQ(banks.List(), before);
    for (std::size_t row = 0; row < kBankTable.size(); ++row)
        EXPECT_EQ(ReadBytes(banks / kBankTable[row].FileName), old[row]) << row;
}

TEST(FontFolders, ACompressedFontThatInflatesFarIsPassedOverWithoutItsBytes) {
    // A font folder holding 600 MiB of zeros gzipped (some 600 KB) under a
    // bitmap font's name. Listing the fonts, and a family name that matches
    // none (which looks through the folders' bitmap fonts), read it only to
    // the scan's bound and pass it over, within half a gigabyte.
    TempDir fonts, out;
    WriteBytes(fonts / "sans.ttf", ReadBytes(kDejaVuSans));
    ASSERT_EQ(testing_helpers::Run({"/bin/sh", "-c",
                                    "head -c 629145600 /dev/zero | gzip -1 > \"$0\"",
                                    fonts / "bomb.pcf.gz"})
                  .status,
              0);
    std::vector<std::string> env = OwnFontconfig(fonts);
    for (const auto& [args, status, said] :
         {std::tuple<std::vector<std::string>, int, std::string>{
              {kCli, "fonts"}, 0, "DejaVu Sans"},
          {{kCli, "make", "--font", "DejaVu Snas", "--height", "13", "-o", out.path()},
           2,
           "no font family named \"DejaVu Snas\""}}) {
        const ProcessResult r = testing_helpers::Run(args, "", env, LimitMemory);
        EXPECT_EQ(r.status, status) << args[1] << ": " << r.err;
        EXPECT_NE((r.out + r.err).find(said), std::string::npos) << args[1] << ": " << r.out << r.err;
    }
    EXPECT_TRUE(out.List().empty());
}
