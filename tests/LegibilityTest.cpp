// What a font's design tells apart stays apart in the banks: characters the
// rasteriser draws alike though their outlines differ are drawn again, and
// the run says so; hand-drawn designs are never touched; a stroke hinting
// drops is found however much ink it leaves.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_helpers;

namespace {

// The record of code unit cu as a run draws it with no look-alike pass: the
// font's own drawing through the one cell call.
GlyphRecord Drawn(const TFont& font, std::uint16_t cu) {
    TBitmap cell;
    cell.SetPixelFormat(TPixelFormat::pf8bit);
    cell.SetSize(kCellSize, kCellSize);
    CFormat_1bpp format;
    GlyphRecord r{};
    RenderGlyphs(cu, 1, font, &cell, &format, r.data());
    return r;
}

GlyphRecord Record(const BankSet& banks, std::uint16_t cu) {
    GlyphRecord r{};
    std::copy_n(RecordOf(banks, cu), kGlyphBytes, r.begin());
    return r;
}

} // namespace

TEST(LookAlikes, PairsTheRasteriserMergesAreToldApartAndSaid) {
    // IPAGothic at a 15-pixel em, the default run: FreeType draws è é, à á
    // with the same one-dot accent, and the long vowel mark like the dash.
    const TFont font = FontOf("IPAGothic", 15);
    const std::pair<std::uint16_t, std::uint16_t> pairs[] = {
        {0x00E8, 0x00E9}, {0x00E0, 0x00E1}, {0x00EC, 0x00ED}, {0x00F2, 0x00F3}};
    for (auto [a, b] : pairs)
        ASSERT_EQ(Drawn(font, a), Drawn(font, b))
            << std::hex << a << " and " << b << " are apart already: nothing to show here";

    TempDir out;
    const auto r = Cli({"make", "--font", "IPAGothic", "--height", "15", "-o", out.path(),
                        "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    BankSet banks;
    ASSERT_TRUE(ReadBankFolder(out.path(), banks));
    RunRecord run;
    std::string why;
    ASSERT_TRUE(Ok(ReadReport(out / "report.tsv", run, &banks), why)) << why;
    for (auto [a, b] : pairs) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        EXPECT_NE(Record(banks, a), Record(banks, b));
        // One of the two was drawn again, and its report row names the other.
        const GlyphFacts& fa = run.notes[a];
        const GlyphFacts& fb = run.notes[b];
        ASSERT_TRUE(fa.KeptApart || fb.KeptApart);
        if (fa.KeptApart) {
            EXPECT_EQ(fa.KeptApartFrom, b);
        }
        if (fb.KeptApart) {
            EXPECT_EQ(fb.KeptApartFrom, a);
        }
        // Apart where the designs differ: above the letter, not in it.
        const auto ra = RowsOf(RecordOf(banks, a)), rb = RowsOf(RecordOf(banks, b));
        bool accentApart = false;
        for (int y = 0; y < 5; ++y)
            accentApart = accentApart || ra[std::size_t(y)] != rb[std::size_t(y)];
        EXPECT_TRUE(accentApart) << RecordArt(RecordOf(banks, a)) << "\n"
                                 << RecordArt(RecordOf(banks, b));
    }
    // Said on the bank's line and in the report, which reads back whole.
    EXPECT_NE(r.out.find("kept apart from a look-alike"), std::string::npos) << r.out;
    const auto bytes = ReadBytes(out / "report.tsv");
    EXPECT_EQ(ReportText(run), std::string(bytes.begin(), bytes.end()));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("; kept apart from U+00E"),
              std::string::npos);

    // --keep-hinting keeps every glyph as FreeType draws it; the legibility
    // check names the pairs drawn alike, and only those.
    TempDir kept;
    const auto k = Cli({"make", "--font", "IPAGothic", "--height", "15", "--keep-hinting",
                        "--check-legibility", "-o", kept.path()});
    ASSERT_EQ(k.status, 0) << k.err;
    BankSet keptBanks;
    ASSERT_TRUE(ReadBankFolder(kept.path(), keptBanks));
    EXPECT_EQ(Record(keptBanks, 0x00E8), Record(keptBanks, 0x00E9));
    EXPECT_NE(k.out.find("pairs readers confuse are drawn alike: è é, à á"), std::string::npos)
        << k.out;
    const auto checked = Cli({"make", "--font", "IPAGothic", "--height", "15",
                              "--check-legibility", "-o", out.path()});
    ASSERT_EQ(checked.status, 0) << checked.err;
    const auto line = checked.out.find("legibility: ");
    ASSERT_NE(line, std::string::npos) << checked.out;
    const std::string said = checked.out.substr(line, checked.out.find('\n', line) - line);
    for (const char* pair : {"è é", "à á", "ì í", "ò ó"})
        EXPECT_EQ(said.find(pair), std::string::npos) << said;
}

TEST(LookAlikes, HandDrawnDesignsAreLeftAsTheyAre) {
    // Unifont's pixel designs and the Shinonome bitmap stack, with no other
    // face: every glyph as the font draws it, nothing drawn again.
    struct Case {
        const char* font;
        const char* height;
    } const cases[] = {{"Unifont", "16"}, {"Gothic [Shinonome]", "16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        TempDir out;
        const auto r = Cli({"make", "--font", c.font, "--height", c.height, "--no-fallback",
                            "-o", out.path(), "--report", out / "report.tsv"});
        if (r.status != 0 && r.err.find("no font family") != std::string::npos)
            GTEST_SKIP() << c.font << " is not installed (tools/setup.sh installs it)";
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("kept apart"), std::string::npos) << r.out;
        const auto rows = ReportRows(out / "report.tsv");
        for (const auto& row : rows)
            ASSERT_TRUE(row.size() < 3 || row[2].find("kept apart") == std::string::npos)
                << row[0];
    }
}

