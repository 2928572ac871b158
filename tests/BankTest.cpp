// Banks in memory: the road of one glyph, the ends of the range, fallbacks.
#include "Helpers.h"

#include "bank/Bank.h"
#include "bank/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace testing_helpers;

namespace {

struct Bank {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kBankSize, 0xAA);
    GlyphCounts counts;
};

Bank Render(const TFont& font, std::uint16_t first, bool fallback = true) {
    Bank b;
    TBitmap cell;
    cell.SetPixelFormat(TPixelFormat::pf8bit);
    cell.SetSize(16, 16);
    cell.Canvas()->SetFallback(fallback);
    CFormat_1bpp format;
    b.counts = RenderFontBank(first, font, &cell, &format, b.bytes.data());
    return b;
}

bool IsZero(const std::uint8_t* p, std::size_t n) {
    return std::all_of(p, p + n, [](std::uint8_t v) { return v == 0; });
}

} // namespace

TEST(Bank, TableNamesFiveBanksCoveringU0000ToU9FFF) {
    ASSERT_EQ(kBankTable.size(), 5u);
    for (std::size_t i = 0; i < kBankTable.size(); ++i) {
        EXPECT_EQ(kBankTable[i].FirstCodeUnit, 0x2000 * i);
        EXPECT_EQ(std::string(kBankTable[i].FileName),
                  "09" + std::to_string(i) + "unicode_font(all_skip).bin");
    }
    EXPECT_EQ(kBankSize, 262144u);
}

TEST(Bank, OneGlyphTravelsFromCellToItsRecord) {
    // U+4123 lands in the third bank at index 0x123, offset 0x2460.
    const TFont unifont = FontOf("Unifont", 16);
    const Bank b = Render(unifont, kBankTable[2].FirstCodeUnit);
    const std::uint8_t* rec = &b.bytes[0x2460];
    EXPECT_EQ(RecordArt(rec),
              Art({
                  // clang-format off
        "..#.......#.....",
        "...#..#########.",
        "...#......#.....",
        "#####..#######..",
        "....#...........",
        "...#..#########.",
        "...#..#..#.#..#.",
        "..###.#########.",
        ".#.#.#.#.....#..",
        "#..#.#.#######..",
        "...#...#.....#..",
        "...#...#######..",
        "...#...#.....#..",
        "...#...#######..",
        "...#....#...#...",
        "...#...#.....#..",
                  // clang-format on
              }));
    // The same bytes as drawing the cell alone and encoding its quarters.
    TBitmap cell;
    cell.SetSize(16, 16);
    cell.Canvas()->Font.Assign(unifont);
    cell.Canvas()->Font.Color = PaletteIndex(255);
    cell.Canvas()->Brush.Color = PaletteIndex(0);
    cell.Canvas()->FillRect(TRect{0, 0, 16, 16});
    DrawCharCell(cell.Canvas(), 0, 0, 0x4123);
    CFormat_1bpp format;
    std::uint8_t alone[32];
    EncodeGlyph(&cell, &format, alone);
    EXPECT_EQ(std::memcmp(alone, rec, 32), 0);
    EXPECT_EQ(b.counts.FromFont, 8192);
    // Its ink, counted from the bits: every # of the picture; and the ends.
    const std::string art = RecordArt(rec);
    EXPECT_EQ(RecordInk(rec), std::count(art.begin(), art.end(), '#'));
    std::uint8_t full[32], none[32] = {};
    std::memset(full, 0xFF, sizeof full);
    EXPECT_EQ(RecordInk(full), 256);
    EXPECT_EQ(RecordInk(none), 0);
}

