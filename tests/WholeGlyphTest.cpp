// One rule makes every glyph whole in its cell, whatever drew it: a bitmap
// strike taller than its em, a range's face, the font itself under the em
// layout; and a glyph a font maps but draws empty is missing, not blank.
#include "Helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_helpers;

namespace {

// An ideograph drawn as 16x16 dots, its first and last rows ink: a row cut
// off at either edge shows.
const std::vector<std::string> kIdeograph = {
    "################", "#..............#", "#.############.#", "#..............#",
    "#.....####.....#", "#.....#..#.....#", "#.....####.....#", "#..............#",
    "#..##########..#", "#......##......#", "#......##......#", "#......##......#",
    "#....######....#", "#..............#", "#..............#", "################"};
// A bracket 8 dots wide and 16 tall.
const std::vector<std::string> kBracket = {
    "....##..", "...##...", "..##....", "..##....", ".##.....", ".##.....",
    ".##.....", ".##.....", ".##.....", ".##.....", ".##.....", ".##.....",
    "..##....", "..##....", "...##...", "....##.."};

// The cell art of a design drawn whole, centred across by its advance.
std::string Whole(const std::vector<std::string>& rows) {
    std::string art;
    const std::size_t left = (16 - rows[0].size()) / 2;
    for (const std::string& r : rows)
        art += std::string(left, '.') + r + std::string(16 - left - r.size(), '.') + "\n";
    return art;
}

// A 16-dot strike whose line is 18 rows (ascent 14, descent 4), as some
// 12-point bitmap fonts are: its ideographs are 16x16 boxes reaching 2 rows
// below the baseline, and one bracket reaches 4 below. The line shared out
// over the em puts 12 rows above the baseline, which cuts every ideograph;
// 14 above keeps them all whole, and the bracket alone is not.
BdfFont TallLineStrike() {
    BdfFont f;
    f.Family = "Tall Line Song";
    f.PixelSize = 16;
    f.Ascent = 14;
    f.Descent = 4;
    for (char32_t cp : {U'字', U'国', U'木', U'永'})
        f.Glyphs.push_back({std::uint32_t(cp), kIdeograph, 2});
    f.Glyphs.push_back({'(', kBracket, 4});
    return f;
}

} // namespace

