// What a fallback face may give and how it is laid out, the hinting choice,
// the per-glyph report, and banks written back out as a BDF font.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Fixes.h"
#include "bank/Report.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {





const std::vector<std::string> kBox8(16, "#......#");

} // namespace

TEST(FallbackLayout, AFallbackFaceIsDrawnAtTheEmThatFitsTheFontsLine) {
    // A 12-pixel bitmap font with one glyph; DejaVu Sans stands in for the
    // rest. At the font's em DejaVu's line is 14 pixels; each of its glyphs
    // must be the glyph DejaVu itself draws in a cell at the largest em whose
    // line is at most 12 pixels.
    TempDir dir, out;
    BdfFont small;
    small.Ascent = 10;
    small.Descent = 2;
    small.Glyphs = {{'A', std::vector<std::string>(12, "#......#")}};
    WriteBdf(dir / "small.bdf", small);
    const auto r = Cli({"make", "--font", dir / "small.bdf", "--fallback", kDejaVuSans, "--height",
                        "12", "--no-fallback", "-o", out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = ReportRows(out / "report.tsv");

    TBitmap cell;
    cell.SetSize(16, 16);
    TCanvas* c = cell.Canvas();
    c->SetFallback(false);
    int em = 12;
    for (; em > 1; --em) {
        c->Font.Assign(FontOf(kDejaVuSans, em));
        if (c->TextHeight("x") <= 12)
            break;
    }
    ASSERT_LT(em, 12) << "DejaVu's line at 12 pixels is taller than 12";
    c->Font.Color = PaletteIndex(255);
    c->Brush.Color = PaletteIndex(0);
    for (std::uint16_t cu : {0x00C9, 0x0114, 0x0067, 0x0051, 0x00C5, 0x0416}) {
        c->FillRect(TRect{0, 0, 16, 16});
        DrawCharCell(c, 0, 0, cu);
        // A glyph drawn alike with a look-alike (É like È) is drawn again
        // to differ from it; every other is DejaVu's own.
        if (const auto at = report[cu][2].find("; kept apart from U+"); at != std::string::npos) {
            EXPECT_NE(RecordIn(out, cu),
                      RecordIn(out, *ParseCodeUnit(report[cu][2].substr(at + 18, 6))))
                << std::hex << cu;
        } else {
            EXPECT_EQ(RecordIn(out, cu), CellArt(cell)) << std::hex << cu;
        }
        const auto rows = InkRows(RecordIn(out, cu));
        ASSERT_FALSE(rows.empty()) << std::hex << cu;
        EXPECT_GT(rows.front(), 0) << std::hex << cu << ": nothing cut at the top";
    }
    // The font's own glyph is placed by its own line, as ever: rows 2..13.
    EXPECT_EQ(InkRows(RecordIn(out, 'A')).front(), 2);
    EXPECT_EQ(InkRows(RecordIn(out, 'A')).back(), 13);
}

TEST(FallbackLayout, OnlyAssignedCharactersComeFromAFaceTheSystemPicks) {
    // A face with ink for an unassigned code point (U+0378), a C1 control
    // (U+0081), a C0 control (U+0001) and a letter (U+0100). Picked by
    // fontconfig, only the letter may come from it; named by the user with
    // --fallback, all four do, as the font's own glyph for a control does.
    TempDir dir, fonts, byUser, bySystem;
    BdfFont font;
    font.Glyphs = {{0x0002, kBox8}};
    BdfFont fallback;
    fallback.Family = "Test Everything";
    fallback.Glyphs = {{0x0001, kBox8}, {0x0081, kBox8}, {0x0100, kBox8}, {0x0378, kBox8}};
    WriteBdf(dir / "font.bdf", font);
    WriteBdf(fonts / "fallback.bdf", fallback);
    const auto env = OwnFontconfig(fonts);
    const auto named = testing_helpers::Run({kCli, "make", "--font", dir / "font.bdf", "--fallback",
                                             fonts / "fallback.bdf", "--height", "16", "-o",
                                             byUser.path()},
                                            "", env);
    ASSERT_EQ(named.status, 0) << named.err;
    const auto picked = testing_helpers::Run(
        {kCli, "make", "--font", dir / "font.bdf", "--height", "16", "-o", bySystem.path()}, "",
        env);
    ASSERT_EQ(picked.status, 0) << picked.err;
    EXPECT_NE(picked.out.find("fallback faces: Test Everything (fallback.bdf) 1\n"),
              std::string::npos)
        << picked.out;
    const std::string blank = Art({"................", "................", "................",
                                   "................", "................", "................",
                                   "................", "................", "................",
                                   "................", "................", "................",
                                   "................", "................", "................",
                                   "................"});
    for (const TempDir* out : {&byUser, &bySystem}) {
        EXPECT_NE(RecordIn(*out, 0x0002), blank) << "the font's own control glyph";
        EXPECT_NE(RecordIn(*out, 0x0100), blank) << "an assigned letter from the fallback";
    }
    for (std::uint16_t cu : {0x0001, 0x0081, 0x0378}) {
        EXPECT_EQ(RecordIn(bySystem, cu), blank) << std::hex << cu;
        EXPECT_NE(RecordIn(byUser, cu), blank) << std::hex << cu;
    }
}

TEST(Hinting, AFontWhoseOwnHintingDropsStrokesIsDrawnWholeByTheOtherChoices) {
    // WenQuanYi Zen Hei at 12 pixels: its own hinting drops the vertical
    // stroke of エ and the bar through 卌's four stems (every pixel of which
    // lies next to a stem); FreeType's auto-hinter and no hinting keep them. With
    // --keep-hinting the run counts the glyphs that lost a stroke; without
    // it, it draws them again and counts them repaired.
    const std::string zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (!Exists(zenHei))
        GTEST_SKIP() << zenHei << " is not there: tools/setup.sh installs fonts-wqy-zenhei";
    auto strokeColumn = [](const std::string& art) {
        int ink = 0; // column 7, rows 6 to 10: the vertical stroke
        for (int r = 6; r <= 10; ++r)
            ink += art[std::size_t(r) * 17 + 7] == '#';
        return ink;
    };
    struct Case {
        std::vector<std::string> hinting;
        bool whole;
        bool lostCounted, repairedCounted;
    };
    for (const Case& c : {Case{{"--hinting", "native", "--keep-hinting"}, false, true, false},
                          Case{{"--hinting", "native"}, true, false, true},
                          Case{{"--hinting", "auto"}, true, false, false},
                          Case{{"--hinting", "none"}, true, false, false}}) {
        TempDir out;
        std::vector<std::string> args = {"make",          "--font", zenHei, "--height", "12",
                                         "--no-fallback", "-o",     out.path()};
        args.insert(args.end(), c.hinting.begin(), c.hinting.end());
        const auto r = Cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string e = RecordIn(out, 0x30A8);
        EXPECT_EQ(strokeColumn(e) == 5, c.whole) << c.hinting[1] << "\n" << e;
        const std::string sa = RecordIn(out, 0x534C);
        int widest = 0; // the most ink in one row: the bar spans the four stems
        for (int row = 0; row < 16; ++row)
            widest = std::max(widest, int(std::count(sa.begin() + row * 17,
                                                     sa.begin() + row * 17 + 16, '#')));
        EXPECT_EQ(widest >= 8, c.whole) << c.hinting[1] << "\n" << sa;
        const int lost = BankCount(r.out, 1, " lost strokes");
        const int repaired = BankCount(r.out, 1, " repaired");
        EXPECT_EQ(lost > 100, c.lostCounted) << r.out;
        EXPECT_EQ(repaired > 100, c.repairedCounted) << r.out;
        if (c.repairedCounted) {
            // The same glyphs: what one run counts lost the other repairs.
            const auto kept = Cli({"make", "--font", zenHei, "--height", "12", "--no-fallback",
                                   "--keep-hinting", "-o", out.path()});
            EXPECT_EQ(BankCount(kept.out, 1, " lost strokes"), repaired);
        }
    }
}

TEST(Hinting, OnlyGlyphsThatLoseAStrokeChangeWhenMended) {
    // IPAGothic at 15 pixels loses no stroke of its kanji and kana: mended
    // or not, only a few Latin letters differ, whose rings its hinting
    // closes (Å å Ů ů). WenQuanYi Zen Hei at 12 differs exactly in the
    // glyphs the report marks repaired, each drawn with the hinting it names.
    for (const auto& [font, height] : {std::pair{std::string("IPAGothic"), "15"},
                                       std::pair{std::string("WenQuanYi Zen Hei"), "12"}}) {
        TempDir mended, kept;
        ASSERT_EQ(Cli({"make", "--font", font, "--height", height, "--no-fallback", "-o",
                       mended.path(), "--report", mended / "report.tsv"})
                      .status,
                  0);
        ASSERT_EQ(Cli({"make", "--font", font, "--height", height, "--no-fallback",
                       "--keep-hinting", "-o", kept.path()})
                      .status,
                  0);
        const auto rows = ReportRows(mended / "report.tsv");
        ASSERT_EQ(rows.size(), kBankTable.size() * kGlyphsPerBank);
        std::size_t differ = 0, marked = 0, unmarkedDiffer = 0;
        for (std::size_t row = 0; row < kBankTable.size(); ++row) {
            const auto a = ReadBytes(mended / kBankTable[row].FileName);
            const auto b = ReadBytes(kept / kBankTable[row].FileName);
            for (std::size_t i = 0; i < kGlyphsPerBank; ++i) {
                const bool same = std::equal(a.begin() + long(i * 32), a.begin() + long(i * 32 + 32),
                                             b.begin() + long(i * 32));
                const auto& fields = rows[row * kGlyphsPerBank + i];
                const bool repaired = fields[6] == "repaired";
                // Drawn again to differ from a look-alike, or an accented
                // letter drawn from its parts: --keep-hinting keeps those as
                // FreeType draws them too.
                const bool apart = fields[2].find("; kept apart from U+") != std::string::npos ||
                                   fields[2].find("; composed from its letter and marks") !=
                                       std::string::npos;
                differ += !same;
                marked += repaired;
                unmarkedDiffer += !same && !repaired && !apart;
                if (repaired) {
                    EXPECT_TRUE(fields[3] == "auto" || fields[3] == "none") << fields[0];
                    if (font == "IPAGothic")
                        EXPECT_LT(row * kGlyphsPerBank + i, 0x250u) << fields[0];
                }
            }
        }
        EXPECT_EQ(unmarkedDiffer, 0u) << font;
        if (font == "IPAGothic") {
            EXPECT_LE(marked, 8u);
        } else {
            EXPECT_GT(differ, 1000u);
            // Strokes lost by three pixels are found and mended: 丹 and 乳.
            for (std::size_t cu : {0x4E39u, 0x4E73u})
                EXPECT_EQ(rows[cu][6], "repaired") << rows[cu][0];
            // And the counters hinting closes in Latin letters past ASCII:
            // é à ä ǎ ɑ are mended as a and e are.
            for (std::size_t cu : {0x00E9u, 0x00E0u, 0x00E4u, 0x01CEu, 0x0251u})
                EXPECT_EQ(rows[cu][6], "repaired") << rows[cu][0];
        }
    }
}

TEST(Hinting, OrdinaryFontsAreRarelyFlagged) {
    // IPAGothic's own hinting keeps its strokes: none of its glyphs at 15
    // pixels is counted as having lost one.
    TempDir out;
    const auto r =
        Cli({"make", "--font", "IPAGothic", "--height", "15", "--no-fallback", "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t none = 0;
    for (auto at = r.out.find(", 0 lost strokes"); at != std::string::npos;
         at = r.out.find(", 0 lost strokes", at + 1))
        ++none;
    EXPECT_EQ(none, 5u) << r.out;
}

TEST(Hinting, LossesAreFoundWhereHintingKeepsDropoutControlToo) {
    // DejaVu Sans keeps dropout control on and moves its points by less than
    // a pixel, so most of its glyphs are passed without a second rendering;
    // the three whose strokes its hinting loses at 12 pixels are still found.
    TempDir out;
    const auto r = Cli({"make", "--font", "DejaVu Sans", "--height", "12", "--no-fallback",
                        "--keep-hinting", "-o", out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> flagged;
    for (const auto& fields : ReportRows(out / "report.tsv"))
        if (fields[6] == "yes")
            flagged.push_back(fields[0]);
    EXPECT_EQ(flagged, (std::vector<std::string>{"U+03E2", "U+0460", "U+047E"}));
}

TEST(Report, ARowAGlyphTheBlocksAndTheJapaneseSets) {
    // A font of two glyphs and a fallback of one: the report says where each
    // came from, which edges cut it and how much ink it has.
    TempDir dir, out;
    BdfFont font;
    font.Family = "Test Font";
    font.Glyphs = {{'A', kBox8}, {0x3042, std::vector<std::string>(16, "################")}};
    BdfFont fallback;
    fallback.Family = "Test Kanji";
    fallback.Glyphs = {{0x6728, std::vector<std::string>(16, "#..............#")}};
    WriteBdf(dir / "font.bdf", font);
    WriteBdf(dir / "kanji.bdf", fallback);
    const auto r = Cli({"make", "--font", dir / "font.bdf", "--fallback", dir / "kanji.bdf",
                        "--height", "16", "--no-fallback", "--report", dir / "report.tsv", "-o",
                        out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("JIS X 0208: 6879 characters: 1 from font, 1 from fallback, 6785 blank, "
                         "92 not in the banks written"),
              std::string::npos)
        << r.out;
    const auto bytes = ReadBytes(dir / "report.tsv");
    const std::string report(bytes.begin(), bytes.end());
    for (const char* row : {
             "code unit\tcharacter\tsource\thinting\tclipped\tink\tlost stroke\n",
             "\nU+0041\tA\tfont: Test Font (font.bdf)\tbitmap\t\t32\t\n",
             "\nU+3042\tあ\tfont: Test Font (font.bdf)\tbitmap\t\t256\t\n",
             "\nU+6728\t木\tfallback: Test Kanji (kanji.bdf)\tbitmap\t\t32\t\n",
             "\nU+6729\t朩\t\t\t\t0\t\n",
             "\nU+0378\t\t\t\t\t0\t\n",
             "\nBasic_Latin\tU+0000\tU+007F\t1\t0\t127\n",
             "\nHiragana\tU+3040\tU+309F\t1\t0\t95\n",
         })
        EXPECT_NE(report.find(row), std::string::npos) << row;
    const auto blocks = report.find("\n\n");
    ASSERT_NE(blocks, std::string::npos);
    EXPECT_EQ(std::count(report.begin(), report.begin() + long(blocks), '\n'), 40960)
        << "a header and a row a code unit before the blocks";
}

TEST(BdfExport, BanksComeBackByteForByteAndAHandFixSurvives) {
    // IPAGothic at 15 pixels, fallback faces and all: exported, then drawn
    // again from the export alone.
    TempDir dir, first, again, fixed;
    ASSERT_EQ(
        Cli({"make", "--font", "IPAGothic", "--height", "15", "-o", first.path()}).status, 0);
    const auto ex = Cli({"export", first.path(), "-o", dir / "banks.bdf"});
    ASSERT_EQ(ex.status, 0) << ex.err;
    const auto r = Cli({"make", "--font", dir / "banks.bdf", "--height", "16", "-o", again.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const BankSpec& b : kBankTable)
        EXPECT_EQ(ReadBytes(again / b.FileName), ReadBytes(first / b.FileName)) << b.FileName;

    // One glyph fixed by hand in a small BDF of the same shape; everything
    // else from the export.
    BdfFont fixes;
    fixes.Ascent = 16;
    fixes.Descent = 0;
    std::vector<std::string> box(16, "#..............#");
    box.front() = box.back() = "################";
    fixes.Glyphs = {{'A', box}};
    WriteBdf(dir / "fixes.bdf", fixes);
    const auto f = Cli({"make", "--font", dir / "fixes.bdf", "--fallback", dir / "banks.bdf",
                        "--height", "16", "-o", fixed.path()});
    ASSERT_EQ(f.status, 0) << f.err;
    std::string boxArt;
    for (const auto& row : box)
        boxArt += row + "\n";
    EXPECT_EQ(RecordIn(fixed, 'A'), boxArt);
    auto withoutA = [](std::vector<std::uint8_t> bank) {
        std::fill_n(bank.begin() + 'A' * 32, 32, 0);
        return bank;
    };
    EXPECT_EQ(withoutA(ReadBytes(fixed / kBankTable[0].FileName)),
              withoutA(ReadBytes(first / kBankTable[0].FileName)));
    for (std::size_t i = 1; i < kBankTable.size(); ++i)
        EXPECT_EQ(ReadBytes(fixed / kBankTable[i].FileName),
                  ReadBytes(first / kBankTable[i].FileName))
            << kBankTable[i].FileName;

    // Banks missing or of the wrong size are refused.
    EXPECT_EQ(Cli({"export", dir.path(), "-o", dir / "none.bdf"}).status, 2);
    EXPECT_FALSE(Exists(dir / "none.bdf"));
}

TEST(BdfExport, TheHandFixRecipeChangesExactlyTheFixedRecord) {
    // A font with glyphs at controls (C0 and C1) and at an unassigned code
    // point, which only the font itself or a face the user names may give.
    TempDir dir, first, fixed;
    BdfFont font;
    font.Glyphs = {{0x0001, kBox8}, {0x0085, kBox8}, {0x0378, kBox8}, {'A', kBox8}, {'B', kBox8}};
    WriteBdf(dir / "font.bdf", font);
    ASSERT_EQ(Cli({"make", "--font", dir / "font.bdf", "--height", "16", "-o", first.path()}).status,
              0);
    ASSERT_EQ(Cli({"export", first.path(), "-o", dir / "banks.bdf"}).status, 0);
    BdfFont fixes;
    fixes.Ascent = 16;
    fixes.Descent = 0;
    fixes.Glyphs = {{'B', std::vector<std::string>(16, "######..........")}};
    WriteBdf(dir / "fixes.bdf", fixes);
    const auto r = Cli({"make", "--font", dir / "fixes.bdf", "--fallback", dir / "banks.bdf",
                        "--height", "16", "-o", fixed.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint16_t> changed;
    for (std::size_t row = 0; row < kBankTable.size(); ++row) {
        const auto before = ReadBytes(first / kBankTable[row].FileName);
        const auto after = ReadBytes(fixed / kBankTable[row].FileName);
        for (std::size_t i = 0; i < kGlyphsPerBank; ++i)
            if (!std::equal(before.begin() + long(i * 32), before.begin() + long(i * 32 + 32),
                            after.begin() + long(i * 32)))
                changed.push_back(std::uint16_t(row * kGlyphsPerBank + i));
    }
    EXPECT_EQ(changed, std::vector<std::uint16_t>{'B'});
    std::string fixArt;
    for (int row = 0; row < 16; ++row)
        fixArt += "######..........\n";
    EXPECT_EQ(RecordIn(fixed, 'B'), fixArt);
    for (std::uint16_t cu : {0x0001, 0x0085, 0x0378})
        EXPECT_EQ(RecordIn(fixed, cu), RecordIn(first, cu)) << std::hex << cu;
}

TEST(View, TakesTheCharacterItselfAndNeedsTheFirstCodeUnitOfAnOddName) {
    TempDir dir, out;
    BdfFont font;
    font.Glyphs = {{0x4E42, std::vector<std::string>(16, "#..............#")}};
    WriteBdf(dir / "font.bdf", font);
    ASSERT_EQ(Cli({"make", "--font", dir / "font.bdf", "--height", "16", "--no-fallback", "-o",
                   out.path()})
                  .status,
              0);
    const std::string bank = out / kBankTable[2].FileName;
    const auto byName = Cli({"view", bank, "--char", "乂"});
    const auto byCode = Cli({"view", bank, "--char", "U+4E42"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, byCode.out);
    EXPECT_NE(byName.out.find("U+4E42, record 3650 at offset 0x1C840:\n#..............#\n"),
              std::string::npos)
        << byName.out;

    // A copy under another name: its code units must be named.
    const std::string copy = dir / "copy.bin";
    WriteBytes(copy, ReadBytes(bank));
    const auto unnamed = Cli({"view", copy, "--char", "乂"});
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_NE(unnamed.err.find("--first"), std::string::npos) << unnamed.err;
    EXPECT_EQ(Cli({"view", copy, "--first", "U+4000", "--char", "乂"}).out, byName.out);
    // The largest first code unit --help promises, and one past it.
    EXPECT_EQ(Cli({"view", copy, "--first", "U+E000", "--char", "U+E000"}).status, 0);
    EXPECT_EQ(Cli({"view", copy, "--first", "U+E001", "--char", "U+E001"}).status, 2);

    // The sheet: 16 cells a row under a row of column labels, beside a column
    // of row labels; --scale makes every pixel larger.
    auto size = [](const std::string& png) {
        const auto b = ReadBytes(png);
        auto be32 = [&](std::size_t at) {
            return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        };
        return std::pair{be32(16), be32(20)};
    };
    ASSERT_EQ(Cli({"view", bank, "-o", dir / "sheet.png"}).status, 0);
    EXPECT_EQ(size(dir / "sheet.png"), (std::pair{48 + 16 * 17 + 1, 14 + 512 * 17 + 1}));
    // Larger, it would pass the 16,384 pixels common image tools open: it
    // comes in parts of whole rows, each labelled, none taller than that.
    const auto big = Cli({"view", bank, "-o", dir / "sheet2.png", "--scale", "2"});
    ASSERT_EQ(big.status, 0) << big.err;
    EXPECT_NE(big.out.find("written in 2 parts of 481 rows"), std::string::npos) << big.out;
    EXPECT_NE(big.out.find(dir / "sheet2-2.png" + ": U+5E10 to U+5FFF"), std::string::npos)
        << big.out;
    EXPECT_FALSE(Exists(dir / "sheet2.png"));
    EXPECT_EQ(size(dir / "sheet2-1.png"), (std::pair{2 * (48 + 16 * 17 + 1), 2 * (14 + 481 * 17 + 1)}));
    EXPECT_EQ(size(dir / "sheet2-2.png"), (std::pair{2 * (48 + 16 * 17 + 1), 2 * (14 + 31 * 17 + 1)}));
}

TEST(Report, IsTheRunsRecordWrittenAndReadBackAsTheSameRecord) {
    // A run with a fallback face, a range, a glyph cut at the edge and a bank
    // whose digest names it: read back, the record writes the very same report.
    TempDir out;
    const auto r = Cli({"make", "--font", "DejaVu Sans", "--height", "13", "--range",
                        "A-Z=DejaVu Sans Mono", "-o", out.path(), "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = ReadBytes(out / "report.tsv");
    BankSet banks;
    std::string error;
    const auto read = ReadBankFolder(out.path(), banks);
    ASSERT_TRUE(read) << read.Reason;
    RunRecord run;
    ASSERT_TRUE(Ok(ReadReport(out / "report.tsv", run, &banks), error)) << error;
    EXPECT_TRUE(run.Known);
    EXPECT_EQ(ReportText(run), std::string(bytes.begin(), bytes.end()));
    // What the record holds, not only its text: a glyph's face, its ink.
    ASSERT_GE(run.face['a'], 0);
    EXPECT_TRUE(run.faces[std::size_t(run.face['a'])].starts_with("font: DejaVu Sans"));
    EXPECT_GT(run.ink['a'], 0);
    ASSERT_GE(run.face['A'], 0);
    EXPECT_TRUE(run.faces[std::size_t(run.face['A'])].starts_with(
        "range U+0041-U+005A: DejaVu Sans Mono"))
        << run.faces[std::size_t(run.face['A'])];
    EXPECT_EQ(run.notes['A'].Source, TGlyphSource::Font);
    ASSERT_GE(run.face[0x6C38], 0);
    EXPECT_TRUE(run.faces[std::size_t(run.face[0x6C38])].starts_with("fallback: "));
}

TEST(Report, EveryMarkOfAGlyphIsReadBack) {
    // A glyph moved, drawn smaller, kept apart from a look-alike and fixed by
    // hand: its row says each, and each is read back, not the first alone.
    TempDir dir;
    RunRecord run;
    run.Known = true;
    std::fill(run.written.begin(), run.written.end(), true);
    GlyphFacts& f = run.notes[0x00E9];
    f.Source = TGlyphSource::Font;
    f.Moved = f.Smaller = true;
    f.KeptApart = true;
    f.KeptApartFrom = 0x00E8;
    run.face[0x00E9] = run.FaceIndex("font: Test (test.ttf)");
    run.fixed[0x00E9] = true;
    const std::string text = ReportText(run);
    WriteBytes(dir / "report.tsv", std::vector<std::uint8_t>(text.begin(), text.end()));
    RunRecord back;
    std::string why;
    ASSERT_TRUE(Ok(ReadReport(dir / "report.tsv", back, nullptr), why)) << why;
    const GlyphFacts& g = back.notes[0x00E9];
    EXPECT_TRUE(g.Moved);
    EXPECT_TRUE(g.Smaller);
    EXPECT_TRUE(g.KeptApart);
    EXPECT_EQ(g.KeptApartFrom, u'\u00E8');
    EXPECT_TRUE(back.fixed[0x00E9]);
    ASSERT_GE(back.face[0x00E9], 0);
    EXPECT_EQ(back.faces[std::size_t(back.face[0x00E9])], "font: Test (test.ttf)");
    EXPECT_EQ(ReportText(back), text);
}

TEST(HandFixes, EveryFixLandsAtTheEndsOfEachBank) {
    // Fixes at the first code unit of each bank (U+4000, U+6000 and U+8000
    // are CJK characters) and at the last of one, each a pattern of its own.
    TempDir out;
    const std::uint16_t at[] = {0x0041, 0x1FFF, 0x2000, 0x4000, 0x6000, 0x8000, 0x9FFF};
    FixSet fixes;
    for (std::uint16_t cu : at) {
        std::array<std::uint16_t, kCellSize> rows{};
        for (int y = 0; y < kCellSize; ++y)
            rows[std::size_t(y)] = std::uint16_t(cu ^ (0x9249u << (y % 3)));
        fixes[cu] = RecordOfRows(rows);
    }
    std::string why;
    ASSERT_TRUE(Ok(WriteFixes(FixesPath(out.path()), fixes), why)) << why;
    const ProcessResult r = Cli({"make", "--font", "Unifont", "--height", "16", "-o", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::uint16_t cu : at)
        EXPECT_EQ(RecordIn(out, cu), RecordArt(fixes[cu].data())) << std::hex << cu;
    // Each bank's line counts its own.
    for (const char* line : {"090unicode_font(all_skip).bin", "091unicode_font(all_skip).bin",
                             "092unicode_font(all_skip).bin", "093unicode_font(all_skip).bin",
                             "094unicode_font(all_skip).bin"}) {
        const auto from = r.out.find(line);
        ASSERT_NE(from, std::string::npos);
        const std::string text = r.out.substr(from, r.out.find('\n', from) - from);
        const bool two = std::string(line).rfind("090", 0) == 0 || std::string(line).rfind("094", 0) == 0;
        EXPECT_NE(text.find(two ? ", 2 fixed by hand" : ", 1 fixed by hand"), std::string::npos)
            << text;
    }
}
