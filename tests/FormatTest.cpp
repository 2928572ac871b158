// The glyph format and the glyph record layout, byte for byte.
#include "Helpers.h"

#include "bank/Bank.h"
#include "format/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace testing_helpers;

namespace {

// Paints a 16x16 (or 8x8) raster from art: '#' is value ink, '.' is value paper.
void Paint(TBitmap& bmp, const std::vector<std::string>& rows, std::uint8_t ink = 255,
           std::uint8_t paper = 0) {
    // The width comes from the first row alone, so rows must not be empty and no row may be longer
    // than the first, or the loop below would write past the end of a scan line.
    bmp.SetSize(int(rows[0].size()), int(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            bmp.ScanLine(int(y))[x] = rows[y][x] == '#' ? ink : paper;
}

std::array<std::uint8_t, 8> Encode(TBitmap& bmp, CFormat& f) {
    std::array<std::uint8_t, 8> out;
    // The filler is neither 0x00 nor 0xFF, so a byte the encoder fails to write stands out in the
    // comparison, even where the expected byte is 0.
    out.fill(0xAA);
    BlockRef ref;
    ref.Data = out.data();
    f.EncodeBlock(&bmp, &ref);
    return out;
}

const std::vector<std::string> kBlank8(8, "........");

} // namespace

TEST(Format, HeaderAndInfoHoldTheFormatsOwnValues) {
    // Deriving from the format gives the test a way to read Header and Trailer, which are not part
    // of the FormatInfo that GetInfo() returns.
    struct Peek : CFormat_1bpp {
        const FormatHeader& H() const { return Header; }
        std::int32_t T() const { return Trailer; }
    } f;
    const FormatInfo* info = f.GetInfo();
    EXPECT_EQ(info->BitsPerPixel, 1);
    EXPECT_EQ(info->BlockWidth, 8);
    EXPECT_EQ(info->BlockHeight, 8);
    // The OR of the flags is 0 only when each of them is 0.
    EXPECT_EQ(info->Flag1 | info->Flag2 | info->Flag3, 0);
    EXPECT_EQ(info->Value1 | info->Value2, 0);
    EXPECT_STREQ(info->DisplayName, "1BPP (YX)");
    EXPECT_STREQ(info->Extension, "bin");
    // EXPECT_STREQ stops at the first terminator, so the last byte of the array is checked on its
    // own.
    EXPECT_EQ(info->DisplayName[sizeof info->DisplayName - 1], 0);
    EXPECT_EQ(f.H().Value1, 1);
    EXPECT_EQ(f.H().Value2, 1);
    EXPECT_STREQ(f.H().Tag, "Kq");
    EXPECT_STREQ(f.H().Text, "-");
    EXPECT_EQ(f.H().Text[1], 0);
    EXPECT_EQ(f.H().Text[1023], 0);
    EXPECT_EQ(f.T(), 0);
}

TEST(Format, OnlyTheLowestBitOfAPixelCounts) {
    struct Case {
        std::uint8_t value;
        std::uint8_t bit;
    };
    // 254 and 128 are large but even and must give 0, while 1 and 3 are small but odd and must
    // give 1. A brightness threshold or a test for non-zero would fail here. Pixel (0,0) lands in
    // bit 0 of byte 0 and the rest is blank, so the whole byte equals the expected bit.
    for (Case c : {Case{255, 1}, Case{0, 0}, Case{254, 0}, Case{1, 1}, Case{3, 1}, Case{128, 0}}) {
        TBitmap bmp;
        Paint(bmp, kBlank8);
        bmp.ScanLine(0)[0] = c.value;
        CFormat_1bpp f;
        EXPECT_EQ(Encode(bmp, f)[0], c.bit) << "pixel value " << int(c.value);
    }
}

TEST(Format, EncodeBlockLaysColumnsAsBytesAndRowsAsBits) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        std::array<std::uint8_t, 8> bytes;
    };
    // Pixel (x, y) sets bit y of byte x: the bottom-right pixel (7,7) gives byte 7 the value 1 <<
    // 7 = 0x80. The diagonal reads the same with x and y swapped, so it is the top row and the
    // left column that pin down which axis is which.
    const std::vector<Case> cases = {
        {"top row",
         {"########", "........", "........", "........", "........", "........", "........",
          "........"},
         {1, 1, 1, 1, 1, 1, 1, 1}},
        {"left column",
         {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......",
          "#......."},
         {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {"bottom-right pixel",
         {"........", "........", "........", "........", "........", "........", "........",
          ".......#"},
         {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"diagonal",
         {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.",
          ".......#"},
         {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    };
    for (const Case& c : cases) {
        TBitmap bmp;
        Paint(bmp, c.art);
        CFormat_1bpp f;
        EXPECT_EQ(Encode(bmp, f), c.bytes) << c.name;
    }
}

TEST(Format, DecodeBlockWritesBitsOrValueAndRoundTrips) {
    CFormat_1bpp f;
    TBitmap bmp;
    // Ink and paper are both 7, a value that decoding with OrValue 0 never produces, so a pixel
    // that is not overwritten fails the check below.
    Paint(bmp, kBlank8, 7, 7);
    // 0x81 has bits 0 and 7 set, which are rows 0 and 7 of column 0.
    std::array<std::uint8_t, 8> bytes{0x81, 0, 0, 0, 0, 0, 0, 0};
    BlockRef ref;
    ref.Data = bytes.data();
    f.DecodeBlock(&bmp, &ref);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(bmp.ScanLine(y)[x], (x == 0 && (y == 0 || y == 7)) ? 1 : 0) << x << "," << y;

    // An even OrValue keeps the bytes through decode and encode; an odd one sets every pixel.
    const std::array<std::uint8_t, 8> pattern{0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0x00, 0xFF};
    // Decoding ORs the value into each pixel and encoding keeps only the lowest bit. With 254, a
    // set bit becomes 255 and a clear one 254, which encode back to 1 and 0. With 1 or 255 every
    // pixel turns odd, so every byte comes back as 0xFF.
    for (std::uint8_t orValue : {std::uint8_t(0), std::uint8_t(2), std::uint8_t(254),
                                 std::uint8_t(1), std::uint8_t(255)}) {
        // EncodeBlock writes back into the buffer that was decoded, so each round works on a fresh
        // copy of the pattern.
        auto data = pattern;
        ref.Data = data.data();
        ref.OrValue = orValue;
        f.DecodeBlock(&bmp, &ref);
        f.EncodeBlock(&bmp, &ref);
        std::array<std::uint8_t, 8> want = pattern;
        if (orValue & 1)
            want.fill(0xFF);
        EXPECT_EQ(data, want) << "OrValue " << int(orValue);
    }
}

TEST(Format, BlocksAndOffsetsAddressTheirOwnPixelsAndBytes) {
    // Block (1, 1) of a 16x16 raster at offset 24 of a 32-byte buffer: nothing
    // else is read or written, and the offset does not move.
    TBitmap bmp;
    std::vector<std::string> art(16, "................");
    art[8][8] = '#';
    art[15][15] = '#';
    art[0][0] = '#'; // outside the block
    Paint(bmp, art);
    std::array<std::uint8_t, 32> buf;
    buf.fill(0xAA);
    BlockRef ref;
    ref.BlockX = 1;
    ref.BlockY = 1;
    ref.Data = buf.data();
    ref.Offset = 24;
    CFormat_1bpp f;
    f.EncodeBlock(&bmp, &ref);
    EXPECT_EQ(ref.Offset, 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(buf[i], 0xAA) << i;
    EXPECT_EQ(buf[24], 0x01);
    // Pixel (15,15) is (7,7) within the block, hence bit 7 of the block's last byte, 24 + 7 = 31.
    // This byte proves that the block coordinates are used: block (0, 0) would also give 0x01 at
    // byte 24, from the pixel at (0,0), but 0 here.
    EXPECT_EQ(buf[31], 0x80);
    for (int i = 25; i < 31; ++i)
        EXPECT_EQ(buf[i], 0) << i;
}

TEST(Format, BaseFormatAndNullRefLeaveEverythingAlone) {
    TBitmap bmp;
    Paint(bmp, std::vector<std::string>(8, "########"));
    std::array<std::uint8_t, 8> buf;
    buf.fill(0x5A);
    BlockRef ref;
    ref.Data = buf.data();
    CFormat base;
    // Either call would show if it did any work: encoding this solid raster would turn the bytes
    // into 0xFF, and decoding 0x5A would leave only 0 or 1 in the pixels.
    base.EncodeBlock(&bmp, &ref);
    base.DecodeBlock(&bmp, &ref);
    EXPECT_EQ(buf, (std::array<std::uint8_t, 8>{0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(bmp.ScanLine(3)[3], 255);
    CFormat_1bpp f;
    f.EncodeBlock(&bmp, nullptr);
    f.DecodeBlock(&bmp, nullptr);
    EXPECT_EQ(bmp.ScanLine(3)[3], 255);
    // Deleting through the base pointer runs the derived destructor cleanly.
    CFormat* owned = new CFormat_1bpp;
    EXPECT_STREQ(owned->GetInfo()->DisplayName, "1BPP (YX)");
    delete owned;
}

TEST(Format, GlyphRecordPutsQuartersInOrder) {
    struct Case {
        const char* name;
        int col, row;                                  // one ink pixel, or -1 for a full cell
        std::vector<std::pair<int, std::uint8_t>> set; // non-zero bytes
    };
    // A record holds four 8-byte blocks: top left, top right, bottom left, bottom right. A pixel
    // therefore falls in byte 16 * (row / 8) + col, at bit row % 8. For (9,12) that is byte 16 + 9
    // = 25 and bit 4, which is 0x10.
    const std::vector<Case> cases = {
        {"(0,0)", 0, 0, {{0, 0x01}}}, {"(0,8)", 0, 8, {{16, 0x01}}},
        {"(8,0)", 8, 0, {{8, 0x01}}}, {"(15,15)", 15, 15, {{31, 0x80}}},
        {"(5,3)", 5, 3, {{5, 0x08}}}, {"(9,12)", 9, 12, {{25, 0x10}}},
    };
    for (const Case& c : cases) {
        TBitmap cell;
        cell.SetSize(16, 16);
        // Only this pixel is painted, so the expected zeros rely on SetSize leaving the lowest bit
        // of all the others clear.
        cell.ScanLine(c.row)[c.col] = 255;
        CFormat_1bpp f;
        std::array<std::uint8_t, 32> rec;
        rec.fill(0xAA);
        EncodeGlyph(&cell, &f, rec.data());
        std::array<std::uint8_t, 32> want{};
        for (auto [k, v] : c.set)
            want[k] = v;
        EXPECT_EQ(rec, want) << c.name;
    }
    // Column 15 all ink: bytes 15 and 31 are 0xFF, the rest of the right half 0.
    TBitmap cell;
    cell.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        cell.ScanLine(y)[15] = 255;
    CFormat_1bpp f;
    std::array<std::uint8_t, 32> rec{};
    EncodeGlyph(&cell, &f, rec.data());
    // Column 15 is the last column of both right-hand blocks: rows 0 to 7 fill byte 15 and rows 8
    // to 15 fill byte 31.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(rec[k], (k == 15 || k == 31) ? 0xFF : 0) << k;
    // A full cell is 32 bytes of 0xFF, and decodes back to the same art.
    for (int y = 0; y < 16; ++y)
        std::memset(cell.ScanLine(y), 255, 16);
    EncodeGlyph(&cell, &f, rec.data());
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(rec[k], 0xFF) << k;
    std::string full;
    for (int i = 0; i < 16; ++i)
        full += std::string(16, '#') + "\n";
    EXPECT_EQ(RecordArt(rec.data()), full);
}
