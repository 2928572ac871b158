// Where fonts come from: JIS-encoded bitmap fonts, faces of collections, the
// user's own fallback faces, and how a font name is read.
#include "Helpers.h"

#include "bank/Bank.h"
#include "fontfind/Fonts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <future>
#include <memory>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {

const std::string kMisc = "/usr/share/fonts/X11/misc/";
const std::string kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";



std::string Joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += r + "\n";
    return s;
}

// 16x16 glyphs for a JIS font, drawn so that each is told from the others.
const std::vector<std::string> kHiraganaA = {
    // clang-format off
    "................", ".....#..........", "......#.........", "......#.##......",
    "...#####........", ".....#..#.......", ".....#..#.......", ".....######.....",
    "....##.#...#....", "...#.#.#....#...", "..#...#.....#...", "..#..##.....#...",
    "..#.#.#....#....", "...#.....##.....", "................", "................",
    // clang-format on
};
const std::vector<std::string> kTree = {
    // clang-format off
    ".......#........", ".......#........", ".......#........", ".......#........",
    ".#############..", "......###.......", ".....#.#.#......", ".....#.#.#......",
    "....#..#..#.....", "...#...#...#....", "..#....#....#...", ".#.....#.....#..",
    "#......#......#.", ".......#........", ".......#........", ".......#........",
    // clang-format on
};
const std::vector<std::string> kBoxLine = {
    // clang-format off
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "################", "................", "................", "................",
    "................", "................", "................", "................",
    // clang-format on
};
const std::vector<std::string> kAlpha = {
    // clang-format off
    "................", "................", "................", ".......##.......",
    "......#..#......", "......#..#......", ".....#....#.....", ".....#....#.....",
    ".....######.....", "....#......#....", "....#......#....", "...###....###...",
    "................", "................", "................", "................",
    // clang-format on
};
const std::vector<std::string> kLatinA = {
    // clang-format off
    "........", "........", "........", "...##...", "..#..#..", "..#..#..", ".#....#.", ".######.",
    ".#....#.", ".#....#.", ".#....#.", "........", "........", "........", "........", "........",
    // clang-format on
};
const std::vector<std::string> kYen = {
    // clang-format off
    "........", "........", "........", ".#....#.", "..#..#..", "...##...", ".######.", "...#....",
    ".######.", "...#....", "...#....", "........", "........", "........", "........", "........",
    // clang-format on
};

// The cell of an 8-wide glyph: centred at column 4.
std::string Centred8(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += "...." + r + "....\n";
    return s;
}

// A kanji font in JIS X 0208 (row/cell codes) and a half-width font in JIS X
// 0201, both written here: a kana, a kanji, a box-drawing piece and a Greek
// letter in kanji.bdf; 'A' and the yen sign in roman.bdf.
void WriteJisPair(const TempDir& dir) {
    BdfFont kanji;
    kanji.Family = "Test JIS";
    kanji.Registry = "JISX0208.1983";
    kanji.Encoding = "0";
    kanji.Glyphs = {{0x2422, kHiraganaA}, {0x4C5A, kTree}, {0x2821, kBoxLine}, {0x2621, kAlpha}};
    BdfFont roman;
    roman.Family = "Test Roman";
    roman.Registry = "JISX0201.1976";
    roman.Encoding = "0";
    roman.Glyphs = {{0x41, kLatinA}, {0x5C, kYen}};
    WriteBdf(dir / "kanji.bdf", kanji);
    WriteBdf(dir / "roman.bdf", roman);
}

// The faces `fonts PATTERN` lists with the fonts of the folder fonts alone:
// each line's name (its start) is checked to draw, with preview, the face of
// the line's file (its end). What was listed, for the caller to count.
struct Listed {
    std::string Out;
    int Lines = 0;
    std::set<std::string> Names, Files;
};
Listed EachListedNameDrawsItsFace(const std::string& pattern, const TempDir& fonts,
                                  const TempDir& out) {
    Listed listed;
    const auto r = testing_helpers::Run({kCli, "fonts", pattern}, "", OwnFontconfig(fonts));
    EXPECT_EQ(r.status, 0) << r.err;
    listed.Out = r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find(", Regular:"));
        const std::string file = line.substr(line.rfind("; ") + 2);
        ++listed.Lines;
        listed.Names.insert(name);
        listed.Files.insert(file);
        const auto drawn = testing_helpers::Run(
            {kCli, "preview", "--font", name, "--height", "16", "-o", out / "p.png"}, "",
            OwnFontconfig(fonts));
        EXPECT_EQ(drawn.status, 0) << name << ": " << drawn.err;
        EXPECT_NE(drawn.out.find("font: " + file + " "), std::string::npos) << line << "\n"
                                                                            << drawn.out;
    }
    return listed;
}

} // namespace

TEST(JisFonts, EachCodeLandsOnItsUnicodeCodeUnitWithTheFontsOwnBitmap) {
    TempDir dir, out;
    WriteJisPair(dir);

    const auto r = Cli({"make", "--font", dir / "kanji.bdf", "--fallback", dir / "roman.bdf",
                        "--height", "16", "--no-fallback", "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("encoding: JIS X 0208 (JISX0208.1983-0), read through iconv: 4 of the "
                         "set's 6879 codes are in the font"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("090unicode_font(all_skip).bin: 1 from font, 2 from fallback, 8189 "
                         "blank, 0 clipped, 0 lost strokes, 0 repaired; fallback faces: Test Roman (roman.bdf) 2"),
              std::string::npos)
        << r.out;
    struct Case {
        std::uint16_t cu;
        std::string art;
    };
    for (const Case& c : {Case{0x3042, Joined(kHiraganaA)}, Case{0x6728, Joined(kTree)},
                          Case{0x2500, Joined(kBoxLine)}, Case{0x0391, Joined(kAlpha)},
                          Case{0x0041, Centred8(kLatinA)}, Case{0x00A5, Centred8(kYen)}})
        EXPECT_EQ(RecordIn(out, c.cu), c.art) << std::hex << c.cu;
    // JIS X 0201 has the yen sign where ASCII has the backslash.
    EXPECT_EQ(RecordIn(out, 0x005C), Joined(std::vector<std::string>(16, "................")));
}

TEST(JisFonts, EverySummaryOfManyRunsNamesOnlyTheFaceThatDrew) {
    // The summary once named a face that drew nothing when the helper thread
    // happened to draw a whole bank alone: runs four at a time on two cores
    // made it happen in about one run in twenty.
    TempDir dir;
    WriteJisPair(dir);
    constexpr int kRuns = 120, kAtOnce = 4;
    for (int round = 0; round < kRuns / kAtOnce; ++round) {
        std::vector<std::unique_ptr<TempDir>> outs;
        std::vector<std::future<ProcessResult>> runs;
        for (int k = 0; k < kAtOnce; ++k) {
            outs.push_back(std::make_unique<TempDir>());
            runs.push_back(std::async(std::launch::async, [&, out = outs.back()->path()] {
                return Cli({"make", "--font", dir / "kanji.bdf", "--fallback", dir / "roman.bdf",
                            "--height", "16", "--no-fallback", "-o", out});
            }));
        }
        for (auto& run : runs) {
            const ProcessResult r = run.get();
            ASSERT_EQ(r.status, 0) << r.err;
            int summaries = 0;
            for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos;
                 at = end + 1) {
                const std::string line = r.out.substr(at, end - at);
                if (line.find("unicode_font(all_skip).bin: ") == std::string::npos)
                    continue;
                ++summaries;
                const auto faces = line.find("; fallback faces: ");
                const bool first = line.starts_with(kBankTable[0].FileName);
                EXPECT_EQ(faces == std::string::npos ? "" : line.substr(faces),
                          first ? "; fallback faces: Test Roman (roman.bdf) 2" : "")
                    << line;
            }
            EXPECT_EQ(summaries, 5) << r.out;
        }
    }
}

