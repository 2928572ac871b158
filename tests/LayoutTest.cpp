// Japanese fonts at the size of their design: the em-box layout and the
// advice a refused size gets.
#include "Helpers.h"

#include "bank/Bank.h"
#include "faces/PixelGrid.h"

#include <numeric>

#include <gtest/gtest.h>

#include <optional>

using namespace testing_helpers;

namespace {





// DejaVu Sans (2048 units an em) with the OS/2 table's metrics set: a tall
// line (usWinAscent + usWinDescent) as current CJK fonts have, and a
// typographic ascender and descender.
std::vector<std::uint8_t> DejaVuWithMetrics(int typoAscender, int typoDescender, int winAscent,
                                            int winDescent) {
    auto d = ReadBytes(kDejaVuSans);
    const std::size_t tables = std::size_t(d[4]) << 8 | d[5];
    auto put16 = [&](std::size_t at, int v) {
        d[at] = std::uint8_t(unsigned(v) >> 8);
        d[at + 1] = std::uint8_t(v);
    };
    for (std::size_t i = 0, at = 12; i < tables; ++i, at += 16) {
        if (std::string(d.begin() + long(at), d.begin() + long(at) + 4) != "OS/2")
            continue;
        const std::size_t os2 = std::size_t(d[at + 8]) << 24 | std::size_t(d[at + 9]) << 16 |
                                std::size_t(d[at + 10]) << 8 | d[at + 11];
        put16(os2 + 68, typoAscender);
        put16(os2 + 70, typoDescender);
        put16(os2 + 74, winAscent);
        put16(os2 + 76, winDescent);
    }
    return d;
}

// font with one more table: the table directory rebuilt, every table moved
// behind it, the new one last (checksums are not checked by the rasteriser).
std::vector<std::uint8_t> WithTable(const std::vector<std::uint8_t>& font, const char* tag,
                                    const std::vector<std::uint8_t>& table) {
    auto u16 = [&](std::size_t at) { return std::size_t(font[at]) << 8 | font[at + 1]; };
    auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    auto put32 = [](std::vector<std::uint8_t>& d, std::size_t at, std::size_t v) {
        for (int k = 0; k < 4; ++k)
            d[at + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
    };
    const std::size_t tables = u16(4);
    std::vector<std::uint8_t> out(font.begin(), font.begin() + 12);
    out[4] = std::uint8_t((tables + 1) >> 8);
    out[5] = std::uint8_t(tables + 1);
    out.resize(12 + 16 * (tables + 1));
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + 16 * i, offset = u32(rec + 8), length = u32(rec + 12);
        std::copy(font.begin() + long(rec), font.begin() + long(rec) + 16, out.begin() + long(rec));
        while (out.size() % 4)
            out.push_back(0);
        put32(out, rec + 8, out.size());
        out.insert(out.end(), font.begin() + long(offset), font.begin() + long(offset + length));
    }
    while (out.size() % 4)
        out.push_back(0);
    const std::size_t rec = 12 + 16 * tables;
    std::copy(tag, tag + 4, out.begin() + long(rec));
    put32(out, rec + 8, out.size());
    put32(out, rec + 12, table.size());
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

// A BASE table whose horizontal axis gives Han ideographs an ideographic em
// box from ideo (bottom) to idtp (top), or to the bottom plus the em
// without idtp.
std::vector<std::uint8_t> BaseTable(int ideo, std::optional<int> idtp) {
    std::vector<std::uint8_t> t;
    auto put16 = [&](int v) {
        t.push_back(std::uint8_t(unsigned(v) >> 8));
        t.push_back(std::uint8_t(v));
    };
    auto tag = [&](const char* s) { t.insert(t.end(), s, s + 4); };
    const int tags = idtp ? 2 : 1;
    put16(1), put16(0), put16(8), put16(0);              // header: the horizontal axis at 8
    put16(4), put16(4 + 2 + 4 * tags);                   // axis: tag list, script list
    put16(tags), tag("ideo");                            // tag list
    if (idtp)
        tag("idtp");
    put16(1), tag("hani"), put16(8);                     // script list: hani's script at +8
    put16(6), put16(0), put16(0);                        // script: its values at +6
    put16(0), put16(tags), put16(4 + 2 * tags);          // values: the coordinates follow
    if (idtp)
        put16(4 + 2 * tags + 4);
    put16(1), put16(ideo);                               // coordinates, format 1
    if (idtp)
        put16(1), put16(*idtp);
    return t;
}

} // namespace

TEST(EmLayout, TheBaseTablesIdeographicEmBoxComesFirst) {
    // The same tall-lined DejaVu Sans copy (typo ascender 1638 of 2048: a
    // baseline at row 13) with a BASE table: its box places the baseline.
    struct Case {
        const char* name;
        int ideo;
        std::optional<int> idtp;
        int baseline;
    };
    for (const Case& c : {Case{"ideo -700, idtp 1000 (a 1700-unit box shared over the em)", -700,
                               1000, 9},
                          Case{"ideo -700 alone: the box's top is the em above it", -700,
                               std::nullopt, 11}}) {
        TempDir dir, out;
        WriteBytes(dir / "base.ttf",
                   WithTable(DejaVuWithMetrics(1638, -410, 2900, 700), "BASE",
                             BaseTable(c.ideo, c.idtp)));
        const auto r = Cli({"make", "--font", dir / "base.ttf", "--height", "16", "--layout", "em",
                            "--no-fallback", "-o", out.path()});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        // ∎ (U+220E, a symbol on the baseline, 8 rows tall) keeps the em
        // box; the font's running text is placed as a class
        // (EmLayout.RunningTextIsWhole...).
        EXPECT_EQ(InkRows(RecordIn(out, 0x220E)).back(), c.baseline - 1) << c.name;
    }
}

TEST(EmLayout, AGlyphSitsByTheFontsEmBoxWhereTheLineIsTooTall) {
    // The line is 3,600 units (28 px at a 16-px em): refused by the line
    // layout. The em layout places the em box, and so the baseline, by the
    // typographic ascender where ascender and descender add up to the em,
    // else by the line's ascent and descent shared out over the em.
    struct Case {
        const char* name;
        int typoAscender, typoDescender;
        int baseline; // row of the baseline: 'A' ends on the row above
    };
    for (const Case& c : {Case{"typo 1638/-410", 1638, -410, 13},
                          Case{"typo 1843/-205", 1843, -205, 14},
                          Case{"typo not the em: line 2900/700 shared", 1500, -300, 13}}) {
        TempDir dir, line, em;
        WriteBytes(dir / "tall.ttf", DejaVuWithMetrics(c.typoAscender, c.typoDescender, 2900, 700));
        const auto refused =
            Cli({"make", "--font", dir / "tall.ttf", "--height", "16", "-o", line.path()});
        EXPECT_EQ(refused.status, 3) << c.name;
        EXPECT_NE(refused.err.find("(text height 28 px; the cell takes 10 to 16 px; largest "
                                   "accepted: --height 9, or --height 16 --layout em)"),
                  std::string::npos)
            << c.name << ": " << refused.err;
        const auto r = Cli({"make", "--font", dir / "tall.ttf", "--height", "16", "--layout", "em",
                            "--no-fallback", "-o", em.path()});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("em 16 px, Font size: 12pt / 16px"), std::string::npos) << r.out;
        EXPECT_EQ(InkRows(RecordIn(em, 0x2126)).back(), c.baseline - 1) << c.name;
        // The font's ASCII is placed as a class, on one baseline, whole: g's
        // descender is no longer cut at the cell's foot.
        const std::string said = "em layout: ASCII, ";
        const auto at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << r.out;
        const auto row = r.out.find("baseline on row ", at);
        const int baseline = std::stoi(r.out.substr(row + 16));
        EXPECT_EQ(InkRows(RecordIn(em, 'A')).back(), baseline - 1) << c.name;
        EXPECT_EQ(InkRows(RecordIn(em, 'x')).back(), baseline - 1) << c.name;
        EXPECT_GT(InkRows(RecordIn(em, 'g')).back(), baseline) << c.name;
        EXPECT_LE(InkRows(RecordIn(em, 'g')).back(), 15) << c.name;
        // The capitals of straight edges are one height on that baseline,
        // W's advance as wide as the em notwithstanding: ASCII letters are
        // never taken for a full-width design.
        const std::vector<int> h = InkRows(RecordIn(em, 'H'));
        for (char capital : std::string("EFIKLMNTVWXYZ")) {
            const std::vector<int> rows = InkRows(RecordIn(em, std::uint16_t(capital)));
            EXPECT_EQ(rows.front(), h.front()) << c.name << ": " << capital;
            EXPECT_EQ(rows.back(), h.back()) << c.name << ": " << capital;
        }
    }
}

