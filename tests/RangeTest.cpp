// Ranges drawn from faces of their own: how a range is written, and what a
// run with ranges puts in the banks, the report and its lines.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Preview.h"
#include "bank/Ranges.h"
#include "bank/Settings.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include <cstring>
#include <string>

using namespace testing_helpers;

namespace {

// Letter i (A = 0) of the test's own font: 8 columns, 16 rows, a mark at
// column i % 8 down rows 3-10 and a foot of i / 8 + 1 rows, so that no two
// letters look alike.
std::vector<std::string> Letter(int i) {
    std::vector<std::string> rows(16, "........");
    rows[1] = "########";
    for (int r = 3; r <= 10; ++r)
        rows[std::size_t(r)][std::size_t(i % 8)] = '#';
    for (int r = 11; r <= 11 + i / 8; ++r)
        rows[std::size_t(r)].replace(0, 2, "##");
    return rows;
}

// The cell the banks must hold for an 8-column glyph of 16 rows: centred
// across (columns 4-11), the line filling the cell; then moved dx right and
// dy down.
std::string Cell(const std::vector<std::string>& rows, int dx = 0, int dy = 0) {
    std::string art;
    for (int y = 0; y < 16; ++y) {
        std::string line(16, '.');
        const int from = y - dy;
        if (from >= 0 && from < 16)
            for (int x = 0; x < 8; ++x)
                if (rows[std::size_t(from)][std::size_t(x)] == '#' && x + 4 + dx >= 0 &&
                    x + 4 + dx < 16)
                    line[std::size_t(x + 4 + dx)] = '#';
        art += line + "\n";
    }
    return art;
}

class Ranges : public ::testing::Test {
protected:
    void SetUp() override {
        BdfFont letters;
        letters.Family = "Test Letters";
        for (int i = 0; i < 26; ++i)
            letters.Glyphs.push_back({std::uint32_t('A' + i), Letter(i)});
        WriteBdf(dir / "letters.bdf", letters);
        // A second face: B alone, its ink in its two left columns.
        BdfFont other;
        other.Family = "Test Other";
        std::vector<std::string> b(16, "........");
        for (int r = 2; r <= 12; ++r)
            b[std::size_t(r)] = "##......";
        other.Glyphs.push_back({'B', b});
        WriteBdf(dir / "other.bdf", other);
        plain = Make("plain", {});
    }

    // make with IPAGothic at 15 px and args into folder name.
    ProcessResult Make(const std::string& name, std::vector<std::string> args) {
        mkdir((dir / name).c_str(), 0755);
        std::vector<std::string> all = {"make", "--font", "IPAGothic", "--height", "15",
                                        "-o", dir / name, "--report", dir / (name + "/report.tsv")};
        all.insert(all.end(), args.begin(), args.end());
        return Cli(all);
    }
    std::string Record(const std::string& name, std::uint16_t cu) {
        const auto bank = ReadBytes(dir / (name + "/" + kBankTable[cu / kGlyphsPerBank].FileName));
        return RecordArt(&bank[(cu % kGlyphsPerBank) * kGlyphBytes]);
    }
    // Every record of folder name but those of the code units in [first, last]
    // is the plain run's.
    bool SameOutside(const std::string& name, std::uint16_t first, std::uint16_t last) {
        for (std::size_t row = 0; row < kBankTable.size(); ++row) {
            const auto mine = ReadBytes(dir / (name + "/" + kBankTable[row].FileName));
            const auto theirs = ReadBytes(dir / ("plain/" + std::string(kBankTable[row].FileName)));
            if (mine.size() != kBankSize || theirs.size() != kBankSize)
                return false;
            for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
                const std::size_t cu = row * kGlyphsPerBank + i;
                if ((cu < first || cu > last) &&
                    std::memcmp(&mine[i * kGlyphBytes], &theirs[i * kGlyphBytes], kGlyphBytes))
                    return false;
            }
        }
        return true;
    }

    TempDir dir;
    ProcessResult plain;
};

} // namespace