TEST(Bank, EndsOfTheRange) {
    const TFont unifont = FontOf("Unifont", 16);
    const Bank first = Render(unifont, 0x0000);
    EXPECT_TRUE(IsZero(&first.bytes[0], 32)) << "U+0000 draws nothing";
    EXPECT_EQ(first.counts.Blank, 1);
    EXPECT_EQ(first.counts.FromFont + first.counts.FromFallback + first.counts.Blank, 8192);
    EXPECT_FALSE(IsZero(&first.bytes[32], 32)) << "U+0001 is Unifont's boxed control picture";
    // Every byte of the buffer was written (it started as 0xAA).
    EXPECT_EQ(std::count(first.bytes.begin(), first.bytes.end(), 0xAA) * 1.0 / kBankSize < 0.01,
              true);

    const Bank last = Render(unifont, 0x8000);
    EXPECT_EQ(RecordArt(&last.bytes[kBankSize - 32]), kUnifontU9FFF);

    // A space in a font that draws nothing for it is a zero record.
    const Bank dejavu = Render(FontOf("DejaVu Sans", 12), 0x0000);
    EXPECT_TRUE(IsZero(&dejavu.bytes[0x20 * 32], 32));
}

TEST(Bank, FallbackFillsWhatTheFontLacksAndCanBeTurnedOff) {
    const TFont dejavu = FontOf("DejaVu Sans", 12);
    const Bank with = Render(dejavu, 0x6000);
    const Bank without = Render(dejavu, 0x6000, false);
    // How many come from a fallback depends on the fonts installed; every
    // glyph is accounted for either way.
    EXPECT_EQ(with.counts.FromFont, 0);
    EXPECT_GT(with.counts.FromFallback, 0);
    EXPECT_EQ(with.counts.FromFallback + with.counts.Blank, 8192);
    EXPECT_EQ(without.counts.FromFallback, 0);
    EXPECT_EQ(without.counts.Blank, 8192);
    const std::size_t ki = (0x6728 - 0x6000) * 32; // 木
    EXPECT_FALSE(IsZero(&with.bytes[ki], 32));
    EXPECT_TRUE(IsZero(without.bytes.data(), kBankSize));
}

TEST(Bank, SameFontSameBytes) {
    const TFont f = FontOf("IPAGothic", 15);
    const Bank once = Render(f, 0x2000);
    EXPECT_EQ(once.bytes, Render(f, 0x2000).bytes);
    // And the bytes are the known ones, not merely the same twice (a blank
    // bank is that too): あ as IPAGothic draws it at 15 px with FreeType
    // 2.12 (Debian 12), written out by hand.
    const std::size_t i = 0x3042 - 0x2000;
    EXPECT_EQ(RecordArt(&once.bytes[i * kGlyphBytes]), Art({
                                                           // clang-format off
        "................",
        ".....##.........",
        ".....#....#.....",
        "..########......",
        ".....#..........",
        ".....#..##......",
        ".....#######....",
        "....##..#..##...",
        "...#.#.#....#...",
        "..#..###....#...",
        "..#..##.....#...",
        "..#.##.....#....",
        "..##.#..###.....",
        "................",
        "................",
        "................",
                                                           // clang-format on
                                                       }));
    // The same record as the bank holds it: four 8x8 quarters in the
    // format's order and bit layout (which a decode through the same table
    // could not tell from another).
    std::string hex;
    char two[3];
    for (std::size_t k = 0; k < kGlyphBytes; ++k) {
        std::snprintf(two, sizeof two, "%02x", once.bytes[i * kGlyphBytes + k]);
        hex += two;
    }
    EXPECT_EQ(hex, "0000080888fe4a48e86844c08000000000001e11081f06031010100807000000");
}

TEST(Bank, AFontThatCannotBeOpenedWritesNoFile) {
    TempDir dir;
    TBitmap cell;
    cell.SetSize(16, 16);
    CFormat_1bpp format;
    std::vector<std::uint8_t> buf(kBankSize);
    const files::FileResult out = WriteFontBank(
        dir / kBankTable[0].FileName, 0, FontOf(dir / "gone.ttf", 12), &cell, &format, buf.data());
    EXPECT_FALSE(out.Ok);
    EXPECT_NE(out.Reason.find("gone.ttf"), std::string::npos) << out.Reason;
    EXPECT_TRUE(dir.List().empty());
}
