#include "BareLoop.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <stdexcept>

BareLoopResult RunBareLoop(const std::string& file, int em) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file.c_str(), 0, &face))
        throw std::runtime_error("cannot open " + file);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_Set_Pixel_Sizes(face, 0, em);
    BareLoopResult r;
    const auto t0 = std::chrono::steady_clock::now();
    for (unsigned cu = 1; cu <= 0x9FFF; ++cu) {
        if (FT_Load_Char(face, cu, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned y = 0; y < b.rows; ++y)
            for (int x = 0; x < (b.pitch < 0 ? -b.pitch : b.pitch); ++x)
                r.checksum += b.buffer[y * (b.pitch < 0 ? -b.pitch : b.pitch) + x];
        ++r.glyphs;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return r;
}