TEST(RangeText, ReadsWhatUsersWriteAndWritesWhatItReads) {
    struct Case {
        const char* text;
        char32_t first, last;
        const char* font;
        const char* canonical; // RangeText of what was read
    };
    const Case cases[] = {
        {"U+0041-U+005A=Font", 'A', 'Z', "Font", "U+0041-U+005A=Font"},
        {"A-Z=Font", 'A', 'Z', "Font", "U+0041-U+005A=Font"},
        {"Basic Latin=DejaVu Sans Mono,height=12", 0, 0x7F, "DejaVu Sans Mono",
         "U+0000-U+007F=DejaVu Sans Mono,height=12"},
        {"latin extended-a=F,size=9", 0x100, 0x17F, "F", "U+0100-U+017F=F,height=12"},
        {"\\=F,layout=em,hinting=auto,offset=1:-1,align=ink", '\\', '\\', "F",
         "U+005C=F,layout=em,hinting=auto,offset=1:-1,align=ink"},
        {"==F", '=', '=', "F", "U+003D=F"},
        {"-=F", '-', '-', "F", "U+002D=F"},
        {"あ-ん=a,b.bdf", 0x3042, 0x3093, "a,b.bdf", "U+3042-U+3093=a,b.bdf"},
        {"U+4E00-U+10FFFF=F", 0x4E00, 0x10FFFF, "F", "U+4E00-U+10FFFF=F"},
        // The banks' last code unit is theirs.
        {"U+9FFF=F", 0x9FFF, 0x9FFF, "F", "U+9FFF=F"},
    };
    for (const Case& c : cases) {
        TFontRange r;
        std::string why;
        ASSERT_TRUE(Ok(ParseRange(c.text, r), why)) << c.text << ": " << why;
        EXPECT_EQ(r.First, c.first) << c.text;
        EXPECT_EQ(r.Last, c.last) << c.text;
        EXPECT_EQ(r.Name, c.font) << c.text;
        EXPECT_EQ(RangeText(r), c.canonical) << c.text;
        TFontRange again;
        ASSERT_TRUE(Ok(ParseRange(RangeText(r), again), why)) << why;
        EXPECT_TRUE(again == r) << c.text;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"Z-A=F", "first code point is after its last"},
        {"U+A000-U+A0FF=F", "past the banks"},
        {"U+A000=F", "past the banks"},
        {"A-Z=", "needs a font"},
        {"A-Z", "needs FIRST-LAST=FONT"},
        {"Klingon=F", "is not U+XXXX"},
        {"A-Z=F,height=0", "height must be"},
        {"A-Z=F,height=12,size=9", "height or size, once"},
        {"A-Z=F,offset=1", "DX:DY"},
        {"A-Z=F,offset=1:17", "DX:DY"},
        {"A-Z=F,layout=tall", "layout must be"},
        {"A-Z=F,align=left", "align takes ink"},
    };
    for (const auto& [text, reason] : refused) {
        TFontRange r;
        const files::FileResult p = ParseRange(text, r);
        EXPECT_FALSE(p.Ok) << text;
        EXPECT_NE(p.Reason.find(reason), std::string::npos) << text << ": " << p.Reason;
    }
    // Texts no range has room for are refused before their dashes are tried
    // one by one, and said in a line, not in the megabyte they are.
    const std::pair<std::string, const char*> long_[] = {
        {"A" + std::string(4000, '-') + "B=F", "is not U+XXXX"},
        {"A-Z=" + std::string(std::size_t(1) << 20, 'F'), "longer than 4352 bytes"},
    };
    for (const auto& [text, reason] : long_) {
        TFontRange r;
        const files::FileResult p = ParseRange(text, r);
        EXPECT_FALSE(p.Ok);
        EXPECT_NE(p.Reason.find(reason), std::string::npos) << p.Reason.substr(0, 200);
        EXPECT_LT(p.Reason.size(), 200u);
    }
}

