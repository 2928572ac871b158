// Drawing one code unit in a cell: placement, clipping, sources and styles.
#include "Helpers.h"

#include "bank/Bank.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace {

// Draws cu into a fresh 16x16 work cell, ink on paper, as the bank writer does.
std::string DrawCell(const TFont& font, std::uint16_t cu, GlyphFacts* info = nullptr,
                     bool fallback = true) {
    TBitmap cell;
    cell.SetSize(16, 16);
    TCanvas* c = cell.Canvas();
    c->SetFallback(fallback);
    c->Brush.Color = PaletteIndex(0);
    c->Font.Assign(font);
    c->Font.Color = PaletteIndex(255);
    c->FillRect(TRect{0, 0, 16, 16});
    DrawCharCell(c, 0, 0, cu);
    if (info)
        *info = c->LastDraw();
    return CellArt(cell);
}

int InkCount(const std::string& art) {
    return int(std::count(art.begin(), art.end(), '#'));
}

const std::string kEmpty = Art({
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
});

} // namespace

TEST(DrawCharCell, BitmapGlyphsAreTheirOwnPixelArtCentredByAdvance) {
    // A bitmap font written here, whose glyphs are the art below cut to their
    // width: 8-pixel glyphs start at column 4, 16-pixel glyphs at column 0; no
    // vertical offset (ascent 14 + descent 2 fill the cell exactly).
    struct Case {
        std::uint16_t cu;
        int width;
        std::string art;
    };
    const std::vector<Case> cases = {
        {0x0026, 8, Art({
                     // clang-format off
            "................",
            "................",
            "................",
            "................",
            ".......###......",
            "......#...#.....",
            "......#...#.....",
            ".......#.#......",
            ".......##.......",
            "......#.#..#....",
            ".....#...#.#....",
            ".....#....#.....",
            ".....#...##.....",
            "......###..#....",
            "................",
            "................",
                     // clang-format on
                 })},
        {0x0067, 8, Art({
                     // clang-format off
            "................",
            "................",
            "................",
            "................",
            "................",
            "..........#.....",
            "......###.#.....",
            ".....#...#......",
            ".....#...#......",
            ".....#...#......",
            "......###.......",
            "......#.........",
            "......####......",
            ".....#....#.....",
            ".....#....#.....",
            "......####......",
                     // clang-format on
                 })},
        // A tab is a glyph like any other, not a layout command.
        {0x0009, 16, Art({
                     // clang-format off
            "#.#.#.#.#.#.#.#.",
            "...............#",
            "#...............",
            "...............#",
            "#...............",
            "..#...#.#####..#",
            "#.#...#...#.....",
            "..#####...#....#",
            "#.#...#...#.....",
            "..#...#...#....#",
            "#...............",
            "...............#",
            "#...............",
            "...............#",
            "#...............",
            ".#.#.#.#.#.#.#.#",
                     // clang-format on
                 })},
    };
    TempDir dir;
    BdfFont bits;
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        for (std::size_t at = 0; at < c.art.size(); at += 17)
            rows.push_back(c.art.substr(at + (16 - c.width) / 2, c.width));
        bits.Glyphs.push_back({c.cu, rows});
    }
    WriteBdf(dir / "bits.bdf", bits);
    const TFont font = FontOf(dir / "bits.bdf", 16);
    for (const Case& c : cases) {
        GlyphFacts info;
        EXPECT_EQ(DrawCell(font, c.cu, &info), c.art) << std::hex << c.cu;
        EXPECT_EQ(info.Source, TGlyphSource::Font);
        EXPECT_FALSE(info.Clipped);
    }
}

TEST(DrawCharCell, CodeUnitZeroDrawsNothingAndKeepsTheBackground) {
    TBitmap bmp;
    bmp.SetSize(16, 16);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = PaletteIndex(42);
    c->FillRect(TRect{0, 0, 16, 16});
    c->Font.Assign(FontOf("Unifont", 16));
    c->Font.Color = PaletteIndex(255);
    DrawCharCell(c, 0, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(bmp.ScanLine(y)[x], 42);
    EXPECT_EQ(c->LastDraw().Source, TGlyphSource::None);
}

TEST(DrawCharCell, InkNeverLeavesTheCell) {
    // A 40-pixel glyph drawn in the middle cell of a 48x48 bitmap: the cell is
    // inked, every pixel around it keeps its value, and the cut is reported.
    TBitmap bmp;
    bmp.SetSize(48, 48);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = PaletteIndex(2);
    c->FillRect(TRect{0, 0, 48, 48});
    c->Brush.Color = PaletteIndex(0);
    c->Font.Assign(FontOf(kDejaVuSans, 40));
    c->Font.Color = PaletteIndex(255);
    DrawCharCell(c, 16, 16, u'W');
    int inkInside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 16 && x < 32 && y >= 16 && y < 32;
            if (!inside) {
                ASSERT_EQ(bmp.ScanLine(y)[x], 2) << x << "," << y;
            } else {
                inkInside += bmp.ScanLine(y)[x] == 255;
            }
        }
    EXPECT_GT(inkInside, 0);
    EXPECT_TRUE(c->LastDraw().Clipped);
}

