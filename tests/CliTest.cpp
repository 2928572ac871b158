// The batch command as a user runs it: real process, real fonts, real files.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {



// Glyphs of a bitmap font the tests write, as the records of the banks must
// show them: 8-pixel glyphs centred at column 4, 16-pixel glyphs filling the
// cell, no vertical offset (ascent 14 + descent 2 fill the cell exactly).
struct ArtCase {
    std::uint16_t cu;
    int width;
    std::string art;
};
const std::vector<ArtCase>& ArtCases();

// The glyph rows of a case, cut to its width.
std::vector<std::string> GlyphRows(const ArtCase& c) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < c.art.size(); at += 17)
        rows.push_back(c.art.substr(at + (16 - c.width) / 2, c.width));
    return rows;
}

// One run with that font shared by the tests that only read its banks.
class BitmapBanks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        BdfFont font;
        for (const ArtCase& c : ArtCases())
            if (c.cu != 0)
                font.Glyphs.push_back({c.cu, GlyphRows(c)});
        WriteBdf(*dir_ / "art.bdf", font);
        mkdir((*dir_ / "out").c_str(), 0755);
        run_ = new ProcessResult(Cli({"make", "--font", *dir_ / "art.bdf", "--height", "16",
                                      "--no-fallback", "-o", *dir_ / "out"}));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    static std::string Bank(int i) { return *dir_ / "out/" + kBankTable[i].FileName; }
    static std::vector<std::uint8_t> BankBytes(int i) { return ReadBytes(Bank(i)); }
    static TempDir* dir_;
    static ProcessResult* run_;
};
TempDir* BitmapBanks::dir_ = nullptr;
ProcessResult* BitmapBanks::run_ = nullptr;

} // namespace

TEST_F(BitmapBanks, WritesFiveWholeBanksAndSaysHowEachWasDrawn) {
    ASSERT_EQ(run_->status, 0) << run_->err;
    EXPECT_NE(run_->out.find("art.bdf"), std::string::npos) << run_->out;
    EXPECT_NE(run_->out.find("Font size: 12pt / 16px"), std::string::npos) << run_->out;
    EXPECT_NE(
        run_->out.find(
            "090unicode_font(all_skip).bin: 2 from font, 0 from fallback, 8190 blank, 0 clipped"),
        std::string::npos)
        << run_->out;
    EXPECT_NE(
        run_->out.find(
            "094unicode_font(all_skip).bin: 1 from font, 0 from fallback, 8191 blank, 0 clipped"),
        std::string::npos)
        << run_->out;
    EXPECT_EQ(run_->err, "");
    std::vector<std::string> want;
    for (const BankSpec& b : kBankTable)
        want.push_back(b.FileName);
    EXPECT_EQ(TempDir::ListOf(*dir_ / "out"), want);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BankBytes(i).size(), kBankSize);
}

namespace {

const std::vector<ArtCase>& ArtCases() {
    static const std::vector<ArtCase> cases = {
        {0x0000, 16, Art({
                     // clang-format off
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
            "................",
                     // clang-format on
                 })},
        // A control code has a glyph like any other: a boxed "01", 16 pixels wide.
        {0x0001, 16, Art({
                     // clang-format off
            "#.#.#.#.#.#.#.#.",
            "...............#",
            "#...............",
            "...............#",
            "#...............",
            "..###..##..#..##",
            "##....#..#.#..#.",
            "..##..#..#.#####",
            "#...#.#..#.#..#.",
            ".###...##..#..##",
            "#...............",
            "...............#",
            "#...............",
            "...............#",
            "#...............",
            ".#.#.#.#.#.#.#.#",
                     // clang-format on
                 })},
        // Latin letter, 8 pixels wide at column 4.
        {0x0041, 8, Art({
                     // clang-format off
            "................",
            "................",
            "................",
            "................",
            ".......##.......",
            "......#..#......",
            "......#..#......",
            ".....#....#.....",
            ".....#....#.....",
            ".....######.....",
            ".....#....#.....",
            ".....#....#.....",
            ".....#....#.....",
            ".....#....#.....",
            "................",
            "................",
                     // clang-format on
                 })},
        // Box drawing, 8 pixels wide: the cross meets the cell's centre lines.
        {0x253C, 8, Art({
                     // clang-format off
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "....########....",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
            "........#.......",
                     // clang-format on
                 })},
        // Hiragana A.
        {0x3042, 16, Art({
                     // clang-format off
            "................",
            ".....#..........",
            "......#.........",
            "......#.##......",
            "...#####........",
            ".....#..#.......",
            ".....#..#.......",
            ".....######.....",
            "....##.#...#....",
            "...#.#.#....#...",
            "..#...#.....#...",
            "..#..##.....#...",
            "..#.#.#....#....",
            "...#.....##.....",
            "................",
            "................",
                     // clang-format on
                 })},
        // Kanji "tree".
        {0x6728, 16, Art({
                     // clang-format off
            ".......#........",
            ".......#........",
            ".......#........",
            ".......#........",
            ".#############..",
            "......###.......",
            ".....#.#.#......",
            ".....#.#.#......",
            "....#..#..#.....",
            "...#...#...#....",
            "..#....#....#...",
            ".#.....#.....#..",
            "#......#......#.",
            ".......#........",
            ".......#........",
            ".......#........",
                     // clang-format on
                 })},
        {0x9FFF, 16, kUnifontU9FFF},
    };
    return cases;
}

} // namespace