TEST_F(Ranges, ARangeDrawsItsCodePointsFromItsFaceAndLeavesTheRestAsTheyWere) {
    ASSERT_EQ(plain.status, 0) << plain.err;
    const ProcessResult r = Make("range", {"--range", "U+0041-U+005A=" + dir / "letters.bdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Record("range", std::uint16_t('A' + i)), Cell(Letter(i))) << char('A' + i);
    EXPECT_TRUE(SameOutside("range", 'A', 'Z'));
    // The run names the range, its face and size, and what it gave.
    EXPECT_NE(r.out.find("range U+0041-U+005A: Test Letters (letters.bdf), em 16 px"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("; range U+0041-U+005A: Test Letters (letters.bdf) 26"),
              std::string::npos)
        << r.out;
    const auto rows = ReportRows(dir / "range/report.tsv");
    EXPECT_EQ(rows['A'][2], "range U+0041-U+005A: Test Letters (letters.bdf)");
    EXPECT_EQ(rows['a'][2].rfind("font: IPAGothic", 0), 0u) << rows['a'][2];
    // Coverage counts them as the font's: JIS X 0201 has all 26.
    EXPECT_EQ(plain.out.substr(plain.out.find("JIS X 0201:"), 60),
              r.out.substr(r.out.find("JIS X 0201:"), 60));
}

TEST_F(Ranges, OffsetsAlignmentOrderAndFallThrough) {
    const std::string letters = dir / "letters.bdf", other = dir / "other.bdf";
    // Moved one column right and one row up.
    ASSERT_EQ(Make("moved", {"--range", "A-Z=" + letters + ",offset=1:-1"}).status, 0);
    for (int i : {0, 7, 25})
        EXPECT_EQ(Record("moved", std::uint16_t('A' + i)), Cell(Letter(i), 1, -1))
            << char('A' + i);
    // The later range draws the code point both hold; the second face's B,
    // whose ink is its two left columns, centred by that ink: columns 7-8.
    ASSERT_EQ(Make("later", {"--range", "A-Z=" + letters, "--range", "B=" + other + ",align=ink"})
                  .status,
              0);
    std::string b;
    for (int y = 0; y < 16; ++y)
        b += y >= 2 && y <= 12 ? ".......##.......\n" : "................\n";
    EXPECT_EQ(Record("later", 'B'), b);
    EXPECT_EQ(Record("later", 'A'), Cell(Letter(0)));
    // By its advance it would sit at columns 4-5.
    ASSERT_EQ(Make("advance", {"--range", "B=" + other}).status, 0);
    EXPECT_EQ(Record("advance", 'B').substr(17 * 5, 17), "....##..........\n");
    // A code point the range's face lacks is the font's again: the second
    // face has no C, nor anything past B.
    ASSERT_EQ(Make("through", {"--range", "A-_=" + other}).status, 0);
    EXPECT_TRUE(SameOutside("through", 'B', 'B'));
}

TEST_F(Ranges, ARangeThatCannotBeDrawnStopsTheRunAsTheFontWould) {
    // A face that is not there: status 2, as for --font.
    const ProcessResult gone = Make("gone", {"--range", "A-Z=" + dir / "gone.bdf"});
    EXPECT_EQ(gone.status, 2);
    EXPECT_NE(gone.err.find("gone.bdf"), std::string::npos) << gone.err;
    // A range text that does not read.
    const ProcessResult bad = Make("bad", {"--range", "Z-A=" + dir / "letters.bdf"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("after its last"), std::string::npos) << bad.err;
    // A range too large for the cell: refused with the font's advice in the
    // range's own options, to be pasted into it, and no bank written.
    const ProcessResult large = Make("large", {"--range", "A-Z=DejaVu Sans,height=20"});
    EXPECT_EQ(large.status, 3);
    EXPECT_NE(large.err.find("range U+0041-U+005A: the font is too large (text height 24 px; "
                             "the cell takes 10 to 16 px; largest accepted: height=14, or "
                             "height=16,layout=em)"),
              std::string::npos)
        << large.err;
    EXPECT_TRUE(TempDir::ListOf(dir / "large").empty());
}

TEST_F(Ranges, TheMainFontsOwnGlyphsMoveAndAlignByTheSameOptions) {
    // The letters as the main font, moved: every letter one column left and
    // two rows down.
    mkdir((dir / "main").c_str(), 0755);
    const ProcessResult r = Cli({"make", "--font", dir / "letters.bdf", "--height", "16",
                                 "--no-fallback", "--offset", "-1:2", "-o", dir / "main"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i : {0, 12, 25})
        EXPECT_EQ(Record("main", std::uint16_t('A' + i)), Cell(Letter(i), -1, 2));
    // A range with no offset or alignment of its own is not moved by the
    // font's: the second face's B sits by its advance, where it would alone.
    mkdir((dir / "ranged").c_str(), 0755);
    const ProcessResult ranged =
        Cli({"make", "--font", dir / "letters.bdf", "--height", "16", "--no-fallback", "--offset",
             "-1:2", "--align", "ink", "--range", "B=" + dir / "other.bdf", "-o", dir / "ranged"});
    ASSERT_EQ(ranged.status, 0) << ranged.err;
    std::vector<std::string> b(16, "........");
    for (int y = 2; y <= 12; ++y)
        b[std::size_t(y)] = "##......";
    EXPECT_EQ(Record("ranged", 'B'), Cell(b));
    EXPECT_EQ(Record("ranged", 'A'), Record("main", 'A'));
    EXPECT_NE(Cli({"make", "--font", dir / "letters.bdf", "--offset", "1", "-o", dir / "main"})
                  .err.find("DX:DY"),
              std::string::npos);
}

TEST(RangeText, TheCommandLineTakesNoMoreRangesOrFallbackFacesThanASettingsFile) {
    // One more than a settings file holds is refused before any is looked
    // up; as many as it holds are taken.
    struct Case {
        const char* option;
        std::size_t most;
        std::function<std::string(std::size_t)> value;
        const char* refusal;
    };
    const Case cases[] = {
        {"--range", kMaxRanges,
         [](std::size_t i) {
             char range[48];
             std::snprintf(range, sizeof range, "U+%04zX=DejaVu Sans", 0x4E00 + i);
             return std::string(range);
         },
         "error: --range: at most 64 ranges, not 65\n"},
        {"--fallback", kMaxFallbacks, [](std::size_t) { return std::string("DejaVu Sans"); },
         "error: --fallback: at most 64 faces, not 65\n"},
    };
    for (const Case& c : cases)
        for (std::size_t given : {c.most + 1, c.most}) {
            TempDir out;
            std::vector<std::string> args = {"preview", "--font", kDejaVuSans, "--height", "13",
                                             "-o",      out / "p.png"};
            for (std::size_t i = 0; i < given; ++i)
                args.insert(args.end(), {c.option, c.value(i)});
            const ProcessResult r = Cli(args);
            if (given > c.most) {
                EXPECT_EQ(r.status, 2) << c.option;
                EXPECT_EQ(r.err, c.refusal);
                EXPECT_TRUE(out.List().empty()) << c.option;
            } else {
                EXPECT_EQ(r.status, 0) << c.option << ": " << r.err;
            }
        }
}

TEST(RangeSettings, RangesOffsetAndAlignmentAreKept) {
    RunSettings s;
    s.Font.Name = "IPAGothic";
    TFontRange r;
    std::string why;
    ASSERT_TRUE(Ok(ParseRange("Basic Latin=/fonts/a,b.bdf,height=12,offset=1:-1", r), why));
    s.Font.Ranges = {r, r};
    s.Font.Ranges[1].First = 0x3000;
    s.Font.Ranges[1].Last = 0x30FF;
    s.Font.Place = {2, -3, true};
    RunSettings back;
    ASSERT_TRUE(Ok(ParseSettings(SettingsText(s), back), why)) << why;
    EXPECT_TRUE(back == s) << SettingsText(s);
    EXPECT_FALSE(Ok(ParseSettings("range=A-Z\n", back), why));
    EXPECT_NE(why.find("line 1"), std::string::npos) << why;
    // An offset along one axis only, the font's and a range's, is kept too.
    for (const TPlacement& place : {TPlacement{0, 2, false}, TPlacement{1, 0, false},
                                    TPlacement{0, -1, true}, TPlacement{-3, 0, true}}) {
        s.Font.Place = place;
        s.Font.Ranges[1].Place = place;
        ASSERT_TRUE(Ok(ParseSettings(SettingsText(s), back), why)) << why;
        EXPECT_TRUE(back == s) << SettingsText(s);
    }
}

TEST(RangeLabels, ARangeIsLabelledByItsBlockOrCharactersAndItsFaceByName) {
    struct Case {
        const char* text;
        const char* label;
    };
    for (const Case& c : {
             Case{"Hiragana=/usr/share/fonts/opentype/unifont/unifont.otf,height=16",
                  "Hiragana: unifont.otf, 16 px"},
             Case{"A-Z=Misaki Gothic,layout=em", "U+0041-U+005A (A-Z): Misaki Gothic, em layout"},
             Case{"U+005C=/fonts/a.ttc:2", "U+005C (\\): a.ttc:2"},
             Case{"U+0000-U+001F=Unifont", "U+0000-U+001F: Unifont"}, // controls: no characters shown
         }) {
        TFontRange r;
        ASSERT_TRUE(ParseRange(c.text, r).Ok) << c.text;
        EXPECT_EQ(RangeLabel(r), c.label) << c.text;
    }
}
