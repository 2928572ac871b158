/*
 * Turns a TFont into fontconfig queries and copies the answers into plain structures. PatternFor
 * builds the query; MatchFamily asks it for the one best face, while SortedFaces takes a pattern
 * its caller built and returns the ordered list of faces with their coverage. File and family
 * strings read from a pattern belong to that pattern, so they are copied before it is released.
 */
#include "FontLookup.h"

#include <strings.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// A thread that arrives while another is inside FcInit waits for it to finish, so no pattern is
// built on a half-loaded configuration.
void EnsureFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

const FcChar8* Utf8(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

bool HasFamily(FcPattern* match, const std::string& asked) {
    FcChar8* fam = nullptr;
    // One face can carry several family names, for instance in several languages; asking past the
    // last one no longer gives FcResultMatch, which ends the loop.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(fam), asked.c_str()) == 0)
            return true;
    return false;
}

// fontconfig hands out a set 256 code points (a page) at a time.
std::vector<std::uint32_t> BmpBits(const FcCharSet* cs) {
    std::vector<std::uint32_t> bits(0x10000 / 32, 0);
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    // page is the first code point of its block and one word holds 32, so page 0x3000 is copied to
    // the eight words from index 0x180.
    for (FcChar32 page = FcCharSetFirstPage(cs, map, &next);
         page != FC_CHARSET_DONE && page < 0x10000; page = FcCharSetNextPage(cs, map, &next))
        std::copy(map, map + FC_CHARSET_MAP_SIZE, bits.begin() + page / 32);
    return bits;
}

} // namespace

PatternPtr PatternFor(const TFont& font, const std::string& family, int em) {
    EnsureFontconfig();
    PatternPtr p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, Utf8(family));
    FcPatternAddDouble(p.get(), FC_PIXEL_SIZE, em);
    FcPatternAddInteger(p.get(), FC_WEIGHT,
                        font.Style.Contains(TFontStyle::fsBold) ? FC_WEIGHT_BOLD
                                                                : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT,
                        font.Style.Contains(TFontStyle::fsItalic) ? FC_SLANT_ITALIC
                                                                  : FC_SLANT_ROMAN);
    if (font.Charset == SHIFTJIS_CHARSET)
        FcPatternAddString(p.get(), FC_LANG, Utf8("ja"));
    // The configuration's rules go first and the defaults then fill what is still unset; matching
    // and sorting expect both steps done.
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

MatchedFace MatchFamily(const TFont& font) {
    if (font.Name.empty())
        throw EFontError("no font name given");
    PatternPtr p = PatternFor(font, font.Name, font.EmPixels());
    FcResult r;
    PatternPtr m(FcFontMatch(nullptr, p.get(), &r));
    FcChar8* file = nullptr;
    if (!m || FcPatternGetString(m.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw EFontError("no installed font matches \"" + font.Name + "\"");
    MatchedFace f;
    f.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m.get(), FC_INDEX, 0, &f.Index);
    FcChar8* fam = nullptr;
    if (FcPatternGetString(m.get(), FC_FAMILY, 0, &fam) == FcResultMatch)
        f.Family = reinterpret_cast<const char*>(fam);
    // Fontconfig answers with its nearest font even for a family that is not installed, so only
    // comparing names shows a substitution.
    f.Substituted = !HasFamily(m.get(), font.Name);
    return f;
}

std::vector<FaceCoverage> SortedFaces(FcPattern* pattern) {
    std::vector<FaceCoverage> faces;
    FcResult r;
    // FcTrue trims the list: a face that adds no characters to those before it is left out.
    FontSetPtr set(FcFontSort(nullptr, pattern, FcTrue, nullptr, &r));
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        FaceCoverage& f = faces.emplace_back();
        f.File = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &f.Index);
        // The pattern owns cs; the copy is a reference of our own that outlives the set.
        f.Chars.reset(FcCharSetCopy(cs));
        f.Bmp = BmpBits(cs);
    }
    return faces;
}

} // namespace platform