TEST(EmLayout, ABitmapFontsPixelSizeIsItsEmAndTheLineLayoutIsUnchanged) {
    // A 16-pixel bitmap font whose line is 18 (ascent 14, descent 4): the line
    // layout refuses it; the em layout gives the 16 pixels by its ascent and
    // descent, 12 and 4 once shared out (14 * 16 / 18 = 12.4).
    TempDir dir, em, line;
    BdfFont font;
    font.Ascent = 14;
    font.Descent = 4;
    font.Glyphs = {{'A', std::vector<std::string>(18, "#......#")}};
    std::string text = BdfText(font);
    text.replace(text.find("SIZE 18 75 75"), 13, "SIZE 16 75 75");
    text.replace(text.find("PIXEL_SIZE 18"), 13, "PIXEL_SIZE 16");
    WriteBytes(dir / "tall.bdf", std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(Cli({"make", "--font", dir / "tall.bdf", "--height", "16", "-o", line.path()}).status,
              3);
    const auto r = Cli({"make", "--font", dir / "tall.bdf", "--height", "16", "--layout", "em",
                        "--no-fallback", "-o", em.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The 18-row glyph box, its top 14 rows above the baseline at row 12:
    // rows -2 to 15, cut at the top.
    EXPECT_EQ(InkRows(RecordIn(em, 'A')), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                            12, 13, 14, 15}));
    EXPECT_NE(r.out.find("1 clipped"), std::string::npos) << r.out;
}

TEST(EmLayout, ABitmapFontWithATallLineButGlyphsThatFitHasNoneCut) {
    // Ascent 14 and descent 4 (a line of 18) at a 16-pixel em, but no glyph
    // reaches above 14 or below 2: the baseline goes to row 14, where every
    // glyph box fits, not to row 12 where the line shared out would put it.
    TempDir dir, em;
    std::string text = "STARTFONT 2.1\nFONT -test-tall-medium-r-normal--16-160-75-75-c-160-ISO10646-1\n"
                       "SIZE 16 75 75\nFONTBOUNDINGBOX 16 18 0 -4\nSTARTPROPERTIES 6\n"
                       "PIXEL_SIZE 16\nFONT_ASCENT 14\nFONT_DESCENT 4\nFAMILY_NAME \"Tall\"\n"
                       "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                       "ENDPROPERTIES\nCHARS 2\n";
    auto glyph = [&](int cu, int w, int h, int y, const char* row) {
        text += "STARTCHAR c" + std::to_string(cu) + "\nENCODING " + std::to_string(cu) +
                "\nSWIDTH 1000 0\nDWIDTH " + std::to_string(w) + " 0\nBBX " + std::to_string(w) +
                " " + std::to_string(h) + " 0 " + std::to_string(y) + "\nBITMAP\n";
        for (int i = 0; i < h; ++i)
            text += std::string(row) + "\n";
        text += "ENDCHAR\n";
    };
    glyph(0x6C38, 16, 16, -2, "FFFF"); // a kanji's box: rows 14 above, 2 below
    glyph('g', 8, 6, -2, "81");        // a descender: 4 above, 2 below
    text += "ENDFONT\n";
    WriteBytes(dir / "tall.bdf", std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto r = Cli({"make", "--font", dir / "tall.bdf", "--height", "16", "--layout", "em",
                        "--no-fallback", "-o", em.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every bank's line: nothing clipped.
    std::size_t unclipped = 0;
    for (std::size_t at = 0; (at = r.out.find(" blank, 0 clipped,", at)) != std::string::npos; ++at)
        ++unclipped;
    EXPECT_EQ(unclipped, kBankTable.size()) << r.out;
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(InkRows(RecordIn(em, 0x6C38)), all);
    EXPECT_EQ(InkRows(RecordIn(em, 'g')), (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST(SizeAdvice, ARefusedSizeNamesTheNearestAcceptedUnderBothLayouts) {
    TempDir out;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c :
         {Case{{"--font", "IPAGothic", "--height", "20"},
               "the font is too large (text height 22 px; the cell takes 10 to 16 px; largest "
               "accepted: --height 15, or --height 16 --layout em); no bank written"},
          Case{{"--font", "IPAGothic", "--height", "6"},
               "the font is too small (text height 6 px; the cell takes 10 to 16 px; smallest "
               "accepted: --height 9, or --height 10 --layout em); no bank written"},
          Case{{"--font", "IPAGothic", "--height", "17", "--layout", "em"},
               "(em 17 px; the cell takes 10 to 16 px; largest accepted: --height 15 --layout "
               "line, or --height 16 --layout em)"}}) {
        std::vector<std::string> args = {"make"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", out.path()});
        const auto r = Cli(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(out.List().empty());
    }
}

TEST(FallbackFit, NoFallbackGlyphIsCutAndAMarkIsCentredByItsInk) {
    // A 16-pixel bitmap font with one glyph, DejaVu Sans named behind it. At
    // the em that fits the font's line (14), Ǖ's accents reach above the cell
    // but the cell has room for it: it is moved down, at that em. Ǆ is wider
    // than the cell: it comes at the largest smaller em at which it fits.
    // The combining acute accent has no advance: it is centred by its ink.
    // The font's own glyph keeps the cell rule and is cut.
    TempDir dir, out;
    BdfFont font;
    font.Glyphs = {{'A', std::vector<std::string>(16, "#................#")}};
    WriteBdf(dir / "font.bdf", font);
    const auto r = Cli({"make", "--font", dir / "font.bdf", "--fallback", kDejaVuSans, "--height",
                        "16", "--no-fallback", "-o", out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = ReportRows(out / "report.tsv");
    ASSERT_EQ(rows.size(), 0xA000u);
    int fallbackRows = 0;
    for (const auto& fields : rows)
        if (fields[2].starts_with("fallback:")) {
            ++fallbackRows;
            EXPECT_EQ(fields[4], "") << fields[0] << " is cut";
        }
    EXPECT_GT(fallbackRows, 2000);
    EXPECT_EQ(rows['A'][2], "font: Test Bits (font.bdf)");
    EXPECT_EQ(rows['A'][4], "left,right");
    EXPECT_EQ(rows[U'Ǖ'][2], "fallback: DejaVu Sans (DejaVuSans.ttf); moved to be whole");
    EXPECT_EQ(rows[U'Ǆ'][2], "fallback: DejaVu Sans (DejaVuSans.ttf); moved to be whole; drawn "
                             "smaller to be whole");
    // Each is counted on its bank's line, as the report marks it.
    int moved = 0, smaller = 0;
    for (const auto& fields : rows) {
        moved += fields[2].find("; moved to be whole") != std::string::npos;
        smaller += fields[2].find("; drawn smaller to be whole") != std::string::npos;
    }
    int movedSaid = 0, smallerSaid = 0;
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        movedSaid += BankCount(r.out, row, " moved to be whole");
        smallerSaid += BankCount(r.out, row, " drawn smaller to be whole");
    }
    EXPECT_EQ(movedSaid, moved) << r.out;
    EXPECT_EQ(smallerSaid, smaller) << r.out;
    // The mark: its ink's margins to the left and right differ by at most one.
    const std::string mark = RecordIn(out, 0x0301);
    int first = 16, last = -1;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (mark[std::size_t(r) * 17 + std::size_t(c)] == '#')
                first = std::min(first, c), last = std::max(last, c);
    ASSERT_GE(last, 0) << mark;
    EXPECT_LE(std::abs(first - (15 - last)), 1) << mark;
}

TEST(JapaneseForms, KanjiAndKanaComeFirstFromAFaceMadeForJapanese) {
    // Two system faces with the same kanji, kana and a Latin letter, one of
    // them tagged JP in its family name; a font with neither. Whatever order
    // fontconfig gives them, the kanji and the kana come from the JP face,
    // and the letter from the face fontconfig ranks first. Both arrangements
    // of names and files are tried, so that fontconfig puts the other face
    // first in one of them.
    const std::vector<std::string> box16(16, "################");
    const std::vector<std::string> bar16(16, "#...............");
    std::vector<std::string> letterFaces;
    for (const auto& [jpName, otherName] : {std::pair{"Alpha Kanji JP", "Zulu Kanji SC"},
                                            std::pair{"Zulu Kanji JP", "Alpha Kanji SC"}}) {
        TempDir dir, fonts, out;
        BdfFont font;
        font.Glyphs = {{'A', std::vector<std::string>(16, "#......#")}};
        WriteBdf(dir / "font.bdf", font);
        BdfFont jp, other;
        jp.Family = jpName;
        other.Family = otherName;
        jp.Glyphs = {{0x6728, box16}, {0x3042, box16}, {'B', box16}};
        other.Glyphs = {{0x6728, bar16}, {0x3042, bar16}, {'B', bar16}};
        WriteBdf(fonts / "a.bdf", std::string(jpName).starts_with("Alpha") ? jp : other);
        WriteBdf(fonts / "b.bdf", std::string(jpName).starts_with("Alpha") ? other : jp);
        const auto r = testing_helpers::Run({kCli, "make", "--font", dir / "font.bdf", "--height", "16", "-o",
                            out.path(), "--report", out / "report.tsv"},
                           "", OwnFontconfig(fonts));
        ASSERT_EQ(r.status, 0) << r.err;
        std::string boxArt;
        for (const auto& row : box16)
            boxArt += row + "\n";
        EXPECT_EQ(RecordIn(out, 0x6728), boxArt) << jpName;
        EXPECT_EQ(RecordIn(out, 0x3042), boxArt) << jpName;
        const std::string source = ReportRows(out / "report.tsv")['B'][2];
        ASSERT_TRUE(source.starts_with("fallback: ")) << source;
        letterFaces.push_back(source.substr(10, source.find(" (") - 10));
    }
    // fontconfig ranked the JP face first for the letter in one arrangement
    // and the other face in the other: the kanji did not follow that rank.
    ASSERT_EQ(letterFaces.size(), 2u);
    EXPECT_NE(letterFaces[0].substr(letterFaces[0].size() - 2),
              letterFaces[1].substr(letterFaces[1].size() - 2))
        << letterFaces[0] << " / " << letterFaces[1];
}

TEST(EmLayout, APixelFontDrawnOnItsGridFillsTheCellWithNothingCut) {
    // DotGothic16 (unpacked by tools/setup.sh): a font drawn on a 16-dot grid,
    // whose line (1160 + 288 per 1000) the line layout refuses at 16 pixels.
    // Its BASE table puts the em box at -120..880; its hinting draws the kana
    // and kanji one row higher than that at 16 pixels, and the box follows
    // them, so none of its glyphs from U+3000 on is cut.
    const std::string font = std::string(GLYPHSMITH_TEST_FONTS) +
                             "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
    if (!Exists(font))
        GTEST_SKIP() << font << " is not there: tools/setup.sh unpacks fonts-dotgothic16 into "
                                "build/test-fonts";
    TempDir line, em;
    const auto refused = Cli({"make", "--font", font, "--height", "16", "-o", line.path()});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("text height 24 px"), std::string::npos) << refused.err;
    const auto r = Cli({"make", "--font", font, "--height", "16", "--layout", "em",
                        "--no-fallback", "-o", em.path(), "--report", em / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = ReportRows(em / "report.tsv");
    ASSERT_EQ(rows.size(), 0xA000u);
    int cut = 0, drawn = 0;
    for (std::size_t cu = 0x3000; cu < rows.size(); ++cu)
        if (rows[cu][2].starts_with("font:")) {
            ++drawn;
            cut += !rows[cu][4].empty();
        }
    EXPECT_GT(drawn, 6000);
    EXPECT_EQ(cut, 0);
    // Its ASCII keeps the 16-pixel em and the em box's baseline, which every
    // glyph but the low line fits ($ takes all 16 rows): the low line alone
    // is moved up to the cell's last row, not the whole class made smaller.
    EXPECT_NE(r.out.find("em layout: ASCII, 94 glyphs, at em 16 px, baseline on row 15 (the em "
                         "box's: 15); 1 moved on its own to be whole: U+005F _\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(InkRows(RecordIn(em, '_')), std::vector<int>{15});
    EXPECT_EQ(InkRows(RecordIn(em, '$')).front(), 0);
    EXPECT_EQ(InkRows(RecordIn(em, '$')).back(), 15);
    EXPECT_EQ(InkRows(RecordIn(em, 'H')).back(), 14);
    EXPECT_EQ(RecordIn(em, 0x3042), Art({"......#.........", "......#.........", "......#.........",
                                         "..############..", "......#.........", "......#.....#...",
                                         "......####.#....", "....###...###...", "...#..#...#..#..",
                                         "..#...#..#....#.", ".#....#..#....#.", ".#....#.#.....#.",
                                         ".#....##......#.", ".#...##......#..", "..###..#....#...",
                                         ".........###...."}));
}

TEST(PixelFont, AGridFontIsExactAtWholeMultiplesAndWarnedOffThem) {
    // Fonts drawn on a grid: 8 dots an em in 2048 units (256 a dot), and 16
    // in 1000 (62.5 a dot, rounded). U+6C38 is a checkerboard of 8x8 dots.
    TempDir fonts;
    WriteGridFont(fonts / "grid8.ttf", 8, 2048);
    WriteGridFont(fonts / "grid16.ttf", 16, 1000);
    struct Case {
        const char* font;
        std::vector<std::string> args;
        int status;
        const char* says; // on standard error; nullptr: no word of a grid
    };
    for (const Case& c : {
             Case{"grid8.ttf", {"--height", "16"}, 0, nullptr},
             Case{"grid8.ttf", {"--height", "10"}, 0,
                  "warning: the font is drawn on a grid of 8 dots an em: at em 10 px, 1.25 times "
                  "the grid, its dots are drawn unevenly; whole multiples that fit: --height 16\n"},
             Case{"grid8.ttf", {"--height", "12", "--layout", "em"}, 0,
                  "at em 12 px, 1.5 times the grid"},
             Case{"grid8.ttf", {"--height", "8"}, 3,
                  "(text height 8 px; the cell takes 10 to 16 px; whole multiples of the font's "
                  "grid (8 dots an em) that fit: --height 16; off the grid, its dots drawn "
                  "unevenly, smallest accepted: --height 10, or --height 10 --layout em)"},
             Case{"grid16.ttf", {"--height", "16"}, 0, nullptr},
             Case{"grid16.ttf", {"--height", "12"}, 0,
                  "grid of 16 dots an em: at em 12 px, 0.75 times the grid"},
         }) {
        TempDir out;
        std::vector<std::string> args = {"make", "--font", fonts / c.font, "--no-fallback"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", out.path()});
        const auto r = Cli(args);
        const std::string name = std::string(c.font) + " " + c.args[1];
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        if (c.says)
            EXPECT_NE(r.err.find(c.says), std::string::npos) << name << ": " << r.err;
        else
            EXPECT_EQ(r.err.find("dots an em"), std::string::npos) << name << ": " << r.err;
    }
    // At twice its grid every dot is a square of 2x2 pixels.
    TempDir out;
    ASSERT_EQ(Cli({"make", "--font", fonts / "grid8.ttf", "--height", "16", "--no-fallback", "-o",
                   out.path()})
                  .status,
              0);
    std::string board;
    for (int r = 0; r < 16; ++r)
        board += std::string(r / 2 % 2 ? "..##..##..##..##" : "##..##..##..##..") + "\n";
    EXPECT_EQ(RecordIn(out, 0x6C38), board);
}

TEST(PixelFont, FontsDrawnFreelyAreNotTakenForGridFonts) {
    // An outline font drawn freely, and a few boxes off any grid: neither is
    // warned of. DotGothic16, a 16-dot design whose outlines keep no grid of
    // font units but are dots' edges alone, is known for its 16 dots.
    TempDir fonts;
    try {
        WriteBoxFont(fonts / "boxes.ttf", "41=100:0:460:700,42=100:0:530:740+130:300:400:380");
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what() << " (tools/setup.sh installs python3-fonttools)";
    }
    const std::string dotGothic = std::string(GLYPHSMITH_TEST_FONTS) +
                                  "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
    for (const std::string& font : {kDejaVuSans, fonts / "boxes.ttf", dotGothic}) {
        if (font == dotGothic && !Exists(dotGothic))
            GTEST_SKIP() << dotGothic << " is not there: tools/setup.sh unpacks fonts-dotgothic16 "
                                         "into build/test-fonts";
        TempDir out;
        const auto r = Cli({"make", "--font", font, "--height", "13", "--layout", "em",
                            "--no-fallback", "-o", out.path()});
        EXPECT_EQ(r.status, 0) << font << ": " << r.err;
        if (font == dotGothic)
            EXPECT_NE(r.err.find("grid of 16 dots an em: at em 13 px"), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err.find("dots an em"), std::string::npos) << font << ": " << r.err;
    }
}
