/*
 * Measures glyph rendering by two routes that end in the same load, render and checksum step. One
 * looks up each glyph index in a single open face inside the timed loop. The other has fontconfig
 * list candidate faces, settles a face and glyph index per code unit first, and times just the
 * rendering of those jobs. Each run owns its FreeType library, and its faces must be closed before
 * that library is.
 */
#include "BareLoop.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib))
            throw std::runtime_error("cannot start FreeType");
    }
    ~Library() { FT_Done_FreeType(lib); }
};

FT_Face OpenFace(FT_Library lib, const char* file, int index, int em) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file, index, &face))
        throw std::runtime_error(std::string("cannot open ") + file);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // Width 0 tells FreeType to use the height for both, so em sets a square size.
    FT_Set_Pixel_Sizes(face, 0, em);
    return face;
}

// Loads, renders and touches one glyph; false when FreeType refused it.
bool RenderOne(FT_Face face, FT_UInt gi, BareLoopResult& r) {
    if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO) ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
        return false;
    // The bitmap belongs to the face's glyph slot and the next load overwrites it, so it is read
    // here at once. A pitch of 2 with 16 rows sums 32 bytes; a blank glyph with 0 rows adds
    // nothing but still counts.
    const FT_Bitmap& b = face->glyph->bitmap;
    const unsigned pitch = static_cast<unsigned>(b.pitch < 0 ? -b.pitch : b.pitch);
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < pitch; ++x)
            r.checksum += b.buffer[y * pitch + x];
    ++r.glyphs;
    return true;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

BareLoopResult RunBareLoop(const std::string& file, int em) {
    Library lib;
    FT_Face face = OpenFace(lib.lib, file.c_str(), 0, em);
    BareLoopResult r;
    const auto t0 = std::chrono::steady_clock::now();
    for (unsigned cu = 1; cu <= 0x9FFF; ++cu)
        RenderOne(face, FT_Get_Char_Index(face, cu), r);
    r.seconds = Since(t0);
    r.fromFont = r.glyphs;
    FT_Done_Face(face);
    return r;
}

BareLoopResult RunSameGlyphsLoop(const std::string& family, int em) {
    FcInit();
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(p, FC_PIXEL_SIZE, em);
    FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Both substitutions must come before matching: they fill in the configured aliases and the
    // defaults that FcFontMatch and FcFontSort expect.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, p, &res);
    // FcTrue trims the list, dropping later fonts that add no coverage beyond the earlier ones.
    FcFontSet* sorted = FcFontSort(nullptr, p, FcTrue, nullptr, &res);
    FcPatternDestroy(p);
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || !sorted || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error("no installed font matches " + family);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);

    Library lib;
    // The file and chars pointers are borrowed from match and sorted, so those two are destroyed
    // last. The matched face sits at index 0 with null chars, which is why the coverage test below
    // starts at index 1.
    struct Candidate {
        const FcChar8* file;
        int index;
        FcCharSet* chars;
        FT_Face face = nullptr;
    };
    std::vector<Candidate> faces{
        {file, index, nullptr, OpenFace(lib.lib, (const char*)file, index, em)}};
    for (int i = 0; i < sorted->nfont; ++i) {
        FcChar8* f = nullptr;
        int k = 0;
        FcCharSet* cs = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &f) != FcResultMatch ||
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &k);
        // Leaves out the matched face, already first; another index in the same collection file
        // stays.
        if (FcStrCmp(f, file) != 0 || k != index)
            faces.push_back({f, k, cs});
    }
    // Which face and glyph draw each code unit, decided before the clock runs.
    struct Job {
        FT_Face face;
        FT_UInt gi;
    };
    std::vector<Job> jobs;
    BareLoopResult r;
    for (unsigned cu = 1; cu <= 0x9FFF; ++cu) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            Candidate& c = faces[i];
            if (i > 0 && !FcCharSetHasChar(c.chars, cu))
                continue;
            // Fallback faces open on first need, so those whose charset covers no code unit still
            // undecided cost nothing.
            if (!c.face) {
                c.face = OpenFace(lib.lib, (const char*)c.file, c.index, em);
                ++r.fallbackFaces;
            }
            // Index 0 means the face has no mapping, so the search goes on; a code unit no
            // candidate maps gets no job.
            if (FT_UInt gi = FT_Get_Char_Index(c.face, cu)) {
                jobs.push_back({c.face, gi});
                r.fromFont += i == 0;
                break;
            }
        }
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (const Job& j : jobs)
        RenderOne(j.face, j.gi, r);
    r.seconds = Since(t0);
    for (Candidate& c : faces)
        if (c.face)
            FT_Done_Face(c.face);
    FcFontSetDestroy(sorted);
    FcPatternDestroy(match);
    return r;
}