TEST(StrokeCheck, AStrokeHintingDropsIsFoundHoweverMuchInkItLeaves) {
    // Dejima Mincho's hinting widens its stems as it drops a hairline: at its
    // default size 十 loses its bar and 口 one of its own, though each has
    // more ink than its outline. Every hinted glyph is looked at, so they are
    // found and drawn whole.
    const std::string font = std::string(GLYPHSMITH_TEST_FONTS) +
                             "/usr/share/fonts/truetype/dejima-mincho/dejima-mincho-r227.ttf";
    if (!Exists(font))
        GTEST_SKIP() << "tools/setup.sh unpacks fonts-dejima-mincho into build/test-fonts";
    TempDir out;
    const auto r = Cli({"make", "--font", font, "--no-fallback", "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The widest row of a cell, and how many rows are that wide or nearly.
    auto bars = [](const std::string& art) {
        int widest = 0;
        std::vector<int> width;
        for (std::size_t y = 0; y < kCellSize; ++y) {
            const auto row = art.substr(y * 17, 16);
            width.push_back(int(std::count(row.begin(), row.end(), '#')));
            widest = std::max(widest, width.back());
        }
        return std::pair{widest, int(std::count_if(width.begin(), width.end(),
                                                    [&](int w) { return w >= widest - 1; }))};
    };
    const std::string cross = RecordIn(out, 0x5341); // 十
    EXPECT_GE(bars(cross).first, 7) << cross;
    const std::string mouth = RecordIn(out, 0x53E3); // 口: a top and a bottom bar
    EXPECT_GE(bars(mouth).second, 2) << mouth;
}

TEST(Strikes, AnOutlineFontsStrikeIsSaidAndCanBeLeftOut) {
    // Konatu carries a 16-pixel strike for ASCII, kana and some kanji, and
    // outlines for the rest: the run says which draws what, and --strikes
    // ignore draws every glyph from the outlines.
    const std::string font =
        std::string(GLYPHSMITH_TEST_FONTS) + "/usr/share/fonts/truetype/konatu/Konatu.ttf";
    if (!Exists(font))
        GTEST_SKIP() << "tools/setup.sh unpacks fonts-konatu into build/test-fonts";
    TempDir use, ignore;
    const auto u = Cli({"make", "--font", font, "--height", "16", "--no-fallback", "-o",
                        use.path(), "--report", use / "report.tsv"});
    const auto i = Cli({"make", "--font", font, "--height", "16", "--no-fallback", "--strikes",
                        "ignore", "-o", ignore.path(), "--report", ignore / "report.tsv"});
    ASSERT_EQ(u.status, 0) << u.err;
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(u.out.find("the 16 px strike draws the glyphs it has"), std::string::npos) << u.out;
    EXPECT_NE(u.err.find("drawn from its embedded strike and "), std::string::npos) << u.err;
    EXPECT_NE(i.out.find("left out (--strikes ignore)"), std::string::npos) << i.out;
    EXPECT_EQ(i.err.find("drawn from its embedded strike"), std::string::npos) << i.err;
    const auto withStrike = ReportRows(use / "report.tsv");
    const auto without = ReportRows(ignore / "report.tsv");
    EXPECT_EQ(withStrike['A'][3], "bitmap");
    EXPECT_EQ(without['A'][3], "native");
    int bitmaps = 0;
    for (const auto& row : without)
        bitmaps += row.size() > 3 && row[3] == "bitmap";
    EXPECT_EQ(bitmaps, 0);
}

TEST(Strikes, AStrikeOfTheAskedHeightIsTakenWithItsOwnLine) {
    // The outlines' line is 17 px at a 16-px em, the embedded strike's own
    // line 16: the strike is used, so the set is made on the strike's line,
    // its glyph as drawn and standing on the same baseline as an outline
    // letter; left out, the outlines' line is measured and refused.
    TempDir dir;
    const std::string font = dir / "strike.ttf";
    WriteStrikeFont(font);
    const auto use = Cli({"make", "--font", font, "--height", "16", "--no-fallback", "-o",
                          dir.path()});
    ASSERT_EQ(use.status, 0) << use.err;
    EXPECT_NE(use.out.find("Font size: 12pt / 16px"), std::string::npos) << use.out;
    const auto bank = ReadBytes(dir / kBankTable[0].FileName);
    const std::string a = RecordArt(&bank[std::size_t('A') * kGlyphBytes]);
    const std::string b = RecordArt(&bank[std::size_t('B') * kGlyphBytes]);
    const std::string frameTop = "....########....\n";
    EXPECT_EQ(a.substr(0, 17), frameTop) << a;          // the strike's frame, from the top row
    EXPECT_EQ(a.substr(12 * 17, 17), frameTop) << a;    // and its bottom on row 12
    EXPECT_EQ(b.substr(12 * 17, 17), ".....######.....\n") << b; // B's foot on that row too
    EXPECT_EQ(b.substr(13 * 17, 17), "................\n") << b;

    TempDir other;
    const auto ignore = Cli({"make", "--font", font, "--height", "16", "--no-fallback",
                             "--strikes", "ignore", "-o", other.path()});
    EXPECT_EQ(ignore.status, 3) << ignore.err;
    EXPECT_NE(ignore.err.find("text height 17 px"), std::string::npos) << ignore.err;
}