TEST(DrawCharCell, MissingCodeUnitsComeFromAFallbackUnlessTurnedOff) {
    const TFont dejavu = FontOf("DejaVu Sans", 12);
    GlyphFacts info;
    EXPECT_GT(InkCount(DrawCell(dejavu, u'A', &info)), 0);
    EXPECT_EQ(info.Source, TGlyphSource::Font);

    const std::string kanji = DrawCell(dejavu, 0x6728, &info);
    EXPECT_EQ(info.Source, TGlyphSource::Fallback);
    EXPECT_GT(InkCount(kanji), 10);

    EXPECT_EQ(DrawCell(dejavu, 0x6728, &info, /*fallback=*/false), kEmpty);
    EXPECT_EQ(info.Source, TGlyphSource::None);
}

TEST(DrawCharCell, StylesReachTheCell) {
    const TFont plain = FontOf(kDejaVuSans, 12);
    const std::string base = DrawCell(plain, u'l');
    struct Case {
        TFontStyle style;
        const char* name;
    };
    for (Case c : {Case{TFontStyle::fsBold, "bold"}, Case{TFontStyle::fsItalic, "italic"},
                   Case{TFontStyle::fsUnderline, "underline"},
                   Case{TFontStyle::fsStrikeOut, "strike-out"}}) {
        TFont f = plain;
        f.Style.Include(c.style);
        const std::string art = DrawCell(f, u'l');
        EXPECT_NE(art, base) << c.name;
        if (c.style != TFontStyle::fsItalic) {
            EXPECT_GT(InkCount(art), InkCount(base)) << c.name;
        }
    }
    // An underline is a full row across the glyph's advance, one row below the
    // baseline of a bitmap face (baseline at row 14).
    TempDir dir;
    BdfFont bits;
    bits.Glyphs = {{' ', std::vector<std::string>(16, "........")}};
    WriteBdf(dir / "space.bdf", bits);
    TFont u = FontOf(dir / "space.bdf", 16);
    u.Style.Include(TFontStyle::fsUnderline);
    const std::string space = DrawCell(u, u' ');
    EXPECT_EQ(InkCount(space), 8);
    EXPECT_EQ(space.substr(15 * 17), "....########....\n") << space;
}

TEST(Canvas, TextHeightIsTheFontsLineHeight) {
    struct Case {
        std::string font;
        int em;
        int h;
    };
    // Unifont: ascent 14 + descent 2 at 16; scaled OS/2 win metrics elsewhere.
    for (const Case& c : {Case{"Unifont", 16, 16}, Case{"Unifont", 8, 8},
                          Case{"DejaVu Sans", 12, 14}, Case{"IPAGothic", 12, 13}}) {
        TBitmap bmp;
        bmp.SetSize(16, 16);
        bmp.Canvas()->Font.Assign(FontOf(c.font, c.em));
        EXPECT_EQ(bmp.Canvas()->TextHeight("護"), c.h) << c.font << " " << c.em;
    }
}

TEST(Canvas, TextCutAtAnyEdgeKeepsWhatIsInsideAndSaysSo) {
    // "A" drawn whole in a large bitmap is the reference; drawn partly off a
    // 16x16 bitmap, every pixel left is the reference's pixel there, and the
    // draw reports a cut exactly when ink was lost.
    const TFont unifont = FontOf("Unifont", 16);
    auto draw = [&](TBitmap& bmp, int size, int x, int y) {
        bmp.SetSize(size, size);
        TCanvas* c = bmp.Canvas();
        c->Brush.Color = PaletteIndex(0);
        c->FillRect(TRect{0, 0, size, size});
        c->Font.Assign(unifont);
        c->Font.Color = PaletteIndex(255);
        c->TextOut(x, y, "A");
        return c->LastDraw().Clipped;
    };
    TBitmap whole;
    ASSERT_FALSE(draw(whole, 48, 16, 16));
    const int inkWhole = InkCount(CellArt(whole, 16, 16));
    ASSERT_GT(inkWhole, 10);

    struct Case {
        const char* where;
        int x, y;
        bool cut;
    };
    for (const Case& k :
         {Case{"inside", 4, 0, false}, Case{"left", -5, 0, true}, Case{"right", 12, 0, true},
          Case{"top", 4, -9, true}, Case{"bottom", 4, 9, true}, Case{"corner", -5, 9, true}}) {
        TBitmap part;
        EXPECT_EQ(draw(part, 16, k.x, k.y), k.cut) << k.where;
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(part.ScanLine(y)[x], whole.ScanLine(y - k.y + 16)[x - k.x + 16])
                    << k.where << " at " << x << "," << y;
                ink += part.ScanLine(y)[x] == 255;
            }
        EXPECT_EQ(ink < inkWhole, k.cut) << k.where;
    }
}

TEST(Canvas, FontsThatCannotBeOpenedRaiseWithTheReason) {
    TempDir dir;
    WriteBytes(dir / "text.ttf", {'h', 'e', 'l', 'l', 'o', '\n'});
    struct Case {
        std::string name;
        const char* says;
    };
    for (const Case& c : {Case{dir / "missing.ttf", "no such font file"},
                          Case{dir / "text.ttf", "not a font"}, Case{dir.path(), "directory"}}) {
        TBitmap bmp;
        bmp.SetSize(16, 16);
        bmp.Canvas()->Font.Name = c.name;
        try {
            bmp.Canvas()->TextHeight("x");
            ADD_FAILURE() << c.name << " opened";
        } catch (const EFontError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}
