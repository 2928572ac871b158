/*
 * Encodes a palette bitmap as an RGB PNG in memory, then passes the finished bytes to
 * files::ReplaceFile, so a failed encoding leaves path untouched. libpng hands its output to
 * AppendBytes, which grows one vector. Its errors jump back to the setjmp in SavePng and become a
 * failed result.
 */
#include "graphics/Png.h"

#include <png.h>

#include <vector>

namespace graphics {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void NoFlush(png_structp) {}

} // namespace

files::FileResult SavePng(const TBitmap& bmp, const std::string& path) {
    if (bmp.Width() <= 0 || bmp.Height() <= 0)
        return files::FileResult::Fail("empty picture");
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return files::FileResult::Fail("cannot start PNG encoder");
    png_infop info = png_create_info_struct(png);
    // Made before setjmp, so a jump back skips no destructor of it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bmp.Width()) * 3);
    // A null info short-circuits to the cleanup; otherwise setjmp first returns 0, then nonzero if
    // a later libpng call fails.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return files::FileResult::Fail("PNG encoding failed");
    }
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, bmp.Width(), bmp.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto& pal = bmp.Palette();
    for (int y = 0; y < bmp.Height(); ++y) {
        const std::uint8_t* src = bmp.ScanLine(y);
        for (int x = 0; x < bmp.Width(); ++x) {
            // A byte cannot index past the 256 entries; pixel 2 fills row bytes 6 to 8.
            const TRGB c = pal[src[x]];
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return files::ReplaceFile(path, bytes.data(), bytes.size());
}

} // namespace graphics
