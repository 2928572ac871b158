// What a reader tells apart at 16 dots: the rule (more than a stray pixel,
// each nearer its own design) and the harm no redrawing may do; accented
// letters drawn from their letter and a mark of their kind; characters the
// rasteriser draws alike drawn apart only where the one read less can be,
// and the rest said; hand-drawn designs never touched; a stroke hinting
// drops found however much ink it leaves.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Legibility.h"
#include "bank/Topology.h"
#include "bank/Designs.h"
#include "bank/RecordIndex.h"
#include "bank/Report.h"
#include "bank/RunRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace testing_helpers;

namespace {

// A cell's ink from art rows ('#' ink), a byte a pixel.
CellInk InkArt(std::initializer_list<const char*> rows) {
    CellInk ink(std::size_t(kCellSize) * kCellSize);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x] && x < kCellSize; ++x)
            ink[std::size_t(y) * kCellSize + std::size_t(x)] = row[x] == '#';
        ++y;
    }
    return ink;
}

// The banks a run wrote into out, and the facts of its report.tsv.
void ReadRun(const TempDir& out, BankSet& banks, RunRecord& run) {
    ASSERT_TRUE(ReadBankFolder(out.path(), banks));
    std::string why;
    ASSERT_TRUE(Ok(ReadReport(out / "report.tsv", run, &banks), why)) << why;
}

// A design as full coverage where art has ink.
CellCoverage DesignArt(std::initializer_list<const char*> rows) {
    return AsDesign(InkArt(rows));
}

// The ink of a record, and of a record's rows above row `below`.
CellInk Ink(const std::uint8_t* record) {
    GlyphRecord r{};
    std::copy_n(record, kGlyphBytes, r.begin());
    return InkOf(r);
}

} // namespace