TEST_F(BitmapBanks, RecordsAreTheFontsPixelArtPlacedByTheCellRule) {
    ASSERT_EQ(run_->status, 0);
    for (const ArtCase& c : ArtCases()) {
        const auto bank = BankBytes(c.cu / 0x2000);
        EXPECT_EQ(RecordArt(&bank[(c.cu % 0x2000) * 32]), c.art) << "U+" << std::hex << c.cu;
    }
}

TEST_F(BitmapBanks, ViewShowsTheCellMakeDrew) {
    const auto r = Cli({"view", Bank(3), "--char", "U+6728"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bank = BankBytes(3);
    EXPECT_EQ(r.out, "U+6728, record 1832 at offset 0xE500:\n" + RecordArt(&bank[0xE500]));
    EXPECT_NE(RecordArt(&bank[0xE500]), RecordArt(&bank[0])) << "the kanji has ink";

    const std::string png = *dir_ / "sheet-test.png";
    const auto sheet = Cli({"view", Bank(0), "-o", png});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    const auto bytes = ReadBytes(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    // A character of another bank is read from that bank beside this one.
    const auto beside = Cli({"view", Bank(3), "--char", "U+0041"});
    ASSERT_EQ(beside.status, 0) << beside.err;
    const auto bank0 = BankBytes(0);
    EXPECT_EQ(beside.out, "U+0041, record 65 at offset 0x820 of " + Bank(0) + ":\n" +
                              RecordArt(&bank0[0x820]));
    // Alone in its folder, it says where the character is.
    TempDir alone;
    WriteBytes(alone / kBankTable[3].FileName, BankBytes(3));
    const auto outside = Cli({"view", alone / kBankTable[3].FileName, "--char", "U+0041"});
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("U+0041 is not in 093unicode_font(all_skip).bin (U+6000 to U+7FFF), "
                               "and its bank 090unicode_font(all_skip).bin is not beside it"),
              std::string::npos)
        << outside.err;
}

TEST(Cli, TwoRunsGiveIdenticalBanks) {
    TempDir a, b;
    ASSERT_EQ(Cli({"make", "--font", "IPAGothic", "--height", "15", "-o", a.path()}).status, 0);
    ASSERT_EQ(Cli({"make", "--font", "IPAGothic", "--height", "15", "-o", b.path()}).status, 0);
    for (const BankSpec& s : kBankTable)
        EXPECT_EQ(ReadBytes(a / s.FileName), ReadBytes(b / s.FileName)) << s.FileName;
}

TEST(Cli, FallbackIsCountedAndCanBeTurnedOff) {
    // Fonts of the test's own, seen through a fontconfig of its own: a Latin
    // font, and a font of two kanji that stands in for what it lacks.
    TempDir fonts, with, without;
    const std::vector<std::string> box8(16, "#......#"), box16(16, "#..............#");
    BdfFont latin;
    latin.Family = "Test Latin";
    latin.Glyphs = {{'A', box8}};
    BdfFont kanji;
    kanji.Family = "Test Kanji";
    kanji.Glyphs = {{0x6728, box16}, {0x6797, box16}};
    WriteBdf(fonts / "latin.bdf", latin);
    WriteBdf(fonts / "kanji.bdf", kanji);
    const auto env = OwnFontconfig(fonts);
    const auto r1 = testing_helpers::Run(
        {kCli, "make", "--font", "Test Latin", "--height", "16", "-o", with.path()}, "", env);
    const auto r2 = testing_helpers::Run({kCli, "make", "--font", "Test Latin", "--height", "16", "--no-fallback",
                         "-o", without.path()},
                        "", env);
    ASSERT_EQ(r1.status, 0) << r1.err;
    ASSERT_EQ(r2.status, 0) << r2.err;
    EXPECT_NE(r1.out.find("090unicode_font(all_skip).bin: 1 from font, 0 from fallback, 8191 blank"),
              std::string::npos)
        << r1.out;
    EXPECT_NE(r1.out.find("093unicode_font(all_skip).bin: 0 from font, 2 from fallback, 8190 blank"),
              std::string::npos)
        << r1.out;
    EXPECT_NE(r2.out.find("093unicode_font(all_skip).bin: 0 from font, 0 from fallback, 8192 blank"),
              std::string::npos)
        << r2.out;
    const auto kanjiBank = ReadBytes(with / kBankTable[3].FileName);
    const auto blank = ReadBytes(without / kBankTable[3].FileName);
    std::string boxArt;
    for (const std::string& row : box16)
        boxArt += row + "\n";
    EXPECT_EQ(RecordArt(&kanjiBank[(0x6728 - 0x6000) * 32]), boxArt);
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(Cli, DefaultFontIsTheDialogsSubstitutedJapaneseFace) {
    TempDir dir;
    const auto r = Cli({"make"}, {}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Font size: 9pt /"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("no font named \"MS UI Gothic\""), std::string::npos) << r.err;
    EXPECT_EQ(dir.List().size(), 5u);
}

TEST(Cli, RefusedSizesWriteNothing) {
    struct Case {
        const char* height;
        const char* message;
    };
    for (Case c : {Case{"20", "the font is too large"}, Case{"6", "the font is too small"}}) {
        TempDir dir;
        const auto r = Cli({"make", "--font", "IPAGothic", "--height", c.height, "-o", dir.path()});
        EXPECT_EQ(r.status, 3) << c.height;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(dir.List().empty());
    }
}

TEST(Cli, BadInputGivesOneLineAndNoFiles) {
    TempDir dir;
    WriteBytes(dir / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'});
    auto font = ReadBytes(kDejaVuSans);
    font.resize(2000);
    WriteBytes(dir / "truncated.ttf", font);
    WriteBytes(dir / "short.bin", std::vector<std::uint8_t>(1000, 0));
    mkdir((dir / "out").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"make", "--font", dir / "missing.ttf", "-o", dir / "out"}, "no such font file"},
        {{"make", "--font", dir / "notes.txt", "-o", dir / "out"}, "not a font file"},
        {{"make", "--font", dir / "truncated.ttf", "-o", dir / "out"}, "truncated.ttf"},
        {{"make", "--font", dir.path(), "-o", dir / "out"}, "directory"},
        {{"make", "--height", "0", "-o", dir / "out"}, "--height"},
        {{"make", "--size", "9", "--height", "12", "-o", dir / "out"}, "excludes"},
        {{"make", "--bogus"}, "--bogus"},
        {{"make", "--font", "IPAGothic", "--height", "15", "-o", dir / "notes.txt/banks"},
         "the folder cannot be made: Not a directory"},
        {{"make", "-o", dir / "notes.txt"}, "not a directory"},
        {{"make", "--size", "1.5"}, "--size: takes a whole number of points, not 1.5"},
        {{"make", "--size", "abc"}, "--size: abc is not a number"},
        {{"make", "--size", "0"}, "--size: 0 is out of range: from 1 to 192 points"},
        {{"make", "--height", "9999999"}, "--height: 9999999 is out of range"},
        {{"frobnicate"}, "frobnicate"},
        {{}, "subcommand"},
        {{"view", dir / "short.bin", "--char", "U+0041"}, "not a font bank (1000 bytes"},
        {{"view", dir / "missing.bin"}, "No such file"},
        {{"view", dir / "short.bin", "--char", "U+12345"}, "not a font bank"},
    };
    for (const Case& c : cases) {
        const auto r = Cli(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << joined << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << "\n" << r.err;
    }
    // Nothing was written for any of them.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST(Cli, BadInputIsSaidInJapaneseUnderAJapaneseMessagesLanguage) {
    // The layers' words too: a font that cannot be opened, a range's text,
    // the parser's limits and its unknown options.
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"make", "--font", dir / "missing.ttf"}, ": フォントファイルがありません"},
        {{"make", "--font", dir.path()}, ": フォルダーです。フォントファイルではありません"},
        {{"make", "--font", "No Such Family Xyz"}, "フォントファミリー \"No Such Family Xyz\" はインストールされていません"},
        {{"make", "--size", "0"}, "--size: 0 は範囲外です: 1〜192 ポイント"},
        {{"make", "--range", "zz"}, "範囲 \"zz\": FIRST-LAST=FONT の形が必要です"},
        {{"make", "--range", "U+0041-U+005A=IPAGothic,layout=square"}, "layout は line か em です"},
        {{"make", "-j", "9"}, "--jobs: 9 は範囲外です: 1〜5 スレッド"},
        {{"make", "--bogus"}, "このコマンドのオプションでも引数でもありません: --bogus"},
        // The file named first, what it is in the brackets.
        {{"make", "--font", "/dev/null"},
         "エラー: /dev/null: 通常のファイルではないので、フォントとして読みません (is a device"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", dir / "out"});
        const auto r = Cli(args, {"LC_ALL=C.UTF-8", "LANGUAGE=ja"});
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.err.rfind("エラー: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Cli, HelpNamesTheCommands) {
    const auto r = Cli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"make", "preview", "view"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    const auto m = Cli({"make", "--help"});
    for (const char* word : {"--font", "--size", "--height", "--bold", "--fallback", "--no-fallback",
                             "-o", "FILE:N", "MS UI Gothic", "generic family"})
        EXPECT_NE(m.out.find(word), std::string::npos) << word;
}

TEST(Cli, BankFailuresAreNamedAndTheOldSetKeptWhole) {
    // The five banks are one set: when two cannot be replaced, each is named
    // with its reason and none of the old set changes.
    TempDir dir;
    const std::vector<std::uint8_t> old(kBankSize, 0x77);
    for (int i : {0, 2, 3, 4})
        WriteBytes(dir / kBankTable[i].FileName, old);
    mkdir((dir / kBankTable[1].FileName).c_str(), 0755);
    chmod((dir / kBankTable[3].FileName).c_str(), 0444);
    const auto r = Cli({"make", "--font", "Unifont", "--height", "16", "-o", dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string(kBankTable[1].FileName) + ": not written: Is a directory"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::string(kBankTable[3].FileName) + ": not written: file is read-only"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("old set is left as it was"), std::string::npos) << r.err;
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(ReadBytes(dir / kBankTable[i].FileName), old) << kBankTable[i].FileName;
    EXPECT_EQ(dir.List().size(), 5u) << "no temporary file left";
}

TEST(Cli, ThreadsDoNotChangeTheBytes) {
    // Fallback faces are opened on each drawing thread, and the glyphs drawn
    // again to tell look-alikes apart are drawn on any of them; the result
    // must be the one-thread result byte for byte.
    TempDir one, two, five;
    for (auto [dir, jobs] : {std::pair{&one, "1"}, std::pair{&two, "2"}, std::pair{&five, "5"}}) {
        const auto r = Cli({"make", "--font", "DejaVu Sans", "--height", "13", "--bold", "-j", jobs,
                            "-o", dir->path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE((r.out + r.err).find("kept apart from a look-alike"), std::string::npos)
            << "the run has look-alikes to draw again";
    }
    for (const BankSpec& b : kBankTable) {
        const auto ref = ReadBytes(one / b.FileName);
        EXPECT_EQ(ReadBytes(two / b.FileName), ref) << b.FileName;
        EXPECT_EQ(ReadBytes(five / b.FileName), ref) << b.FileName;
    }
}

TEST(Cli, PreviewWritesThePictureTheWindowShows) {
    // A refused font's preview shows the window's message, which a tiny
    // font draws barely legibly: the command says it on stderr too (in the
    // messages language) and ends with make's status for a refused font.
    TempDir dir;
    struct Case {
        const char* height;
        int status;
        const char* says; // on stderr
    };
    for (Case c : {Case{"15", 0, ""}, Case{"20", 3, "the font is too large"},
                   Case{"1", 3, "the font is too small (text height 1 px"}}) {
        const std::string png = dir / (std::string("preview-") + c.height + ".png");
        const auto r = Cli({"preview", "--font", "IPAGothic", "--height", c.height, "-o", png});
        EXPECT_EQ(r.status, c.status) << c.height << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        const auto bytes = ReadBytes(png);
        ASSERT_GT(bytes.size(), 24u);
        // IHDR: width and height, big-endian, at bytes 16 and 20.
        auto be32 = [&](std::size_t at) {
            return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        EXPECT_EQ(be32(16), 320);
        EXPECT_EQ(be32(20), 64);
    }
}

TEST(Cli, ABitmapFontAtASizeItHasNoStrikeForSaysWhichItDraws) {
    TempDir dir, out;
    BdfFont bits;
    bits.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    WriteBdf(dir / "bits.bdf", bits);
    const auto r = Cli({"make", "--font", dir / "bits.bdf", "--height", "12", "--no-fallback",
                        "-o", out.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("bits.bdf is a bitmap font with strikes of 16 px and none of 12 px; "
                         "drawing its 16 px strike"),
              std::string::npos)
        << r.err;
    const auto exact = Cli({"make", "--font", dir / "bits.bdf", "--height", "16", "--no-fallback",
                            "-o", out.path()});
    EXPECT_EQ(exact.err.find("strike"), std::string::npos) << exact.err;
}

// ---------------------------------------------------------------- Settings kept

TEST(Settings, TextGivesBackEveryChoice) {
    RunSettings s;
    s.Font.Name = "/fonts/a b\\c.bdf:2";
    s.Font.Height = -14;
    s.Font.Style.Include(TFontStyle::fsItalic);
    s.Font.Style.Include(TFontStyle::fsStrikeOut);
    s.Font.Color = 0x00FF00;
    // Every escape the writer makes: a backslash, a line feed, a carriage
    // return and other control codes.
    s.Font.Fallbacks = {"Unifont", "/x/y.pcf.gz", "IPAGothic",
                        "/tmp/two\nlines\r\tand a tab\x1b\x7f\\end.pcf"};
    s.Font.Hinting = THinting::None;
    s.Font.Layout = TLayout::Em;
    s.Font.KeepHinting = true;
    s.Font.UseStrikes = false;
    s.Folder = "/tmp/a b\\end";
    RunSettings back;
    std::string error;
    ASSERT_TRUE(Ok(ParseSettings(SettingsText(s), back), error)) << error;
    EXPECT_TRUE(back == s);
    // No font chosen yet: only the folder is kept, and read back so.
    s.HasFont = false;
    ASSERT_TRUE(Ok(ParseSettings(SettingsText(s), back), error)) << error;
    EXPECT_FALSE(back.HasFont);
    EXPECT_EQ(back.Folder, s.Folder);
    EXPECT_EQ(back.Font.Name, TFont().Name);

    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* says;
    } bad[] = {
        {"font=IPAGothic\nheight=0\n", "line 2: height takes a whole number"},
        {"# kept\n\nbold=yes\n", "line 3: bold takes 0 or 1, not \"yes\""},
        {"hinting=light\n", "line 1: hinting takes native, auto or none"},
        {"layout=grid\n", "line 1: layout takes line or em"},
        {"strikes=no\n", "line 1: strikes takes use or ignore"},
        {"folder=a\\qb\n", "line 1: a backslash in the value of \"folder\""},
        {"size=12\n", "line 1: unknown setting \"size\""},
        {"font\n", "line 1: expected key=value"},
        {"fallback=\n", "line 1: fallback needs a family name"},
        // A NUL would cut the name short: control characters are refused.
        {"font=/f/ipag.ttf\0junk\n"s, "line 1: a control character (0x00) in the line"},
        {"folder=/a\tb\n", "line 1: a control character (0x09) in the line"},
        {"folder=/a\\x00\n", "line 1: a backslash in the value of \"folder\""},
        // Escaped, a line break would still make a folder named across two lines.
        {"folder=/a\\x0aout\n", "line 1: the folder's name holds a control character"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "font=x\n", "line 1: unknown setting \"\xEF\xBB\xBF"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(Ok(ParseSettings(b.text, back), error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
    // One byte order mark, as editors save UTF-8, is no part of the first key.
    ASSERT_TRUE(Ok(ParseSettings("\xEF\xBB\xBF" + SettingsText(s), back), error)) << error;
    EXPECT_EQ(back.Folder, s.Folder);
    // At most kMaxFallbacks fallback faces: 10,000 are refused at the first past it.
    std::string many = "font=IPAGothic\n";
    for (int i = 0; i < 10000; ++i)
        many += "fallback=Unifont\n";
    EXPECT_FALSE(Ok(ParseSettings(many, back), error));
    EXPECT_NE(error.find("line " + std::to_string(kMaxFallbacks + 2) + ": more than 64 fallback"),
              std::string::npos)
        << error;
}

TEST(Settings, MakeReadsTheWindowsFileAndTheOptionsGoOverIt) {
    TempDir dir, kept, byOptions, over, overByOptions, elsewhere;
    RunSettings s;
    s.Font.Name = "DejaVu Sans";
    s.Font.Height = -14;
    s.Font.Style.Include(TFontStyle::fsBold);
    s.Font.Hinting = THinting::Auto;
    s.Folder = kept.path();
    const std::string file = dir / "settings.conf";
    ASSERT_TRUE(WriteSettings(file, s).Ok);

    // Into the folder the file keeps, as the options it stands for would.
    ASSERT_EQ(Cli({"make", "--settings", file, "--no-fallback"}, {}, elsewhere.path()).status, 0);
    EXPECT_TRUE(elsewhere.List().empty());
    ASSERT_EQ(Cli({"make", "--font", "DejaVu Sans", "--height", "14", "--bold", "--hinting",
                   "auto", "--no-fallback", "-o", byOptions.path()})
                  .status,
              0);
    for (const BankSpec& b : kBankTable)
        EXPECT_EQ(ReadBytes(kept / b.FileName), ReadBytes(byOptions / b.FileName)) << b.FileName;
    // preview starts from the same file, and never writes over it.
    ASSERT_EQ(Cli({"preview", "--settings", file, "--no-fallback", "-o", dir / "a.png"}).status, 0);
    ASSERT_EQ(Cli({"preview", "--font", "DejaVu Sans", "--height", "14", "--bold", "--hinting",
                   "auto", "--no-fallback", "-o", dir / "b.png"})
                  .status,
              0);
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "b.png"));
    const auto settingsBefore = ReadBytes(file);
    const auto overIt = Cli({"preview", "--settings", file, "-o", file});
    EXPECT_EQ(overIt.status, 2) << overIt.err;
    EXPECT_NE(overIt.err.find("is the settings file"), std::string::npos) << overIt.err;
    EXPECT_EQ(ReadBytes(file), settingsBefore);

    // Options given go over the file's choices; -o over its folder.
    ASSERT_EQ(Cli({"make", "--settings", file, "--height", "12", "--hinting", "native",
                   "--no-fallback", "-o", over.path()})
                  .status,
              0);
    ASSERT_EQ(Cli({"make", "--font", "DejaVu Sans", "--height", "12", "--bold", "--no-fallback",
                   "-o", overByOptions.path()})
                  .status,
              0);
    for (const BankSpec& b : kBankTable)
        EXPECT_EQ(ReadBytes(over / b.FileName), ReadBytes(overByOptions / b.FileName))
            << b.FileName;

    // A file that cannot be read writes nothing and says where it is wrong.
    WriteBytes(dir / "bad.conf", {'h', 'i', 'n', 't', 'i', 'n', 'g', '=', 'x', '\n'});
    const auto r = Cli({"make", "--settings", dir / "bad.conf", "-o", elsewhere.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir / "bad.conf" + ": line 1: hinting takes native, auto or none"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(elsewhere.List().empty());
    const auto none = Cli({"make", "--settings", dir / "none.conf"}, {}, elsewhere.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("none.conf: no such file"), std::string::npos) << none.err;

    // A relative folder is the settings file's neighbour, wherever make runs.
    WriteBytes(dir / "near.conf", {'f', 'o', 'l', 'd', 'e', 'r', '=', 'o', 'u', 't', '\n'});
    ASSERT_EQ(Cli({"make", "--settings", dir / "near.conf", "--font", "DejaVu Sans", "--height",
                   "12", "--no-fallback"},
                  {}, elsewhere.path())
                  .status,
              0);
    EXPECT_TRUE(elsewhere.List().empty());
    EXPECT_EQ(TempDir::ListOf(dir / "out").size(), kBankTable.size());
}

TEST(Cli, ARefusalIsSaidInTheMessagesLanguage) {
    TempDir dir;
    // English by default; Japanese, the window's own words, where the
    // messages language is (LANGUAGE is read over a locale that is not C, and
    // needs no Japanese locale). The largest accepted size is found from any
    // size asked, 72 pt too.
    const struct {
        std::vector<std::string> size, env;
        std::string said;
    } cases[] = {
        {{"--height", "20"},
         {"LC_ALL=C.UTF-8"},
         "error: the font is too large (text height 22 px; the cell takes 10 to 16 px; "
         "largest accepted: --height 15, or --height 16 --layout em); no bank written\n"},
        {{"--height", "20"},
         {"LC_ALL=C.UTF-8", "LANGUAGE=ja"},
         "エラー: フォントが大きすぎます。 (文字の高さ 22 px。セルに入るのは 10〜16 px; "
         "受け付ける最大: --height 15、または --height 16 --layout em)。バンクは書いていません\n"},
        {{"--size", "72"},
         {"LC_ALL=C.UTF-8"},
         "error: the font is too large (text height 103 px; the cell takes 10 to 16 px; "
         "largest accepted: --height 15, or --height 16 --layout em); no bank written\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"make", "--font", "IPAGothic", "-o", dir.path()};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const ProcessResult r = Cli(args, c.env);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, c.said) << c.env.back() << " " << c.size.back();
    }
    EXPECT_TRUE(dir.List().empty());
}

TEST(Cli, AFolderThatIsNotThereIsMadeOnceTheFontIsAccepted) {
    TempDir dir;
    // Refused: nothing made.
    EXPECT_EQ(Cli({"make", "--font", "IPAGothic", "--height", "20", "-o", dir / "a/b"}).status, 3);
    EXPECT_TRUE(dir.List().empty());
    const ProcessResult r =
        Cli({"make", "--font", "Unifont", "--height", "16", "-o", dir / "a/b/banks"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const BankSpec& b : kBankTable)
        EXPECT_EQ(ReadBytes(dir / ("a/b/banks/" + std::string(b.FileName))).size(), kBankSize);
}

TEST(Cli, AnOddGlyphInAnOddLineIsCentredAsTheCellRuleSays) {
    // The font's own glyph (no fallback), 7 columns wide in a line of 15
    // rows: left = (16 - 7) / 2 = 4, top = (16 - 15) / 2 = 0, both rounded
    // down, as the cell rule says.
    TempDir dir;
    BdfFont odd;
    odd.Ascent = 12;
    odd.Descent = 3;
    odd.Glyphs = {{'A', std::vector<std::string>(15, "#.....#")}};
    odd.Glyphs[0].Rows[0] = "#######";
    WriteBdf(dir / "odd.bdf", odd);
    mkdir((dir / "out").c_str(), 0755);
    const ProcessResult r = Cli({"make", "--font", dir / "odd.bdf", "--height", "15",
                                 "--no-fallback", "-o", dir / "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "....#######.....\n";
    for (int y = 1; y < 15; ++y)
        expected += "....#.....#.....\n";
    expected += "................\n";
    const auto bank = ReadBytes(dir / ("out/" + std::string(kBankTable[0].FileName)));
    EXPECT_EQ(RecordArt(&bank['A' * kGlyphBytes]), expected);
}

TEST(Cli, FontsFindsAFamilyByItsNameInAnyLanguage) {
    // Under a Japanese locale fontconfig gives IPAGothic's Japanese name
    // first: the English one, which --font takes, finds it too, and the
    // other way round.
    if (!Exists(kIpaGothic))
        GTEST_SKIP() << kIpaGothic << " is not installed (fonts-ipafont-gothic)";
    for (const char* lang : {"LANG=ja_JP.UTF-8", "LANG=C.UTF-8"})
        for (const char* name : {"IPAGothic", "IPAゴシック"}) {
            const auto r = Cli({"fonts", name}, {lang, "LC_ALL=", "LANGUAGE="});
            EXPECT_EQ(r.status, 0) << lang << " " << name << ": " << r.err;
            EXPECT_NE(r.out.find(kIpaGothic), std::string::npos) << lang << " " << name << "\n" << r.out;
        }
    // What each face is, in the messages language.
    const auto ja = Cli({"fonts", "IPAGothic"}, {"LC_ALL=C.UTF-8", "LANGUAGE=ja"});
    EXPECT_NE(ja.out.find(": アウトライン; iso10646-1; 半角と全角; "), std::string::npos) << ja.out;
    EXPECT_EQ(ja.out.find("outline"), std::string::npos) << ja.out;
}

TEST(Cli, FontsListsWhatTheProgramDrawsFromByTheNamesItTakes) {
    // A font folder of its own: DejaVu Sans, and a JIS kanji face that
    // fontconfig leaves out (it maps no Unicode) but --font takes.
    TempDir fonts;
    BdfFont kanji;
    kanji.Family = "Test Kanji";
    kanji.Foundry = "test";
    kanji.Registry = "JISX0208.1983";
    kanji.Encoding = "0";
    kanji.Glyphs = {{0x2422, std::vector<std::string>(16, "################")}};
    WriteBdf(fonts / "kanji.bdf", kanji);
    BdfFont latin; // a Unicode one, which fontconfig lists too
    latin.Family = "Test Latin";
    latin.Glyphs = {{'A', std::vector<std::string>(16, "########")}};
    WriteBdf(fonts / "latin.bdf", latin);
    WriteBytes(fonts / "sans.ttf", ReadBytes(kDejaVuSans));
    // Its folder's index written with CR LF line ends, as an editor may
    // leave it: no CR ends up in a name or a charset.
    const std::string index =
        "1\r\nkanji.bdf -test-test kanji-medium-r-normal--16-150-75-75-c-160-jisx0208.1983-0\r\n";
    WriteBytes(fonts / "fonts.dir", std::vector<std::uint8_t>(index.begin(), index.end()));
    std::filesystem::create_directory(fonts / "cache");
    const auto env = OwnFontconfig(fonts);

    const auto all = Cli({"fonts"}, env);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("Test Kanji [Test], Regular: bitmap 16 px; jisx0208.1983-0; charcell; " +
                           fonts / "kanji.bdf\n"),
              std::string::npos)
        << all.out;
    // A bitmap face found both by fontconfig (the folder is named in its
    // configuration) and by reading the folder is listed once; so is one
    // found by its index alone.
    for (const char* file : {"latin.bdf", "kanji.bdf"}) {
        std::size_t listed = 0;
        for (std::size_t at = 0;
             (at = all.out.find(fonts / file + "\n", at)) != std::string::npos; ++at)
            ++listed;
        EXPECT_EQ(listed, 1u) << file << "\n" << all.out;
    }
    EXPECT_NE(all.out.find("DejaVu Sans [PfEd], Book: outline; iso10646-1; proportional; " +
                           fonts / "sans.ttf\n"),
              std::string::npos)
        << all.out;
    // Each name listed is one --font takes.
    const auto names = Cli({"fonts", "kanji", "--names"}, env);
    EXPECT_EQ(names.out, "Test Kanji\nTest Kanji [Test]\nTest Test Kanji\n");
    TempDir out;
    for (const char* name : {"Test Kanji", "Test Kanji [Test]", "Test Test Kanji"}) {
        const auto drawn =
            Cli({"preview", "--font", name, "--height", "16", "-o", out / "p.png"}, env);
        EXPECT_EQ(drawn.status, 0) << name << ": " << drawn.err;
        EXPECT_NE(drawn.out.find("font: " + fonts / "kanji.bdf"), std::string::npos)
            << name << ": " << drawn.out;
    }
    // For scripts: one JSON array, read back by Python's own reader.
    const auto json = Cli({"fonts", "KANJI", "--json"}, env);
    ASSERT_EQ(json.status, 0);
    WriteBytes(out / "fonts.json", std::vector<std::uint8_t>(json.out.begin(), json.out.end()));
    const auto read = testing_helpers::Run(
        {"/usr/bin/python3", "-c",
         "import json, sys; d = json.load(open(sys.argv[1])); "
         "print(len(d), d[0]['family'], d[0]['kind'], d[0]['strikes'], d[0]['charset'])",
         out / "fonts.json"});
    EXPECT_EQ(read.out, "1 Test Kanji bitmap [16] jisx0208.1983-0\n") << read.err << json.out;
    // A pattern no font holds is an error, as a font name would be.
    const auto none = Cli({"fonts", "no such family"}, env);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "error: no font the program can draw from is named like \"no such "
                        "family\"\n");
}