TEST(FontNames, AFileThatNoLongerHoldsTheFamilyAskedForIsReportedAsAReplacement) {
    // fontconfig answers from its cache: a file rewritten in place since
    // (another package taking over a shared file name) holds another family.
    TempDir fonts, out;
    BdfFont alpha;
    alpha.Family = "Test Alpha";
    alpha.Glyphs = {{'A', kLatinA}};
    WriteBdf(fonts / "shared.bdf", alpha);
    const auto env = OwnFontconfig(fonts);
    std::filesystem::create_directory(fonts / "cache"); // made now, it leaves the folder's time alone
    const std::vector<std::string> args = {kCli,         "make", "--font", "Test Alpha", "--height",
                                           "16",         "-o",   out.path(), "--no-fallback"};
    const auto before = testing_helpers::Run(args, "", env);
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(before.err.find("warning"), std::string::npos) << before.err;
    // Rewritten with the folder's time kept, as fontconfig's cache sees it.
    struct stat folder {};
    ASSERT_EQ(stat(fonts.path().c_str(), &folder), 0);
    BdfFont beta = alpha;
    beta.Family = "Test Beta";
    WriteBdf(fonts / "shared.bdf", beta);
    const timespec times[2] = {folder.st_atim, folder.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, fonts.path().c_str(), times, 0), 0);
    const auto after = testing_helpers::Run(args, "", env);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(after.out.find("(family \"Test Beta\""), std::string::npos) << after.out;
    EXPECT_NE(after.err.find("warning: no font named \"Test Alpha\"; using \"Test Beta\" instead "
                             "(fontconfig named " + fonts / "shared.bdf" +
                             " for it, but that file's family is \"Test Beta\"; fontconfig's "
                             "cache may be out of date (fc-cache -f))"),
              std::string::npos)
        << after.err;
}

TEST(Collections, AFaceThatCannotBeReadIsNoChoice) {
    // A collection of two faces: DejaVu Sans, and a face whose table
    // directory lies past the end of the file.
    TempDir dir;
    auto ttf = ReadBytes(kDejaVuSans);
    const std::uint32_t header = 12 + 2 * 4;
    const std::size_t tables = std::size_t(ttf[4]) << 8 | ttf[5];
    for (std::size_t i = 0, at = 12; i < tables; ++i, at += 16) {
        std::uint32_t offset = std::uint32_t(ttf[at + 8]) << 24 | ttf[at + 9] << 16 |
                               ttf[at + 10] << 8 | ttf[at + 11];
        offset += header;
        for (int k = 0; k < 4; ++k)
            ttf[at + 8 + std::size_t(k)] = std::uint8_t(offset >> (24 - 8 * k));
    }
    auto be32 = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                         std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    std::vector<std::uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2};
    for (std::uint32_t v : {header, std::uint32_t(header + ttf.size() + 4)})
        for (std::uint8_t b : be32(v))
            ttc.push_back(b);
    ttc.insert(ttc.end(), ttf.begin(), ttf.end());
    for (std::uint8_t b : {0, 1, 0, 0, 0, 9, 0, 0})
        ttc.push_back(b);
    WriteBytes(dir / "two.ttc", ttc);

    const std::vector<FaceEntry> faces = FaceNames(dir / "two.ttc");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].Name, "DejaVu Sans Book");
    EXPECT_EQ(faces[0].Problem, "");
    EXPECT_NE(faces[1].Problem, "");
    const auto r = Cli({"make", "--font", dir / "two.ttc:1", "--height", "12", "-o", dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("FreeType error"), std::string::npos) << r.err;
}

TEST(JisFonts, RealShinonomeSetsAreCompleteWithAsciiFromTheHalfWidthFace) {
    struct Case {
        const char* kanji;
        const char* halfWidth;
        const char* height;
        const char* registry;
    };
    for (const Case& c : {Case{"shnmk16.pcf.gz", "shnm8x16r.pcf.gz", "16", "JISX0208.1983-0"},
                          Case{"shnmk12.pcf.gz", "shnm6x12r.pcf.gz", "12", "JISX0208.1990-0"}}) {
        if (!Exists(kMisc + c.kanji))
            GTEST_SKIP() << kMisc + c.kanji << " is not there: tools/setup.sh installs xfonts-shinonome";
        TempDir out, half;
        const auto r = Cli({"make", "--font", kMisc + c.kanji, "--fallback", kMisc + c.halfWidth,
                            "--height", c.height, "--no-fallback", "-o", out.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("encoding: JIS X 0208 (") + c.registry +
                             "), read through iconv: 6879 of the set's 6879 codes"),
                  std::string::npos)
            << r.out;
        // 93 ASCII characters and the yen sign from the half-width face.
        EXPECT_NE(r.out.find(std::string("090unicode_font(all_skip).bin: 125 from font, 94 from "
                                         "fallback, 7973 blank, 0 clipped, 0 lost strokes, 0 repaired; fallback faces: Gothic (") +
                             c.halfWidth + ") 94"),
                  std::string::npos)
            << r.out;
        // ASCII is the half-width face's own: the same cells as that face alone.
        const auto alone = Cli({"make", "--font", kMisc + c.halfWidth, "--height", c.height,
                                "--no-fallback", "-o", half.path()});
        ASSERT_EQ(alone.status, 0) << alone.err;
        for (std::uint16_t cu : {0x41, 0x67, 0x30, 0x7D})
            EXPECT_EQ(RecordIn(out, cu), RecordIn(half, cu)) << c.kanji << " " << cu;
        EXPECT_NE(RecordIn(out, u'A'), RecordIn(out, 0)) << "ink";
    }
}

