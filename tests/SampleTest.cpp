// The sample picture: a text as the banks get it, a row a setting, each cell
// marked with what made it; and the command that writes it.
#include "Helpers.h"

#include "bank/Sample.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_helpers;

TEST(Sample, EachCellIsItsRecordZoomedWithTheMarksOfHowItWasDrawn) {
    // A 16-dot font under the em layout whose g reaches below the cell (it
    // is moved up) and whose h fits; 字 it lacks, and with no fallback it is
    // blank. Each cell of the picture is its record, zoomed; g's strip shows
    // the move and h's does not.
    TempDir dir;
    BdfFont f;
    f.Glyphs = {{'g', std::vector<std::string>(10, "#.#.#.#."), 4},
                {'h', std::vector<std::string>(12, "##....##"), 0}};
    WriteBdf(dir / "low.bdf", f);
    TFont font = FontOf(dir / "low.bdf", 16);
    font.Layout = TLayout::Em;
    const std::u32string text = U"gh字";
    const SampleRow row = SampleOfFont(font, false, text);
    ASSERT_EQ(row.Records.size(), 3u);
    EXPECT_TRUE(row.Facts[0].Moved);
    EXPECT_FALSE(row.Facts[1].Moved);
    EXPECT_EQ(row.Facts[2].Source, TGlyphSource::None);
    EXPECT_NE(RecordArt(row.Records[1].data()).find('#'), std::string::npos);

    constexpr int zoom = 3;
    TBitmap picture;
    DrawSample({row, row}, zoom, picture);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < text.size(); ++i) {
            const SamplePlace p = SampleCell(k, i, zoom);
            ASSERT_EQ(p.Side, 16 * zoom);
            ASSERT_LE(p.StripY + p.StripHeight, picture.Height());
            // The record's art, read back from the picture's pixels.
            std::string art;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const std::uint8_t v = picture.ScanLine(p.Y + y * zoom)[p.X + x * zoom];
                    EXPECT_EQ(picture.ScanLine(p.Y + y * zoom + zoom - 1)[p.X + x * zoom + zoom - 1],
                              v);
                    art += v == picture.ColorToIndex(clBlack) ? '#' : '.';
                }
                art += '\n';
            }
            EXPECT_EQ(art, RecordArt(row.Records[i].data())) << "row " << k << ", cell " << i;
        }
    // The strip's marks: g's "moved" differs from h's; g was only moved, so
    // their "fallback", "smaller", "cut" and "kept apart" are alike.
    const int marks = int(std::size(kSampleMarks));
    auto mark = [&](std::size_t i, int m) {
        const SamplePlace p = SampleCell(0, i, zoom);
        return picture.ScanLine(p.StripY)[p.X + m * p.Side / marks + 1];
    };
    EXPECT_STREQ(kSampleMarks[1], "moved");
    EXPECT_NE(mark(0, 1), mark(1, 1));
    for (int m : {0, 2, 3, 4})
        EXPECT_EQ(mark(0, m), mark(1, m)) << kSampleMarks[m];
}

TEST(Sample, AFontsRowIsTheBanksGlyphsLookAlikesDrawnApartAndMarked) {
    // IPAGothic at 15 px draws è and é alike; the run draws them from e and
    // their marks. The sample's row of the font shows the banks' glyphs, not
    // the rasteriser's alone, and marks them composed.
    const TFont font = FontOf(kIpaGothic, 15);
    const SampleRow row = SampleOfFont(font, true, U"èé");
    ASSERT_EQ(row.Records.size(), 2u);
    EXPECT_NE(row.Records[0], row.Records[1]);
    EXPECT_TRUE(row.Facts[0].Composed && row.Facts[1].Composed);
    TempDir dir;
    ASSERT_EQ(Cli({"make", "--font", kIpaGothic, "--height", "15", "-o", dir.path()}).status, 0);
    const auto bank = ReadBytes(dir / kBankTable[0].FileName);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t cu = i == 0 ? 0xE8 : 0xE9;
        EXPECT_EQ(RecordArt(row.Records[i].data()), RecordArt(&bank[cu * kGlyphBytes])) << cu;
    }
}

TEST(Sample, TheCommandTakesRowsOfFontsAndFolders) {
    TempDir banks;
    ASSERT_EQ(Cli({"make", "--font", kUnifont, "--height", "16", "-o", banks.path(), "--report",
                   banks / "report.tsv"})
                  .status,
              0);
    struct Case {
        const char* name;
        std::vector<std::string> args; // after "sample -o OUT"
        int status;
        const char* said; // in stdout for 0, in stderr otherwise
    };
    const Case cases[] = {
        {"a font and a folder",
         {"--font", kIpaGothic, "--height", "15", "--layout", "em", "--banks", banks.path()},
         0, "2 rows of 2 characters"},
        {"a refused size: its row drawn empty, with the message",
         {"--font", kIpaGothic, "--height", "20", "--banks", banks.path()}, 3,
         "the font is too large (text height 22 px"},
        {"no row", {}, 2, "1 to 16 rows"},
        {"a zoom too large", {"--zoom", "9", "--banks", banks.path()}, 2, "--zoom 1 to 8"},
        {"a character past the banks", {"--text", "aꀀ", "--banks", banks.path()}, 2, "U+9FFF"},
        {"a folder with more", {"--banks", banks.path(), "extra"}, 2, "a folder alone"},
        {"an option no font takes", {"--font", kUnifont, "--bogus"}, 2, "--bogus"},
        {"a word before any row", {"stray", "--font", kUnifont}, 2, "starts with --font or --banks"},
        {"a folder of no banks", {"--banks", "/nonexistent"}, 2, "/nonexistent"},
        {"a text of 64 characters, the most it takes",
         {"--text", std::string(kMaxSampleText, 'a'), "--banks", banks.path()}, 0,
         "1 rows of 64 characters"},
        {"a text of 65 characters",
         {"--text", std::string(kMaxSampleText + 1, 'a'), "--banks", banks.path()}, 2,
         "1 to 64 characters"},
    };
    for (const Case& c : cases) {
        TempDir out;
        std::vector<std::string> args = {"sample", "-o", out / "s.png", "--text", "字g"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.said), std::string::npos)
            << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(Exists(out / "s.png"), c.status == 0 || c.status == 3) << c.name;
    }
}