TEST(Legibility, AReaderTellsApartMoreThanAStrayPixelNearerItsOwnDesign) {
    // Two dashes: the long vowel mark a little shorter than the kanji one.
    const CellCoverage longMark = DesignArt({"", "", "", "", "", "", "", "  ##########"});
    const CellCoverage kanjiOne = DesignArt({"", "", "", "", "", "", "", " ############"});
    struct Case {
        const char* name;
        CellInk a, b;
        bool apart;
    } const cases[] = {
        {"each as designed", InkArt({"", "", "", "", "", "", "", "  ##########"}),
         InkArt({"", "", "", "", "", "", "", " ############"}), true},
        {"a stray pixel apart", InkArt({"", "", "", "", "", "", "", "  ##########"}),
         InkArt({"", "", "", "", "", "", "", "  ###########"}), false},
        {"alike", InkArt({"", "", "", "", "", "", "", " ############"}),
         InkArt({"", "", "", "", "", "", "", " ############"}), false},
        {"apart, but the mark nearer the other design",
         InkArt({"", "", "", "", "", "", "", " ############"}),
         InkArt({"", "", "", "", "", "", "", "     #####"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToldApart(c.a, c.b, longMark, kanjiOne), c.apart) << c.name;
}

TEST(Legibility, ADrawingThatLosesAStrokeOrMostOfItsInkDoesHarm) {
    const CellInk up = InkArt({"", "", "", "       #", "       #", "       #", "       #####",
                               "       #", "       #", "       #", "   #########"});
    struct Case {
        const char* name;
        CellInk drawn;
        bool keeps;
    } const cases[] = {
        {"the same", up, true},
        {"a row lower, as a hinter moves it",
         InkArt({"", "", "", "", "       #", "       #", "       #", "       #####", "       #",
                 "       #", "       #", "   #########"}),
         true},
        {"its base gone (ト)",
         InkArt({"", "", "", "       #", "       #", "       #", "       #####", "       #",
                 "       #", "       #", "       #"}),
         false},
        {"its bars a pixel shorter",
         InkArt({"", "", "", "       #", "       #", "       #", "       ####", "       #",
                 "       #", "       #", "    ########"}),
         true},
        {"a stub of its base",
         InkArt({"", "", "", "       #", "       #", "       #", "       #####", "       #",
                 "       #", "       #", "      ###"}),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepsStrokes(c.drawn, up), c.keeps) << c.name;
}

TEST(Accents, AccentedLettersAreTheirLetterWithAMarkThatShowsItsKind) {
    // IPAGothic at a 15-pixel em draws è é, à á, ì í, ò ó alike or a pixel
    // apart: each is drawn from its letter's own record and a mark of its
    // kind, one blank row over the letter. A capital with no room for its
    // mark is drawn smaller on its baseline.
    struct Case {
        char16_t letter, grave, acute;
    } const cases[] = {{u'e', u'è', u'é'}, {u'a', u'à', u'á'}, {u'o', u'ò', u'ó'},
                       {u'u', u'ù', u'ú'}, {u'E', u'È', u'É'}, {u'A', u'À', u'Á'},
                       {u'O', u'Ò', u'Ó'}};
    for (const char* layout : {"line", "em"}) {
        SCOPED_TRACE(layout);
        TempDir out;
        const auto r = Cli({"make", "--font", kIpaGothic, "--height", std::string(layout) == "em" ? "16" : "15",
                            "--layout", layout, "--check-legibility", "-o", out.path(), "--report",
                            out / "report.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        BankSet banks;
        RunRecord run;
        ASSERT_NO_FATAL_FAILURE(ReadRun(out, banks, run));
        for (const Case& c : cases) {
            const CellInk letter = Ink(RecordOf(banks, c.letter));
            for (const char16_t cu : {c.grave, c.acute}) {
                SCOPED_TRACE(std::to_string(int(cu)));
                EXPECT_TRUE(run.notes[cu].Composed);
                const CellInk accented = Ink(RecordOf(banks, cu));
                const std::string art = RecordArt(RecordOf(banks, cu));
                // The letter part and the mark: the rows of ink, a blank row
                // between, the mark's above.
                const std::vector<int> rows = InkRows(art);
                ASSERT_FALSE(rows.empty());
                std::size_t gap = 1;
                while (gap < rows.size() && rows[gap] == rows[gap - 1] + 1)
                    ++gap;
                ASSERT_LT(gap, rows.size()) << "no blank row under the mark:\n" << art;
                EXPECT_GE(rows[gap] - rows[gap - 1], 2) << art;
                // Below the mark, the letter's own record, or for a capital
                // drawn smaller, one on the same baseline.
                CellInk below = accented;
                std::fill(below.begin(), below.begin() + std::ptrdiff_t(rows[gap] * kCellSize), 0);
                if (run.notes[cu].Smaller)
                    EXPECT_EQ(InkRows(RecordArt(RecordOf(banks, c.letter))).back(), rows.back()) << art;
                else
                    EXPECT_EQ(below, letter) << art << "\n" << RecordArt(RecordOf(banks, c.letter));
                // Grave leans down to the right, acute down to the left: the
                // mark's top row sits left of its last row for a grave.
                auto mean = [&](int y) {
                    double sum = 0, n = 0;
                    for (int x = 0; x < kCellSize; ++x)
                        if (art[std::size_t(y * (kCellSize + 1) + x)] == '#') {
                            sum += x;
                            ++n;
                        }
                    return sum / n;
                };
                const double top = mean(rows.front()), last = mean(rows[gap - 1]);
                if (cu == c.grave)
                    EXPECT_LT(top, last) << art;
                else
                    EXPECT_GT(top, last) << art;
            }
        }
        // Said on the bank's line and in the report, which reads back whole;
        // the pairs are told apart in the legibility check's meaning.
        EXPECT_GT(BankCount(r.out, 0, " accented letters composed from their letter and marks"), 0)
            << r.out;
        const auto bytes = ReadBytes(out / "report.tsv");
        EXPECT_EQ(ReportText(run), std::string(bytes.begin(), bytes.end()));
        const auto line = r.out.find("legibility: ");
        ASSERT_NE(line, std::string::npos) << r.out;
        const std::string said = r.out.substr(line, r.out.find('\n', line) - line);
        for (const char* pair : {"è é", "à á", "ò ó", "ù ú", "È É", "À Á"})
            EXPECT_EQ(said.find(pair), std::string::npos) << said;
    }

    // --keep-hinting keeps every glyph as FreeType draws it, è and é alike,
    // and the check names them, and no pair of a font without their
    // characters (IPAGothic draws no kana blank, DejaVu Sans does).
    TempDir kept;
    const auto k = Cli({"make", "--font", kIpaGothic, "--height", "15", "--keep-hinting",
                        "--check-legibility", "-o", kept.path()});
    ASSERT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(RecordIn(kept, 0xE8), RecordIn(kept, 0xE9));
    EXPECT_NE(k.out.find("are not told apart (each nearer its own design, more than a pixel "
                         "apart): è é, à á"),
              std::string::npos)
        << k.out;
    TempDir latin;
    const auto d = Cli({"make", "--font", kDejaVuSans, "--height", "12", "--no-fallback",
                        "--check-legibility", "-o", latin.path()});
    ASSERT_EQ(d.status, 0) << d.err;
    const auto at = d.out.find("legibility: ");
    ASSERT_NE(at, std::string::npos) << d.out;
    const std::string said = d.out.substr(at, d.out.find('\n', at) - at);
    for (const char* blank : {"ー", "カ", "土"})
        EXPECT_EQ(said.find(blank), std::string::npos) << said;
}

TEST(Accents, AnAccentedLetterDrawnUnlikeItsLetterIsItsLetterWithAMark) {
    // A font whose ö has a bowl a row taller than its o: the bank's ö is the
    // o's record with a diaeresis over it, one blank row between, as FreeType
    // with --keep-hinting draws it taller.
    TempDir dir;
    try {
        WriteBoxFont(dir / "boxes.ttf",
                     "6F=150:0:650:80+150:420:650:500+150:0:230:500+570:0:650:500,"
                     "F6=150:0:650:80+150:520:650:600+150:0:230:600+570:0:650:600+"
                     "200:700:300:800+500:700:600:800");
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what() << " (tools/setup.sh installs python3-fonttools)";
    }
    TempDir drawn, kept;
    ASSERT_EQ(Cli({"make", "--font", dir / "boxes.ttf", "--height", "16", "--no-fallback", "-o",
                   drawn.path()})
                  .status,
              0);
    ASSERT_EQ(Cli({"make", "--font", dir / "boxes.ttf", "--height", "16", "--no-fallback",
                   "--keep-hinting", "-o", kept.path()})
                  .status,
              0);
    const std::vector<int> o = InkRows(RecordIn(drawn, 0x6F));
    ASSERT_NE(InkRows(RecordIn(kept, 0xF6))[1], o.front()) << "FreeType draws the bowl as o's";
    const std::string art = RecordIn(drawn, 0xF6);
    const std::vector<int> rows = InkRows(art);
    // The mark's row, a blank row, then o's rows as they are.
    ASSERT_EQ(rows.size(), o.size() + 1) << art;
    EXPECT_EQ(rows[0], o.front() - 2) << art;
    const std::string oArt = RecordIn(drawn, 0x6F);
    const std::size_t line = std::size_t(kCellSize + 1);
    EXPECT_EQ(art.substr(std::size_t(o.front()) * line), oArt.substr(std::size_t(o.front()) * line));
}

TEST(LookAlikes, TheCharacterReadMoreKeepsItsDrawingAndOneCharacterIsNeverSplit) {
    // A font whose kanji one 一 and Hangul vowel ᅳ are bars half a pixel
    // apart in length, and whose 士 and its Kangxi radical ⼠ (one character
    // to Unicode) differ in their lower bar: at a 12-pixel em each pair is
    // one record. 一 is read more (JIS X 0208) and keeps its drawing though
    // ᅳ's code unit is lower; ᅳ is drawn apart only where a reader would
    // tell them apart, else the run names the pair. 士 and ⼠ are left alike.
    TempDir dir;
    try {
        WriteBoxFont(dir / "boxes.ttf",
                     "4E00=100:380:940:620,1173=100:380:900:620,"
                     "58EB=150:560:850:620+470:80:530:780+250:80:750:140,"
                     "2F20=150:560:850:620+470:80:530:780+262:80:738:140");
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what() << " (tools/setup.sh installs python3-fonttools)";
    }
    TempDir drawn, kept;
    const auto r = Cli({"make", "--font", dir / "boxes.ttf", "--height", "12", "--no-fallback",
                        "-o", drawn.path(), "--report", drawn / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Cli({"make", "--font", dir / "boxes.ttf", "--height", "12", "--no-fallback",
                   "--keep-hinting", "-o", kept.path()})
                  .status,
              0);
    ASSERT_EQ(RecordIn(kept, 0x4E00), RecordIn(kept, 0x1173)) << "the bars are apart already";
    ASSERT_EQ(RecordIn(kept, 0x58EB), RecordIn(kept, 0x2F20));
    EXPECT_EQ(RecordIn(drawn, 0x4E00), RecordIn(kept, 0x4E00));
    EXPECT_EQ(RecordIn(drawn, 0x58EB), RecordIn(kept, 0x58EB));
    EXPECT_EQ(RecordIn(drawn, 0x2F20), RecordIn(kept, 0x2F20));
    const auto rows = ReportRows(drawn / "report.tsv");
    for (std::size_t cu : {0x58EBu, 0x2F20u})
        EXPECT_EQ(rows[cu][2], "font: Test Boxes (boxes.ttf)") << rows[cu][0];
    BankSet banks;
    ASSERT_TRUE(ReadBankFolder(drawn.path(), banks));
    if (RecordIn(drawn, 0x1173) != RecordIn(drawn, 0x4E00)) {
        // Drawn apart: whole, and apart as a reader sees it.
        EXPECT_TRUE(KeepsStrokes(Ink(RecordOf(banks, 0x1173)), Ink(RecordOf(banks, 0x4E00))));
        EXPECT_NE(rows[0x1173][2].find("kept apart from U+4E00"), std::string::npos);
    } else {
        // Left alike: said in the warning and on a row of the pair.
        EXPECT_NE(r.err.find("U+1173 ᅳ = U+4E00 一"), std::string::npos) << r.err;
        EXPECT_NE(rows[0x4E00][2].find("; alike with U+1173"), std::string::npos) << rows[0x4E00][2];
        EXPECT_GT(BankCount(r.out, 2, " alike with a look-alike no rendering tells apart"), 0)
            << r.out;
    }
}

TEST(LookAlikes, AGlyphDrawnApartKeepsItsDesignsPiecesAndHoles) {
    // IPAGothic at 15 px: every glyph the pass draws again has as many
    // pieces of ink and holes as its design (Ŭ, left alike with Ū, would
    // otherwise be an O with its breve joined on).
    if (!Exists(kIpaGothic))
        GTEST_SKIP() << kIpaGothic << " is not installed (fonts-ipafont-gothic)";
    TempDir out;
    const auto r = Cli({"make", "--font", kIpaGothic, "--height", "15", "-o", out.path(),
                        "--report", out / "report.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    BankSet banks;
    RunRecord run;
    ASSERT_NO_FATAL_FAILURE(ReadRun(out, banks, run));
    Designs designs(DesignFont(FontOf(kIpaGothic, 15)), true);
    int drawnApart = 0;
    for (std::size_t cu = 0; cu < kCodeUnits; ++cu) {
        if (!run.notes[cu].KeptApart)
            continue;
        ++drawnApart;
        EXPECT_EQ(Topology(Ink(RecordOf(banks, std::uint16_t(cu))), kCellSize),
                  designs.Shape(char16_t(cu)))
            << "U+" << std::hex << cu << "\n" << RecordArt(RecordOf(banks, std::uint16_t(cu)));
    }
    EXPECT_GT(drawnApart, 0) << "nothing drawn apart: the check proves nothing";
}

TEST(LookAlikes, TheRecordIndexKeepsEachCharacterOnItsRecord) {
    // Characters moved off a record, the last one among them: those added
    // after still follow the ones left, and each is on one record alone.
    GlyphRecord r1{}, r2{};
    r1[0] = 0x80;
    r2[0] = 0x40;
    struct Case {
        const char* name;
        std::u16string added, moved; // added to r1 in order, then moved to r2
        std::u16string onR1, onR2;   // after u'z' is added to r1
    } const cases[] = {
        {"the last moved", u"abc", u"c", u"abz", u"c"},
        {"the first moved", u"abc", u"a", u"bcz", u"a"},
        {"the middle moved", u"abc", u"b", u"acz", u"b"},
        {"all moved", u"ab", u"ba", u"z", u"ba"},
    };
    for (const Case& c : cases) {
        RecordIndex index;
        for (char16_t cu : c.added)
            index.Add(r1, cu);
        for (char16_t cu : c.moved)
            index.Move(cu, r1, r2);
        index.Add(r1, u'z');
        const std::vector<char16_t> on1 = index.On(r1), on2 = index.On(r2);
        EXPECT_EQ(std::u16string(on1.begin(), on1.end()), c.onR1) << c.name;
        EXPECT_EQ(std::u16string(on2.begin(), on2.end()), c.onR2) << c.name;
    }
}

TEST(LookAlikes, EveryCellThePassLeavesIsTheFontsOwnDrawing) {
    // The pass keeps the drawn records by code unit while it works: every
    // cell it neither drew apart nor composed (nor the stroke check mended)
    // is, byte for byte, the cell --keep-hinting draws, where FreeType's
    // drawing is kept whole. (WenQuanYi Zen Hei at 12 px and DejaVu Sans at
    // 14 have look-alikes of their own, ⁽ ⁾ and I ㅣ, that a record put in
    // another's place would make.)
    struct Case {
        std::string font, height;
    };
    int ran = 0;
    for (const Case& c : {Case{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "12"},
                          Case{kDejaVuSans, "14"}}) {
        if (!Exists(c.font))
            continue;
        ++ran;
        SCOPED_TRACE(c.font);
        TempDir drawn, kept;
        const auto r = Cli({"make", "--font", c.font, "--height", c.height, "-o", drawn.path(),
                            "--report", drawn / "report.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Cli({"make", "--font", c.font, "--height", c.height, "--keep-hinting", "-o",
                       kept.path()})
                      .status,
                  0);
        BankSet a, b;
        ASSERT_TRUE(ReadBankFolder(drawn.path(), a));
        ASSERT_TRUE(ReadBankFolder(kept.path(), b));
        RunRecord run;
        std::string why;
        ASSERT_TRUE(Ok(ReadReport(drawn / "report.tsv", run, &a), why)) << why;
        // A glyph drawn apart is drawn as no other character is, but those
        // drawn alike before (one design, drawn apart together): no new pair.
        std::map<GlyphRecord, std::vector<std::size_t>> holders;
        for (std::size_t cu = 0; cu < kCodeUnits; ++cu) {
            GlyphRecord rec{};
            std::copy_n(RecordOf(a, std::uint16_t(cu)), kGlyphBytes, rec.begin());
            holders[rec].push_back(cu);
        }
        auto before = [&](std::size_t cu) {
            return std::vector<std::uint8_t>(RecordOf(b, std::uint16_t(cu)),
                                             RecordOf(b, std::uint16_t(cu)) + kGlyphBytes);
        };
        for (const auto& [rec, cus] : holders)
            for (std::size_t cu : cus)
                for (std::size_t other : cus)
                    if (run.notes[cu].KeptApart && other != cu && before(cu) != before(other))
                        ADD_FAILURE() << "U+" << std::hex << cu << ", drawn apart, is drawn as U+"
                                      << other << " is";
        int changed = 0, wrong = 0;
        for (std::size_t cu = 0; cu < kCodeUnits; ++cu) {
            const GlyphFacts& n = run.notes[cu];
            if (n.KeptApart || n.Composed || n.Repaired || n.LostStroke) {
                ++changed;
                continue;
            }
            if (!std::equal(RecordOf(a, std::uint16_t(cu)), RecordOf(a, std::uint16_t(cu)) + kGlyphBytes,
                            RecordOf(b, std::uint16_t(cu))) &&
                ++wrong <= 3)
                ADD_FAILURE() << "U+" << std::hex << cu << " is not the font's own drawing:\n"
                              << RecordArt(RecordOf(a, std::uint16_t(cu))) << "\n"
                              << RecordArt(RecordOf(b, std::uint16_t(cu)));
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, 0) << "the pass drew nothing apart: the check proves nothing";
    }
    if (ran == 0)
        GTEST_SKIP() << "neither WenQuanYi Zen Hei nor DejaVu Sans is installed";
}

TEST(LookAlikes, HandDrawnDesignsAreLeftAsTheyAre) {
    // Unifont's pixel designs and the Shinonome bitmap stack, with no other
    // face: every glyph as the font draws it, nothing drawn again.
    // DotGothic16, dots drawn by hand as outlines, at its 16 dots an em
    // with no hinting: each glyph as FreeType draws it, no accent composed.
    const std::string dotGothic = std::string(GLYPHSMITH_TEST_FONTS) +
                                  "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
    struct Case {
        std::string font;
        std::vector<std::string> options;
    } const cases[] = {{"Unifont", {"--height", "16"}},
                       {"Gothic [Shinonome]", {"--height", "16"}},
                       {dotGothic, {"--height", "16", "--layout", "em", "--hinting", "none"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        if (c.font == dotGothic && !Exists(dotGothic))
            GTEST_SKIP() << dotGothic << " is not there: tools/setup.sh unpacks fonts-dotgothic16 "
                                         "into build/test-fonts";
        TempDir out, kept;
        std::vector<std::string> args = {"make", "--font", c.font, "--no-fallback"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::vector<std::string> keptArgs = args;
        args.insert(args.end(), {"-o", out.path(), "--report", out / "report.tsv"});
        keptArgs.insert(keptArgs.end(), {"--keep-hinting", "-o", kept.path()});
        const auto r = Cli(args);
        if (r.status != 0 && r.err.find("no font family") != std::string::npos)
            GTEST_SKIP() << c.font << " is not installed (tools/setup.sh installs it)";
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Cli(keptArgs).status, 0);
        for (const char* said : {"kept apart", "composed", "alike with"})
            EXPECT_EQ(r.out.find(said), std::string::npos) << r.out;
        const auto rows = ReportRows(out / "report.tsv");
        for (const auto& row : rows)
            ASSERT_TRUE(row.size() < 3 || (row[2].find("kept apart") == std::string::npos &&
                                            row[2].find("composed") == std::string::npos))
                << row[0];
        for (const BankSpec& bank : kBankTable)
            EXPECT_EQ(ReadBytes(out / bank.FileName), ReadBytes(kept / bank.FileName))
                << bank.FileName;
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
