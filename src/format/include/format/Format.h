// Glyph formats: how the pixels of an 8-bit raster are packed into the bytes
// of a font bank, and back. CFormat is the family's base; CFormat_1bpp is one
// bit a pixel in 8x8 blocks, each block eight column bytes.
//
// Nothing here fails: the caller passes blocks inside the raster and offsets
// inside the buffer, and neither is checked.
#pragma once

#include "graphics/Graphics.h"

#include <cstdint>

// One 8x8 block of a raster and where its 8 bytes lie in a buffer.
struct BlockRef {
    std::int32_t BlockX = 0; // block covers columns BlockX*8 .. BlockX*8+7
    std::int32_t BlockY = 0; // block covers rows BlockY*8 .. BlockY*8+7
    std::uint8_t* Data = nullptr;
    std::int32_t Offset = 0;  // the block's bytes are Data[Offset .. Offset+7]
    std::uint8_t OrValue = 0; // ORed into every pixel DecodeBlock writes
};

struct FormatHeader {
    std::int32_t Value1;
    std::int32_t Value2;
    char Tag[40];
    char Text[1024];
};

struct FormatInfo {
    std::int32_t BitsPerPixel;
    std::int32_t BlockWidth;
    std::int32_t BlockHeight;
    std::uint8_t Flag1;
    std::int32_t Value1;
    std::uint8_t Flag2;
    std::uint8_t Flag3;
    std::int32_t Value2;
    char DisplayName[40];
    char Extension[256];
};

class CFormat {
public:
    CFormat();
    virtual ~CFormat();
    virtual FormatInfo* GetInfo();
    virtual void Reserved1();
    virtual void Reserved2();
    // Writes the block ref names from the 8 bytes at ref->Data + ref->Offset.
    virtual void DecodeBlock(TBitmap* raster, BlockRef* ref);
    // Writes the 8 bytes at ref->Data + ref->Offset from the block ref names.
    virtual void EncodeBlock(TBitmap* raster, BlockRef* ref);

protected:
    FormatHeader Header;
    FormatInfo Info;
    std::int32_t Trailer;
};

// One bit a pixel; byte c of a block is column c, bit r is row r (bit 0 the
// top row); a pixel is ink exactly when its stored value is odd.
class CFormat_1bpp : public CFormat {
public:
    CFormat_1bpp();
    ~CFormat_1bpp() override;
    FormatInfo* GetInfo() override;
    void Reserved1() override;
    void Reserved2() override;
    void DecodeBlock(TBitmap* raster, BlockRef* ref) override;
    void EncodeBlock(TBitmap* raster, BlockRef* ref) override;
};
