#include "format/Format.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Copies text without its NUL into a zeroed array, which keeps it terminated.
template <std::size_t N> void PutText(char (&dst)[N], const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(dst, text, n < N ? n : N - 1);
}

} // namespace

CFormat::CFormat() {
    std::memset(&Header, 0, sizeof Header);
    std::memset(&Info, 0, sizeof Info);
    Trailer = 0;
}

CFormat::~CFormat() = default;
FormatInfo* CFormat::GetInfo() {
    return &Info;
}
void CFormat::Reserved1() {}
void CFormat::Reserved2() {}
void CFormat::DecodeBlock(TBitmap*, BlockRef*) {}
void CFormat::EncodeBlock(TBitmap*, BlockRef*) {}

CFormat_1bpp::CFormat_1bpp() {
    Header.Value1 = 1;
    Header.Value2 = 1;
    PutText(Header.Tag, "Kq");
    PutText(Header.Text, "-");
    Info.BitsPerPixel = 1;
    Info.BlockWidth = 8;
    Info.BlockHeight = 8;
    PutText(Info.DisplayName, "1BPP (YX)");
    PutText(Info.Extension, "bin");
}

CFormat_1bpp::~CFormat_1bpp() = default;
FormatInfo* CFormat_1bpp::GetInfo() {
    return CFormat::GetInfo();
}
void CFormat_1bpp::Reserved1() {}
void CFormat_1bpp::Reserved2() {}

void CFormat_1bpp::DecodeBlock(TBitmap* raster, BlockRef* ref) {
    if (!ref)
        return;
    const std::uint8_t* bytes = ref->Data + ref->Offset;
    const int x0 = ref->BlockX * 8, y0 = ref->BlockY * 8;
    for (int c = 0; c < 8; ++c) {
        const std::uint8_t b = bytes[c];
        for (int r = 0; r < 8; ++r)
            raster->ScanLine(y0 + r)[x0 + c] =
                static_cast<std::uint8_t>(((b >> r) & 1) | ref->OrValue);
    }
}

void CFormat_1bpp::EncodeBlock(TBitmap* raster, BlockRef* ref) {
    if (!ref)
        return;
    std::uint8_t* bytes = ref->Data + ref->Offset;
    const int x0 = ref->BlockX * 8, y0 = ref->BlockY * 8;
    // Eight pixels of a row side by side in one word, pixel c in byte c: their
    // lowest bits moved up to bit r are bit r of each column's byte.
    auto word = [](std::uint64_t w) {
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        return w;
    };
    std::uint64_t columns = 0;
    for (int r = 0; r < 8; ++r) {
        std::uint64_t row;
        std::memcpy(&row, raster->ScanLine(y0 + r) + x0, sizeof row);
        columns |= (word(row) & 0x0101010101010101u) << r;
    }
    columns = word(columns);
    std::memcpy(bytes, &columns, sizeof columns);
}