TEST(JisFonts, AnEncodingNothingCanMapFailsNamingIt) {
    TempDir dir, out;
    BdfFont odd;
    odd.Registry = "FontSpecific";
    odd.Encoding = "0";
    odd.Glyphs = {{0x41, kLatinA}};
    WriteBdf(dir / "odd.bdf", odd);
    const auto r = Cli({"make", "--font", dir / "odd.bdf", "--height", "16", "-o", out.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("encoding \"FontSpecific-0\" cannot be read"), std::string::npos) << r.err;
    EXPECT_TRUE(out.List().empty());
}

TEST(Collections, AFaceByFileDrawsItsEmbeddedStrike) {
    if (!Exists(kZenHei))
        GTEST_SKIP() << kZenHei << " is not there: tools/setup.sh installs fonts-wqy-zenhei";
    TempDir out;
    const auto r = Cli({"make", "--font", kZenHei + ":2", "--height", "12", "--no-fallback", "-o",
                        out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(", face 2 (family \"WenQuanYi Zen Hei Sharp\", style \"Regular\")"),
              std::string::npos)
        << r.out;
    // The face's hand-made 12-pixel bitmaps, placed by the cell rule.
    EXPECT_EQ(RecordIn(out, 0x5353), Art({
                                         // clang-format off
        "................",
        "................",
        ".......#........",
        ".......#####....",
        ".......#........",
        "....#######.....",
        "....#.....#.....",
        "....#######.....",
        "....#.....#.....",
        "....#######.....",
        ".......#........",
        "..###########...",
        ".......#........",
        "................",
        "................",
        "................",
                                         // clang-format on
                                     }));
    EXPECT_EQ(RecordIn(out, 0x30A8), Art({
                                         // clang-format off
        "................",
        "................",
        "................",
        "................",
        "................",
        "........####....",
        "....####........",
        ".......#........",
        ".......#........",
        ".......#........",
        ".......#####....",
        "...####.....#...",
        "................",
        "................",
        "................",
        "................",
                                         // clang-format on
                                     }));
}

TEST(FontNames, EachNameIsReadByTheStatedRules) {
    // make with a size the cell refuses: status 3 means the name was read
    // and the font opened and measured; 2 that the name was refused. (The
    // bitmap font has one 16-pixel strike, taken at any size: status 0.)
    TempDir dir, latinOnly;
    mkdir((dir / "folder.ttf").c_str(), 0755);
    BdfFont latin;
    latin.Family = "Test Latin";
    latin.Glyphs = {{'A', kLatinA}};
    WriteBdf(latinOnly / "latin.bdf", latin);
    struct Case {
        const char* what;
        std::vector<std::string> font; // --font NAME (and more options)
        int status;
        const char* says;   // in the output, stdout and stderr together
        bool ownFontconfig; // fontconfig sees only a Latin bitmap font
    };
    const std::vector<Case> cases = {
        {"installed family", {"IPAGothic"}, 3, "family \"IPAGothic\"", false},
        {"family by its Japanese name", {"IPAゴシック"}, 3, "family \"IPAGothic\"", false},
        {"generic alias", {"sans-serif"}, 3, "the generic family's face", false},
        {"generic alias as Debian spells it", {"Sans"}, 3, "the generic family's face", false},
        {"Windows family", {"MS Gothic"}, 3,
         "using \"IPAGothic\" instead (a Japanese family in its place)", false},
        {"Windows family by its Japanese name", {"ＭＳ Ｐゴシック"}, 3,
         "instead (a Japanese family in its place)", false},
        {"Windows family, no Japanese font installed", {"MS Mincho"}, 0,
         "using \"Test Latin\" instead (fontconfig's choice for Japanese", true},
        {"misspelled family", {"IPAGothc"}, 2,
         "no font family named \"IPAGothc\" is installed (nearest: \"IPAGothic\"", false},
        {"missing relative path", {"font.ttf"}, 2, "font.ttf: no such font file", false},
        {"missing path", {dir / "gone.pcf.gz"}, 2, "gone.pcf.gz: no such font file", false},
        {"directory", {dir / "folder.ttf"}, 2, "is a directory", false},
        {"face past the end", {kZenHei + ":9"}, 2, "has 3 faces; there is no face 9", false},
        {"collection face", {kZenHei + ":1"}, 3, "family \"WenQuanYi Zen Hei Mono\"", false},
        {"misspelled fallback", {"IPAGothic", "--fallback", "DejaVu Snas"}, 2,
         "no font family named \"DejaVu Snas\"", false},
    };
    for (const Case& c : cases) {
        TempDir out;
        std::vector<std::string> args = {"make", "--font"};
        args.insert(args.end(), c.font.begin(), c.font.end());
        args.insert(args.end(), {"--height", "40", "-o", out.path()});
        const auto r = Cli(args, c.ownFontconfig ? OwnFontconfig(latinOnly)
                                                 : std::vector<std::string>{});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos)
            << c.what << "\n"
            << r.out << r.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
        }
        EXPECT_EQ(out.List().size(), c.status == 0 ? 5u : 0u) << c.what;
    }
}

TEST(FontNames, TheDefaultStaysJapaneseWithAChineseFontInstalled) {
    // fonts-wqy-zenhei claims Japanese too, and fontconfig ranks it first for
    // "MS UI Gothic" with lang=ja; the default must not become it.
    if (!Exists(kZenHei))
        GTEST_SKIP() << kZenHei << " is not there: tools/setup.sh installs fonts-wqy-zenhei";
    TempDir out;
    const auto r = Cli({"make", "--height", "40", "-o", out.path()});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("family \"IPAGothic\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WenQuanYi"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("no font named \"MS UI Gothic\"; using \"IPAGothic\" instead (a "
                         "Japanese family in its place)"),
              std::string::npos)
        << r.err;
}