TEST(WholeGlyph, ABitmapStrikeTallerThanItsEmTakesTheBaselineMostOfItsGlyphsNeed) {
    // Under the em layout, by the font itself and as a range over another
    // font: the ideographs land dot for dot, the bracket is moved up on its
    // own, nothing is cut, and the run says so.
    TempDir dir;
    WriteBdf(dir / "song.bdf", TallLineStrike());
    struct Case {
        const char* name;
        std::vector<std::string> font;
        std::string source; // the report's source column for 字
    };
    for (const Case& c :
         {Case{"the font", {"--font", dir / "song.bdf", "--height", "16", "--layout", "em"},
               "font: Tall Line Song (song.bdf)"},
          Case{"a range",
               {"--font", kIpaGothic, "--height", "15", "--range",
                "CJK Unified Ideographs=" + dir / "song.bdf" + ",height=16,layout=em"},
               "range U+4E00-U+9FFF: Tall Line Song (song.bdf)"}}) {
        TempDir out;
        std::vector<std::string> args = {"make", "--no-fallback", "-o", out.path(), "--report",
                                         out / "report.tsv"};
        args.insert(args.end(), c.font.begin(), c.font.end());
        const auto r = Cli(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        for (char32_t cp : {U'字', U'国', U'永'})
            EXPECT_EQ(RecordIn(out, std::uint16_t(cp)), Whole(kIdeograph)) << c.name;
        const auto rows = ReportRows(out / "report.tsv");
        EXPECT_EQ(rows[U'字'][2], c.source) << c.name;
        EXPECT_EQ(rows[U'字'][4], "") << c.name << ": cut";
        EXPECT_EQ(BankCount(r.out, 2, " clipped"), 0) << c.name << "\n" << r.out;
        EXPECT_EQ(BankCount(r.out, 4, " clipped"), 0) << c.name << "\n" << r.out;
        if (c.source.starts_with("font:")) {
            EXPECT_EQ(RecordIn(out, '('), Whole(kBracket));
            EXPECT_EQ(rows['('][2], c.source + "; moved to be whole");
            EXPECT_EQ(BankCount(r.out, 0, " moved to be whole"), 1) << r.out;
            EXPECT_NE(r.out.find("em layout: bitmap strike, 5 glyphs, at em 16 px, baseline on "
                                 "row 14 (the em box's: 12); 1 moved on its own to be whole: "
                                 "U+0028 (\n"),
                      std::string::npos)
                << r.out;
        }
    }
}

TEST(WholeGlyph, AGlyphTheFontMapsButDrawsEmptyIsMissing) {
    // A pixel font that maps 字 to a glyph with no outline, and the
    // ideographic space and the blank braille pattern to the same glyph.
    // 字 has ink by nature: a fallback face draws it, and the bank's line
    // counts it; with --no-fallback it is blank, counted and warned of. The
    // two blanks by nature stay the font's.
    TempDir dir;
    WriteGridFont(dir / "grid.ttf", 8, 2048, "5B57,3000,2800");
    for (const bool fallback : {true, false}) {
        TempDir out;
        std::vector<std::string> args = {"make",     "--font",   dir / "grid.ttf",
                                         "--height", "16",       "-o",
                                         out.path(), "--report", out / "report.tsv"};
        if (!fallback)
            args.push_back("--no-fallback");
        const auto r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = ReportRows(out / "report.tsv");
        const auto& kanji = rows[0x5B57];
        EXPECT_NE(kanji[2].find("; empty in the font"), std::string::npos) << kanji[2];
        EXPECT_EQ(kanji[2].starts_with("fallback: "), fallback) << kanji[2];
        EXPECT_EQ(kanji[5] != "0", fallback) << "ink of 字: " << kanji[5];
        EXPECT_EQ(BankCount(r.out, 2, " empty in the font, drawn from fallback"), fallback ? 1 : 0)
            << r.out;
        EXPECT_EQ(BankCount(r.out, 2, " empty in the font, left blank"), fallback ? 0 : 1)
            << r.out;
        EXPECT_EQ(r.err.find("draws with no ink are left blank") != std::string::npos, !fallback)
            << r.err;
        for (char32_t blank : {U'\u3000', U'\u2800'})
            EXPECT_EQ(rows[blank][2], "font: Grid Test (grid.ttf)") << std::uint32_t(blank);
    }
}

TEST(WholeGlyph, LatinIsSetOnOneLineUnderTheEmLayout) {
    // DejaVu Sans and DejaVu Sans Mono at a 16-pixel em: their accented
    // lowercase letters reach a row past the cell on ASCII's own baseline,
    // so ASCII and the rest of Latin are drawn at the one em and baseline
    // that keeps them whole: é à ö ü ñ are e a o u n with an accent, row for
    // row, and an accented capital stands on its letter's baseline (drawn
    // smaller or its accent closer, never moved down).
    for (const std::string font : {kDejaVuSans, std::string("DejaVu Sans Mono")}) {
        SCOPED_TRACE(font);
        TempDir out;
        const auto r = Cli({"make", "--font", font, "--height", "16", "--layout", "em",
                            "--no-fallback", "-o", out.path(), "--report", out / "report.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        // One em and one baseline for both classes.
        std::vector<std::string> lines;
        for (const char* cls : {"ASCII", "other Latin, Greek, Cyrillic and punctuation"}) {
            const auto at = r.out.find(std::string("em layout: ") + cls + ", ");
            ASSERT_NE(at, std::string::npos) << r.out;
            const auto em = r.out.find(" glyphs, at em ", at);
            ASSERT_NE(em, std::string::npos) << r.out;
            lines.push_back(r.out.substr(em, r.out.find(" (", em) - em));
        }
        EXPECT_EQ(lines[0], lines[1]);
        for (auto [plain, accented] : {std::pair{U'e', U'é'}, std::pair{U'a', U'à'},
                                       std::pair{U'o', U'ö'}, std::pair{U'u', U'ü'},
                                       std::pair{U'n', U'ñ'}}) {
            const std::string p = RecordIn(out, std::uint16_t(plain)),
                              a = RecordIn(out, std::uint16_t(accented));
            for (int row : InkRows(p))
                EXPECT_EQ(a.substr(std::size_t(row) * 17, 17), p.substr(std::size_t(row) * 17, 17))
                    << "row " << row << "\n" << p << "\n" << a;
        }
        const auto rows = ReportRows(out / "report.tsv");
        for (auto [plain, accented] : {std::pair{U'A', U'À'}, std::pair{U'E', U'É'},
                                       std::pair{U'O', U'Ö'}}) {
            EXPECT_EQ(InkRows(RecordIn(out, std::uint16_t(accented))).back(),
                      InkRows(RecordIn(out, std::uint16_t(plain))).back())
                << std::uint32_t(accented);
            EXPECT_EQ(rows[accented][4], "") << std::uint32_t(accented) << " is cut";
            EXPECT_EQ(rows[accented][2].find("; moved to be whole"), std::string::npos)
                << rows[accented][2];
        }
    }
}

TEST(WholeGlyph, AClassDrawnSmallerSitsAsNearTheEmBoxsBaselineAsKeepsItWhole) {
    // ASCII reaching one em above the baseline and 0.7 below: no baseline
    // keeps it whole at 16 px, so it is drawn at em 9, where it needs rows
    // 1-9 above and 10-15 below. The em box's baseline is row 15; the
    // nearest that keeps them whole is row 10, not the far end of the room.
    TempDir out;
    WriteReachFont(out / "reach.ttf", 1000, 700);
    const auto r = Cli({"make", "--font", out / "reach.ttf", "--height", "16", "--layout", "em",
                        "--no-fallback", "-o", out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("em layout: ASCII, 94 glyphs, at em 9 px, baseline on row 10 (the em "
                         "box's: 15)\n"),
              std::string::npos)
        << r.out;
    const auto rows = ReportRows(out / "report.tsv");
    for (char32_t cp = 0x21; cp < 0x7F; ++cp)
        EXPECT_EQ(rows[cp][4], "") << std::uint32_t(cp) << " is cut";
}

TEST(WholeGlyph, AGlyphMovedOnItsOwnIsDrawnAtItsClasssEm) {
    // ASCII reaching 1.1 em above the baseline and 0.3 below is drawn at em
    // 11 to be whole on one baseline. § reaches 1.3 em above: not whole on
    // that baseline, it is moved on its own, at the class's em (14 rows, as
    // A's 1.1 em is 12), not at the largest em from the font's own that fits
    // the cell (12 px: 16 rows), which would draw it larger than its class.
    TempDir out;
    WriteReachFont(out / "reach.ttf", 1100, 300, "A7:1300:0");
    const auto r = Cli({"make", "--font", out / "reach.ttf", "--height", "16", "--layout", "em",
                        "--no-fallback", "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("at em 11 px, baseline on row 13 (the em box's: 15); 1 moved on its own "
                         "to be whole: U+00A7 §"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(InkRows(RecordIn(out, 'A')).size(), 12u) << RecordIn(out, 'A');
    EXPECT_EQ(InkRows(RecordIn(out, 0xA7)).size(), 14u) << RecordIn(out, 0xA7);
}

TEST(WholeGlyph, TheLineLayoutSaysWhichOfTheFontsOwnAsciiItCuts) {
    // A 16-dot font whose g reaches 4 rows below the baseline, 2 more than
    // its line: the line layout cuts it and says so with the layout that
    // does not; the em layout moves it up, whole, and says nothing.
    TempDir dir;
    BdfFont f;
    f.Glyphs = {{'g', std::vector<std::string>(10, "#......#"), 4},
                {'h', std::vector<std::string>(12, "#......#"), 0}};
    WriteBdf(dir / "low.bdf", f);
    for (const char* layout : {"line", "em"}) {
        TempDir out;
        const auto r = Cli({"make", "--font", dir / "low.bdf", "--height", "16", "--layout", layout,
                            "--no-fallback", "-o", out.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        const bool line = std::string(layout) == "line";
        EXPECT_EQ(r.err.find("warning: the line layout cuts 1 of the font's own glyphs (g); "
                             "--layout em draws them whole\n") != std::string::npos,
                  line)
            << r.err;
        EXPECT_EQ(BankCount(r.out, 0, " clipped"), line ? 1 : 0) << r.out;
        EXPECT_EQ(InkRows(RecordIn(out, 'g')).size(), line ? 8u : 10u) << RecordIn(out, 'g');
    }
    // In Japanese under a Japanese messages language, words and sentence.
    TempDir out;
    const auto ja = Cli({"make", "--font", dir / "low.bdf", "--height", "16", "--no-fallback", "-o",
                         out.path()},
                        {"LC_ALL=C.UTF-8", "LANGUAGE=ja"});
    ASSERT_EQ(ja.status, 0) << ja.err;
    EXPECT_NE(ja.err.find("警告: 行の配置ではフォント自身のグリフが 1 個切れます (g)。--layout em "
                          "なら欠けずに描かれます\n"),
              std::string::npos)
        << ja.err;
}

TEST(WholeGlyph, FallbackLatinComesFromAFaceMadeForTextBeforeACjkFacesLatin) {
    // Two system faces with Latin letters: one with ideographs and kana
    // too, one with Latin alone; a font with neither. Whatever order
    // fontconfig gives them (both arrangements of names are tried), the
    // letters come from the Latin face (pinyin's ǎ and IPA's ɑ as a does)
    // and the kana from the CJK one.
    const std::vector<std::string> box16(16, "################");
    const std::vector<std::string> bar16(16, "#...............");
    for (const auto& [cjkName, latinName] : {std::pair{"Alpha Kanji", "Zulu Latin"},
                                             std::pair{"Zulu Kanji", "Alpha Latin"}}) {
        TempDir dir, fonts, out;
        BdfFont font;
        font.Glyphs = {{0x5B57, box16}};
        WriteBdf(dir / "font.bdf", font);
        BdfFont cjk, latin;
        cjk.Family = cjkName;
        latin.Family = latinName;
        cjk.Glyphs = {{0x4E00, box16}, {0x3042, box16}, {'a', box16}, {0x01CE, box16},
                      {0x0251, box16}};
        latin.Glyphs = {{'a', bar16}, {0x01CE, bar16}, {0x0251, bar16}};
        WriteBdf(fonts / "cjk.bdf", cjk);
        WriteBdf(fonts / "latin.bdf", latin);
        const auto r = testing_helpers::Run({kCli, "make", "--font", dir / "font.bdf", "--height",
                                             "16", "-o", out.path(), "--report",
                                             out / "report.tsv"},
                                            "", OwnFontconfig(fonts));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = ReportRows(out / "report.tsv");
        for (std::size_t cu : {std::size_t('a'), std::size_t(0x01CE), std::size_t(0x0251)})
            EXPECT_EQ(rows[cu][2], std::string("fallback: ") + latinName + " (latin.bdf)")
                << cjkName << " " << std::hex << cu;
        EXPECT_EQ(rows[0x3042][2], std::string("fallback: ") + cjkName + " (cjk.bdf)") << cjkName;
    }
}

TEST(WholeGlyph, ACounterHintingClosesIsFoundAndMended) {
    // WenQuanYi Zen Hei's own hinting at 12 pixels draws e with its eye open
    // to the side and a with its bowl filled: found as lost strokes, drawn
    // again with counters, and with --keep-hinting only counted.
    for (const bool keep : {false, true}) {
        TempDir out;
        std::vector<std::string> args = {"make",     "--font", "WenQuanYi Zen Hei", "--height",
                                         "12",       "--no-fallback", "-o", out.path(),
                                         "--report", out / "report.tsv"};
        if (keep)
            args.push_back("--keep-hinting");
        const auto r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = ReportRows(out / "report.tsv");
        for (char32_t cp : {U'a', U'e'}) {
            EXPECT_EQ(rows[cp][6], keep ? "yes" : "repaired") << char(cp);
            // The glyph's paper closed in by ink: a hole, where it was mended.
            const std::string art = RecordIn(out, std::uint16_t(cp));
            bool hole = false;
            for (std::size_t at = 17; at + 18 < art.size() && !hole; ++at)
                if (art[at] == '.' && art[at - 1] == '#' && art[at + 1] != '\n') {
                    // A paper pixel whose row and column both meet ink on
                    // each side is inside the letter's bowl or eye.
                    const std::size_t row = at / 17, col = at % 17;
                    auto inkAt = [&](std::size_t r, std::size_t c) { return art[r * 17 + c] == '#'; };
                    bool up = false, down = false, right = false;
                    for (std::size_t r = 0; r < row; ++r) up = up || inkAt(r, col);
                    for (std::size_t r = row + 1; r < 16; ++r) down = down || inkAt(r, col);
                    for (std::size_t c = col + 1; c < 16; ++c) right = right || inkAt(row, c);
                    hole = up && down && right;
                }
            EXPECT_TRUE(hole || keep) << char(cp) << "\n" << art;
        }
    }
}