TEST(JisFonts, EveryRegistryLandsOnItsCodeUnitsAndNoGlyphIsDroppedWithoutAWord) {
    // A BDF per registry, written here, each glyph at a code whose character
    // is known: 㐂 (JIS X 0213 plane 1, 1-14-3, not in JIS X 0208), 儈 (plane
    // 2, 2-3-1), 丄 (JIS X 0212, 0x3022), ① (a JIS X 0208 font's row-13
    // special, read through JIS X 0213 plane 1), and a glyph of that font at
    // a code nothing maps (0x247C), which is counted and named.
    struct Case {
        const char* registry;
        const char* encoding;
        std::uint32_t code;
        char32_t character;
        const char* says; // on standard output
    };
    const std::vector<std::string> art = {
        // clang-format off
        "................", ".#############..", ".#...........#..", ".#.#########.#..",
        ".#.#.......#.#..", ".#.#.#####.#.#..", ".#.#.#...#.#.#..", ".#.#.#.#.#.#.#..",
        ".#.#.#...#.#.#..", ".#.#.#####.#.#..", ".#.#.......#.#..", ".#.#########.#..",
        ".#...........#..", ".#############..", "................", "................",
        // clang-format on
    };
    for (const Case& c :
         {Case{"JISX0213.2004", "1", 0x2E23, U'㐂', "encoding: JIS X 0213 plane 1 (JISX0213.2004-1)"},
          Case{"JISX0213.2000", "2", 0x2321, U'儈', "encoding: JIS X 0213 plane 2 (JISX0213.2000-2)"},
          Case{"JISX0212.1990", "0", 0x3022, U'丄', "encoding: JIS X 0212 (JISX0212.1990-0)"},
          Case{"JISX0208.1990", "0", 0x2D21, U'①',
               "encoding: 1 code JIS X 0208 leaves empty read through JIS X 0213 plane 1"}}) {
        TempDir dir, out;
        BdfFont font;
        font.Registry = c.registry;
        font.Encoding = c.encoding;
        font.Glyphs = {{c.code, art}};
        if (std::string(c.registry) == "JISX0208.1990")
            font.Glyphs.push_back({0x247C, art});
        WriteBdf(dir / "font.bdf", font);
        const auto r = Cli({"make", "--font", dir / "font.bdf", "--height", "16", "--no-fallback",
                            "-o", out.path()});
        ASSERT_EQ(r.status, 0) << c.registry << ": " << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(RecordIn(out, std::uint16_t(c.character)), Joined(art)) << c.registry;
        if (std::string(c.registry) == "JISX0208.1990")
            EXPECT_NE(r.out.find("encoding: 1 of the font's glyphs map to no character: 0x247C\n"),
                      std::string::npos)
                << r.out;
        else
            EXPECT_EQ(r.out.find("map to no character"), std::string::npos) << r.out;
    }
    // A JIS X 0208 font with glyphs in rows 89 to 92 and none in rows 85 to
    // 88 is evidently in CP932 (NEC-selected IBM kanji): 0x7921 is 纊, not
    // JIS X 0213's 硃; with a glyph in row 85 too, it is JIS X 0213's.
    for (const bool row85 : {false, true}) {
        TempDir dir, out;
        BdfFont font;
        font.Registry = "JISX0208.1990";
        font.Encoding = "0";
        font.Glyphs = {{0x7921, art}};
        if (row85)
            font.Glyphs.push_back({0x7521, art});
        else
            font.Glyphs.push_back({0x2D60, art}); // cell 0x60 of an odd row: 〝 through CP932
        WriteBdf(dir / "font.bdf", font);
        const auto r = Cli({"make", "--font", dir / "font.bdf", "--height", "16", "--no-fallback",
                            "-o", out.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(RecordIn(out, std::uint16_t(row85 ? U'硃' : U'纊')), Joined(art)) << row85;
        if (!row85)
            EXPECT_EQ(RecordIn(out, std::uint16_t(U'〝')), Joined(art));
        EXPECT_NE(r.out.find(row85 ? "leaves empty read through JIS X 0213 plane 1"
                                   : "leaves empty read through CP932"),
                  std::string::npos)
            << r.out;
    }

    // JIS C 6226-1978: read through JIS X 0208, with a warning.
    TempDir dir, out;
    BdfFont old;
    old.Registry = "JISX0208.1978";
    old.Encoding = "0";
    old.Glyphs = {{0x4C5A, art}};
    WriteBdf(dir / "old.bdf", old);
    const auto r = Cli({"make", "--font", dir / "old.bdf", "--height", "16", "--no-fallback", "-o",
                        out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("is a JIS C 6226-1978 font, read through JIS X 0208: the characters that "
                         "moved or changed form in 1983 keep the codes the font has for them"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(RecordIn(out, 0x6728), Joined(art));
}

TEST(JisFonts, TheRealJisX0213PairDrawsBothPlanes) {
    // xfonts-jisx0213 (unpacked by tools/setup.sh): the 16-dot plane-1 font
    // with the plane-2 font behind it. 㐂 comes from plane 1, 儈 from plane 2,
    // and the pair leaves none of its characters below U+A000 blank.
    const std::string misc = std::string(GLYPHSMITH_TEST_FONTS) + "/usr/share/fonts/X11/misc/";
    if (!Exists(misc + "jiskan16-2004-1.pcf.gz"))
        GTEST_SKIP() << misc << "jiskan16-2004-1.pcf.gz is not there: tools/setup.sh unpacks "
                                "xfonts-jisx0213 into build/test-fonts";
    TempDir out;
    const auto r = Cli({"make", "--font", misc + "jiskan16-2004-1.pcf.gz", "--fallback",
                        misc + "jiskan16-2000-2.pcf.gz", "--height", "16", "--no-fallback", "-o",
                        out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("JIS X 0213 plane 1: 8772 characters: 8573 from font, 0 from fallback, 0 "
                         "blank"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("JIS X 0213 plane 2: 2436 characters: 0 from font, 2150 from fallback, 0 "
                         "blank"),
              std::string::npos)
        << r.out;
    const auto rows = ReportRows(out / "report.tsv");
    EXPECT_EQ(rows[0x3402][2], "font: Fixed (jiskan16-2004-1.pcf.gz)");
    EXPECT_EQ(rows[0x5108][2], "fallback: Fixed (jiskan16-2000-2.pcf.gz)");
    for (char32_t cu : {U'㐂', U'儈', U'①'})
        EXPECT_FALSE(InkRows(RecordIn(out, std::uint16_t(cu))).empty()) << std::hex << unsigned(cu);
}

TEST(JisFonts, ABitmapFontNoSizeOfWhichFitsNamesTheFacesOfItsSetThatDo) {
    // A 20-dot JIS X 0208 font: no size of it fits the cell. The refusal
    // says so and names the installed bitmap fonts of its set that do fit,
    // or that there are none (a fontconfig of the test's own).
    TempDir fonts, out;
    auto kanji = [](const char* family, const char* registry, int ascent) {
        BdfFont f;
        f.Family = family;
        f.Registry = registry;
        f.Encoding = "0";
        f.Ascent = ascent;
        f.Descent = 2;
        f.Glyphs = {{0x3021, std::vector<std::string>(std::size_t(ascent + 2),
                                                      std::string(std::size_t(ascent + 2), '#'))}};
        return f;
    };
    WriteBdf(fonts / "k20.bdf", kanji("Kanji Twenty", "JISX0208.1983", 18));
    // Another set at 16 dots is no help.
    WriteBdf(fonts / "other16.bdf", kanji("Other Sixteen", "JISX0212.1990", 14));
    const auto env = OwnFontconfig(fonts);
    auto refusal = [&] {
        const auto r = Cli({"make", "--font", fonts / "k20.bdf", "--height", "20", "-o", out.path()},
                           env);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_TRUE(out.List().empty());
        return r.err;
    };
    const std::string none = refusal();
    EXPECT_NE(none.find("(text height 20 px; the cell takes 10 to 16 px; the font is drawn only at "
                        "20 px, and no size of it fits the cell; no installed bitmap face of its "
                        "set (JISX0208.1983-0) is drawn at 10 to 16 px)"),
              std::string::npos)
        << none;
    // JIS X 0208 of another edition is the same set.
    WriteBdf(fonts / "k16.bdf", kanji("Kanji Sixteen", "JISX0208.1990", 14));
    const std::string some = refusal();
    EXPECT_NE(some.find("faces of its set (JISX0208.1983-0) drawn at 10 to 16 px: Kanji Sixteen (" +
                        fonts / "k16.bdf" + ", 16 px))"),
              std::string::npos)
        << some;
    EXPECT_EQ(some.find("Other Sixteen"), std::string::npos) << some;
}

TEST(LegacySets, ChineseKoreanAndSingleByteFontsLandOnTheirCodePoints) {
    // A one-glyph bitmap font per set, the glyph at a code whose character
    // is known: it must land on that character's code unit, and the run
    // must name the set (and count a Chinese or Korean set's coverage).
    struct Case {
        const char* registry;
        const char* encoding;
        unsigned code;
        char16_t character;
        const char* says;     // the run's encoding line
        const char* coverage; // its coverage line, or nullptr
    };
    for (const Case& c : {
             Case{"GB2312.1980", "0", 0x3021, u'啊', "encoding: GB 2312 (GB2312.1980-0), read through "
                                                    "iconv: 1 of the set's 7445 codes",
                  "GB 2312: 7445 characters: 1 from font, 0 from fallback, 7346 blank, 98 not in "
                  "the banks written\n"},
             Case{"GBK", "0", 0x8140, u'丂', "encoding: GBK (GBK-0)", "GBK: "},
             Case{"GB18030.2000", "0", 0x8140, u'丂', "encoding: GB 18030 (two-byte codes)", nullptr},
             Case{"Big5", "0", 0xA440, u'一', "encoding: Big5 (Big5-0)", "Big5: "},
             Case{"Big5.ETen", "0", 0xC6E7, u'ぁ', "encoding: Big5 (ETen) (Big5.ETen-0)", nullptr},
             Case{"Big5.HKSCS", "0", 0xC87A, u'\0', "encoding: Big5-HKSCS", nullptr},
             // Hangul syllables are past the banks' last code unit: a hanja.
             Case{"KSC5601.1987", "0", 0x4A21, u'伽', "encoding: KS X 1001 (KSC5601.1987-0)",
                  "KS X 1001: 8227 characters: 1 from font"},
             Case{"KSX1001.1997", "0", 0x4A21, u'伽', "encoding: KS X 1001 (KSX1001.1997-0)", nullptr},
             Case{"CNS11643.1992", "1", 0x4421, u'一', "encoding: CNS 11643 plane 1", "CNS 11643 plane 1: "},
             Case{"CNS11643.1992", "2", 0x2121, u'乂', "encoding: CNS 11643 plane 2", nullptr},
             Case{"KOI8", "R", 0xC1, u'а', "encoding: KOI8-R (KOI8-R)", nullptr},
             Case{"ISO8859", "5", 0xB0, u'А', "encoding: ISO-8859-5 (ISO8859-5)", nullptr},
             Case{"microsoft", "cp1251", 0xC0, u'А', "encoding: CP1251 (microsoft-cp1251)", nullptr},
         }) {
        const std::string name = std::string(c.registry) + "-" + c.encoding;
        TempDir dir, out;
        BdfFont font;
        font.Registry = c.registry;
        font.Encoding = c.encoding;
        font.Glyphs = {{c.code, kTree}};
        WriteBdf(dir / "font.bdf", font);
        const auto r = Cli({"make", "--font", dir / "font.bdf", "--height", "16", "--no-fallback",
                            "-o", out.path(), "--report", out / "report.tsv"});
        EXPECT_NE(r.out.find(c.says), std::string::npos) << name << ": " << r.out;
        if (c.character == u'\0') {
            // HKSCS 0xC87A is beyond the BMP (U+200CC): in no bank, so the
            // font draws nothing there, and no set is made of it.
            EXPECT_EQ(r.status, 2) << name << ": " << r.err;
            EXPECT_NE(r.err.find("the font draws nothing"), std::string::npos) << name << ": " << r.err;
            EXPECT_TRUE(out.List().empty()) << name;
            continue;
        }
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        if (c.coverage) {
            EXPECT_NE(r.out.find(std::string("\n") + c.coverage), std::string::npos)
                << name << ": " << r.out;
        }
        EXPECT_EQ(r.out.find("map to no character"), std::string::npos) << name << ": " << r.out;
        // The one glyph is where its character is, and nowhere else.
        const auto rows = ReportRows(out / "report.tsv");
        std::vector<std::size_t> fromFont;
        for (std::size_t cu = 0; cu < rows.size(); ++cu)
            if (rows[cu][2].starts_with("font:"))
                fromFont.push_back(cu);
        EXPECT_EQ(fromFont, std::vector<std::size_t>{c.character}) << name;
        EXPECT_EQ(RecordIn(out, c.character), Joined(kTree)) << name;
    }
}

TEST(LegacySets, WhatASetLacksIsNamedAndWhatNoneReadsIsRefused) {
    // A GB 2312 font with a glyph in row 10, which the set leaves empty (GB
    // 8565 fills it): named as mapping to no character. Johab (KSC5601.1992
    // encoding 3) is another layout that is not read: refused, named.
    TempDir dir, out;
    BdfFont gb;
    gb.Registry = "GB2312.80&GB8565.88";
    gb.Encoding = "0";
    gb.Glyphs = {{0x3021, kTree}, {0x2A21, kTree}};
    WriteBdf(dir / "gb.bdf", gb);
    const auto r = Cli({"make", "--font", dir / "gb.bdf", "--height", "16", "--no-fallback", "-o",
                        out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("encoding: 1 of the font's glyphs map to no character: 0x2A21\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(RecordIn(out, u'啊'), Joined(kTree));

    BdfFont johab = gb;
    johab.Registry = "KSC5601.1992";
    johab.Encoding = "3";
    WriteBdf(dir / "johab.bdf", johab);
    TempDir none;
    const auto refused = Cli({"make", "--font", dir / "johab.bdf", "--height", "16", "-o", none.path()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("its encoding \"KSC5601.1992-3\" cannot be read"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(none.List().empty());
}

TEST(LegacySets, ACharacterAtTwoCodesIsDrawnFromTheSetsOwnCode) {
    // Big5 has 十 at its hanzi code 0xA451 and again at 0xA2CC, where fonts
    // draw the Suzhou numeral: U+5341 takes the glyph of the code iconv
    // writes it as (0xA451), though 0xA2CC comes first.
    TempDir dir, out;
    BdfFont font;
    font.Registry = "Big5";
    font.Encoding = "0";
    font.Glyphs = {{0xA2CC, kHiraganaA}, {0xA451, kTree}};
    WriteBdf(dir / "big5.bdf", font);
    const auto r = Cli({"make", "--font", dir / "big5.bdf", "--height", "16", "--no-fallback",
                        "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RecordIn(out, u'十'), Joined(kTree));
}

TEST(LegacySets, ASetNamedOnlyInTheFontsXlfdNameIsRead) {
    // A PCF (made by bdftopcf) from a BDF with no charset properties: its
    // set is only in its XLFD name, its FONT property. And taipei16.pcf.gz
    // (unpacked by tools/setup.sh), a real font so made.
    TempDir dir, out;
    BdfFont font;
    font.Registry = "Big5.ETen";
    font.Encoding = "0";
    font.Glyphs = {{0xA440, kTree}, {0xC6E7, kHiraganaA}};
    std::string text = BdfText(font);
    for (const char* prop : {"CHARSET_REGISTRY", "CHARSET_ENCODING"})
        text.erase(text.find(prop), text.find('\n', text.find(prop)) + 1 - text.find(prop));
    text.replace(text.find("STARTPROPERTIES 7"), 17, "STARTPROPERTIES 5");
    WriteBytes(dir / "xlfd.bdf", std::vector<std::uint8_t>(text.begin(), text.end()));
    if (!Exists("/usr/bin/bdftopcf"))
        GTEST_SKIP() << "/usr/bin/bdftopcf is not there: tools/setup.sh installs xfonts-utils";
    ASSERT_EQ(testing_helpers::Run({"/usr/bin/bdftopcf", "-o", dir / "xlfd.pcf", dir / "xlfd.bdf"}).status, 0)
        << "tools/setup.sh installs xfonts-utils";
    const auto r = Cli({"make", "--font", dir / "xlfd.pcf", "--height", "16", "--no-fallback",
                        "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("encoding: Big5 (ETen) (Big5.ETen-0), read through iconv: 2 of"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(RecordIn(out, u'一'), Joined(kTree));
    EXPECT_EQ(RecordIn(out, u'ぁ'), Joined(kHiraganaA));

    const std::string taipei =
        std::string(GLYPHSMITH_TEST_FONTS) + "/usr/share/fonts/X11/misc/taipei16.pcf.gz";
    if (!Exists(taipei))
        GTEST_SKIP() << taipei << " is not there: tools/setup.sh unpacks xfonts-intl-chinese "
                                  "into build/test-fonts";
    TempDir real;
    const auto t = Cli({"make", "--font", taipei, "--height", "16", "--no-fallback", "-o",
                        real.path()});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("encoding: Big5 (ETen) (Big5.ETen-0), read through iconv: 13502 of the "
                         "set's 13911 codes are in the font"),
              std::string::npos)
        << t.out;
    // Standard Big5 and ETen's box drawing (0xF9F9).
    for (char16_t c : {u'一', u'中', u'═'})
        EXPECT_FALSE(InkRows(RecordIn(real, c)).empty()) << std::hex << unsigned(c);
}

TEST(CompressedFonts, AreReadWholeOnceAndAreTheSameAsUnpacked) {
    // A gzipped BDF, the same in Unix compress form (.Z), and the shinonome
    // kanji font as Debian installs it (.pcf.gz) give the banks their
    // unpacked files give.
    TempDir dir, packed, plain, bdfPacked, bdfPlain, bdfZ;
    BdfFont font;
    font.Glyphs = {{'A', kTree}, {0x3042, kHiraganaA}};
    WriteBdf(dir / "f.bdf", font);
    ASSERT_EQ(testing_helpers::Run({"/bin/sh", "-c", "gzip -c f.bdf > f.bdf.gz && compress -c f.bdf > f.bdf.Z && gzip -dc " + kMisc +
                                   "shnmk16.pcf.gz > shnmk16.pcf"},
                  dir.path())
                  .status,
              0);
    for (const auto& [font, out] : {std::pair{dir / "f.bdf.gz", &bdfPacked},
                                    std::pair{dir / "f.bdf", &bdfPlain},
                                    std::pair{dir / "f.bdf.Z", &bdfZ},
                                    std::pair{kMisc + "shnmk16.pcf.gz", &packed},
                                    std::pair{dir / "shnmk16.pcf", &plain}}) {
        const auto r = Cli({"make", "--font", font, "--height", "16", "--no-fallback", "-o",
                            out->path()});
        ASSERT_EQ(r.status, 0) << font << ": " << r.err;
    }
    for (const BankSpec& b : kBankTable) {
        EXPECT_EQ(ReadBytes(bdfPacked / b.FileName), ReadBytes(bdfPlain / b.FileName)) << b.FileName;
        EXPECT_EQ(ReadBytes(bdfZ / b.FileName), ReadBytes(bdfPlain / b.FileName)) << b.FileName;
        EXPECT_EQ(ReadBytes(packed / b.FileName), ReadBytes(plain / b.FileName)) << b.FileName;
    }
    EXPECT_EQ(RecordIn(bdfPacked, 0x3042), Joined(kHiraganaA));
    EXPECT_FALSE(InkRows(RecordIn(packed, u'漢')).empty());
}

TEST(CompressedFonts, ABombOrADamagedFileIsRefusedWithAMessage) {
    // 300 MiB of zeros in 300 KiB of gzip: refused once 256 MiB are out,
    // not inflated whole. A gzip file cut short: refused, not a crash.
    TempDir dir;
    ASSERT_EQ(testing_helpers::Run({"/bin/sh", "-c",
                   "head -c 300M /dev/zero | gzip -1 > bomb.pcf.gz && gzip -c " + kMisc +
                       "shnmk16.pcf.gz | head -c 2000 > cut.pcf.gz"},
                  dir.path())
                  .status,
              0);
    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case& c : {Case{"bomb.pcf.gz", "bomb.pcf.gz: its gzip data inflates to more than "
                                              "268435456 bytes, too large for a font file"},
                          Case{"cut.pcf.gz", "cut.pcf.gz: "}}) {
        TempDir out;
        const auto r = Cli({"make", "--font", dir / c.file, "--height", "16", "-o", out.path()});
        EXPECT_EQ(r.status, 2) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
        EXPECT_TRUE(out.List().empty()) << c.file;
    }
}

TEST(BitmapFamilies, AFamilyByNameDrawsAsTheStackOfItsFacesByFile) {
    TempDir dir;
    // A family of two faces at 16 px, a wide one and a half-width one, in a
    // fontconfig of its own that rejects bitmap fonts as Debian's does.
    BdfFont wide, half;
    wide.Family = half.Family = "Stack Test";
    wide.Glyphs = {{0x4E00, std::vector<std::string>(16, "################")},
                   {'A', std::vector<std::string>(16, "#..............#")}};
    half.Glyphs = {{'A', std::vector<std::string>(16, "#.#.#.#.")},
                   {'B', std::vector<std::string>(16, "##....##")}};
    WriteBdf(dir / "wide.bdf", wide);
    WriteBdf(dir / "half.bdf", half);
    const std::string conf = dir / "fonts.conf";
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" +
        dir.path() + "</dir><cachedir>" + dir.path() +
        "/cache</cachedir><selectfont><rejectfont><pattern><patelt name=\"scalable\"><bool>false"
        "</bool></patelt></pattern></rejectfont></selectfont></fontconfig>\n";
    WriteBytes(conf, std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::vector<std::string> env = {"FONTCONFIG_FILE=" + conf};
    mkdir((dir / "byname").c_str(), 0755);
    mkdir((dir / "byfile").c_str(), 0755);
    const ProcessResult byName = Cli({"make", "--font", "Stack Test", "--height", "16",
                                      "--no-fallback", "-o", dir / "byname"},
                                     env);
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_NE(byName.out.find("font: " + dir / "wide.bdf"), std::string::npos) << byName.out;
    EXPECT_NE(byName.out.find("with: Stack Test (half.bdf)"), std::string::npos) << byName.out;
    const ProcessResult byFile =
        Cli({"make", "--font", dir / "wide.bdf", "--fallback", dir / "half.bdf", "--height", "16",
             "--no-fallback", "-o", dir / "byfile"},
            env);
    ASSERT_EQ(byFile.status, 0) << byFile.err;
    for (const BankSpec& b : kBankTable)
        EXPECT_EQ(ReadBytes(dir / ("byname/" + std::string(b.FileName))),
                  ReadBytes(dir / ("byfile/" + std::string(b.FileName))))
            << b.FileName;
    // A name not installed is still refused, with the nearest names,
    // bitmap families among them.
    const ProcessResult unknown = Cli({"make", "--font", "Stack Tst", "--height", "16", "-o",
                                       dir / "byname"},
                                      env);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("stack test"), std::string::npos) << unknown.err;
}

TEST(FontNames, AFamilyOfTwoFoundriesIsNamedByEachAsAFontChooserWritesIt) {
    // A PCF Unifont of foundry GNU beside the OpenType one, whose foundry
    // is written "GNU " (a blank at its end): "Unifont [GNU]" is the bitmap
    // face, "Unifont [GNU ]" and "Unifont" the OpenType one, as a font
    // chooser lists them.
    TempDir fonts, out;
    std::filesystem::copy_file(kUnifont, fonts / "unifont.otf");
    BdfFont bitmap;
    bitmap.Family = "Unifont";
    bitmap.Foundry = "GNU";
    bitmap.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    // As Debian's xfonts-unifont has it: a PCF.
    TempDir source;
    WriteBdf(source / "unifont.bdf", bitmap);
    if (!Exists("/usr/bin/bdftopcf"))
        GTEST_SKIP() << "/usr/bin/bdftopcf is not there: tools/setup.sh installs xfonts-utils";
    ASSERT_EQ(testing_helpers::Run({"/usr/bin/bdftopcf", "-o", fonts / "unifont.pcf",
                                    source / "unifont.bdf"})
                  .status,
              0)
        << "tools/setup.sh installs xfonts-utils";
    for (const auto& [name, file] : {std::pair{"Unifont [GNU]", "unifont.pcf"},
                                      std::pair{"Unifont [gnu]", "unifont.pcf"},
                                      std::pair{"Unifont [GNU ]", "unifont.otf"},
                                      std::pair{"Unifont", "unifont.otf"}}) {
        const auto r = testing_helpers::Run(
            {kCli, "preview", "--font", name, "--height", "16", "-o", out / "p.png"}, "",
            OwnFontconfig(fonts));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find(std::string("font: ") + (fonts / file) + " "), std::string::npos)
            << name << "\n" << r.out;
        EXPECT_EQ(r.err.find("warning: no font named"), std::string::npos) << name << ": " << r.err;
    }
    // Every name `fonts` prints draws the face on its line, though both
    // faces' foundries read "GNU".
    const Listed listed = EachListedNameDrawsItsFace("Unifont", fonts, out);
    EXPECT_EQ(listed.Lines, 2) << listed.Out;
    EXPECT_EQ(listed.Names.size(), 2u) << listed.Out;
    // So does every name of --names, and each is there once, as --font
    // reads names: without case.
    const auto taken =
        testing_helpers::Run({kCli, "fonts", "--names", "Unifont"}, "", OwnFontconfig(fonts));
    ASSERT_EQ(taken.status, 0) << taken.err;
    std::istringstream names2(taken.out);
    std::set<std::string> folded;
    for (std::string name; std::getline(names2, name);) {
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower((unsigned char)c));
        EXPECT_TRUE(folded.insert(lower).second) << name << " twice:\n" << taken.out;
        const auto r = testing_helpers::Run(
            {kCli, "preview", "--font", name, "--height", "16", "-o", out / "p.png"}, "",
            OwnFontconfig(fonts));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err.find("warning: no font named"), std::string::npos) << name << ": " << r.err;
    }
    EXPECT_EQ(folded, (std::set<std::string>{"gnu unifont", "unifont", "unifont [gnu]"}))
        << taken.out;
}

TEST(FontNames, FoundriesThatDifferOnlyInCaseAreListedByNamesThatDrawEachFace) {
    // "acme" and "ACME" make a family each: --font reads names without
    // case, so each line of `fonts` names its face by a name that draws it.
    TempDir fonts, out;
    BdfFont lower, upper;
    lower.Family = upper.Family = "Casefold";
    lower.Foundry = "acme";
    upper.Foundry = "ACME";
    lower.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    upper.Glyphs = {{'A', std::vector<std::string>(16, "########")}};
    WriteBdf(fonts / "lower.bdf", lower);
    WriteBdf(fonts / "upper.bdf", upper);
    const Listed listed = EachListedNameDrawsItsFace("Casefold", fonts, out);
    EXPECT_EQ(listed.Files, (std::set<std::string>{fonts / "lower.bdf", fonts / "upper.bdf"}))
        << listed.Out;
}

TEST(BitmapFamilies, AFamilySeveralFoundriesMakeIsTakenFromTheOneWithTheStrikeAsked) {
    // Two foundries' "Gothic": one at 12 px only, with more faces, one at
    // 16 px. Asked at 16 px the second draws, and the run says so; at 12 px
    // the first.
    TempDir dir, out;
    BdfFont small, small2, large;
    small.Family = small2.Family = large.Family = "Gothic";
    small.Foundry = small2.Foundry = "aaa";
    large.Foundry = "zzz";
    small.Ascent = small2.Ascent = 10;
    small.Glyphs = {{'A', std::vector<std::string>(12, "#......#")}};
    small2.Glyphs = {{0x4E00, std::vector<std::string>(12, "############")}};
    large.Glyphs = {{'A', std::vector<std::string>(16, "#.#.#.#.")}};
    WriteBdf(dir / "small.bdf", small);
    WriteBdf(dir / "small2.bdf", small2);
    WriteBdf(dir / "large.bdf", large);
    for (const auto& [px, file] : {std::pair{"16", "large.bdf"}, std::pair{"12", "small2.bdf"}}) {
        const auto r = Cli({"preview", "--font", "Gothic", "--height", px, "-o", out / "p.png"},
                           OwnFontconfig(dir));
        EXPECT_EQ(r.status, 0) << px << ": " << r.err;
        EXPECT_NE(r.out.find("font: " + (dir / file)), std::string::npos) << px << "\n" << r.out;
        EXPECT_NE(r.err.find(std::string("took ") + (px == std::string("16") ? "zzz" : "aaa") +
                             "'s (drawn at " + px + " px"),
                  std::string::npos)
            << r.err;
    }
    // Two foundries alike in every way (a 16-px strike, one face each): the
    // first by name is taken, whatever order the files come in.
    BdfFont first, second;
    first.Family = second.Family = "Mincho";
    first.Foundry = "bbb";
    second.Foundry = "ccc";
    first.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
    second.Glyphs = {{'A', std::vector<std::string>(16, "########")}};
    WriteBdf(dir / "a-second.bdf", second);
    WriteBdf(dir / "b-first.bdf", first);
    const auto r = Cli({"preview", "--font", "Mincho", "--height", "16", "-o", out / "p.png"},
                       OwnFontconfig(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("font: " + (dir / "b-first.bdf")), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("took bbb's (drawn at 16 px; others: ccc"), std::string::npos) << r.err;
}

TEST(FontNames, AFacesSpacingIsItsOwnWhateverItsFamilysOtherFacesAre) {
    // The chooser marks a name by the face it draws: a char-cell or
    // monospaced bitmap face is fixed-width, a proportional one is not, and
    // a monospaced outline that fontconfig calls proportional for its
    // zero-width marks is fixed-width by its own fixed pitch.
    TempDir dir;
    for (const auto& [spacing, fixed] :
         {std::pair{"C", true}, std::pair{"M", true}, std::pair{"P", false}}) {
        BdfFont font;
        font.Spacing = spacing;
        font.Glyphs = {{'A', std::vector<std::string>(12, "#......#")},
                       {'i', std::vector<std::string>(12, std::string(spacing) == "P" ? ".#." : "...#....")}};
        const std::string path = dir / (std::string(spacing) + ".bdf");
        WriteBdf(path, font);
        EXPECT_EQ(IsFixedWidthFace(NamedFace{path, 0}), fixed) << spacing;
    }
    // The installed monospaced outlines this machine has (DejaVu is there
    // wherever fontconfig is; Noto's is the one fontconfig calls proportional).
    int outlines = 0;
    for (std::string name : {"DejaVu Sans Mono", "Noto Sans Mono"}) {
        const auto face = FaceOfName(TFont(), name);
        std::erase(name, ' ');
        if (!face || face->File.find(name) == std::string::npos)
            continue; // not installed: another face stands in
        ++outlines;
        EXPECT_TRUE(IsFixedWidthFace(*face)) << name << ": " << face->File;
    }
    if (outlines == 0)
        GTEST_SKIP() << "no monospaced outline installed (fonts-dejavu-core has one)";
}
