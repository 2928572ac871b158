/*
 * Decides whether a font name means a file, and answers questions about families, character sets,
 * Unicode blocks and the FreeType version. ParseFontFileName rests on LooksLikeFile, which tries
 * the cheap tests on the text before it touches the disk. Failures come back as plain values here:
 * an empty string, an empty list, no value or "unknown".
 */
#include "platform/Fonts.h"

#include "Encodings.h"
#include "Face.h"
#include "FontCache.h"
#include "FontLookup.h"
#include "OpenFont.h"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Endings of the font files FreeType reads.
constexpr std::array<const char*, 14> kFontExtensions = {
    ".ttf", ".otf", ".ttc", ".otc", ".pcf", ".pcf.gz", ".bdf",
    ".bdf.gz", ".pfa", ".pfb", ".t1", ".woff", ".woff2", ".dfont"};

// Compares from the last character backwards; the size test comes first because equal would
// otherwise read past the start of a shorter s.
bool EndsWithNoCase(const std::string& s, const std::string& end) {
    return s.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A slash or a known extension is enough even when no such file exists, so a mistyped path is
// still taken as a file and not looked up as a family.
bool LooksLikeFile(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return true;
    for (const char* ext : kFontExtensions)
        if (EndsWithNoCase(name, ext))
            return true;
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::optional<FontFileName> ParseFontFileName(const std::string& name) {
    // "FILE:N", unless a file of the whole name exists.
    const auto colon = name.rfind(':');
    // The colon may be neither first nor last, and at most four digits may follow, which keeps
    // stoi in range: "a.ttc:2" can give face 2 of "a.ttc", while "a.ttc:12345" is only tried as a
    // whole name.
    if (colon != std::string::npos && colon > 0 && colon + 1 < name.size() &&
        name.size() - colon - 1 <= 4 &&
        name.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        struct stat st {};
        const std::string path = name.substr(0, colon);
        if (stat(name.c_str(), &st) != 0 && LooksLikeFile(path))
            return FontFileName{path, std::stoi(name.substr(colon + 1))};
    }
    if (LooksLikeFile(name))
        return FontFileName{name, 0};
    return std::nullopt;
}

std::string SubstitutedFamily(const TFont& font) {
    try {
        return platform::MatchFamily(font, font.Name).Family;
    } catch (const EFontError&) {
        return {};
    }
}

std::vector<std::string> FaceNames(const std::string& path) {
    return platform::FaceNamesOf(path);
}

bool IsAssignedCharacter(char32_t cp) {
    return platform::IsAssignedCharacter(cp);
}

// The name must match exactly. The list keeps the table's own order, so a caller that wants a
// binary search sorts it first.
std::vector<char32_t> CharsetCodePoints(const std::string& set) {
    if (set == platform::JisX0208().Name)
        return platform::JisX0208().Unicode;
    if (set == platform::JisX0201().Name)
        return platform::JisX0201().Unicode;
    return {};
}

// Splits 0 to end - 1 into runs of equal block code. A gap between blocks forms a run of its own,
// so "No_Block" can occur more than once; an end of 0 gives an empty list.
std::vector<UnicodeBlock> BlocksBelow(char32_t end) {
    std::vector<UnicodeBlock> blocks;
    int current = -1;
    for (char32_t cp = 0; cp < end; ++cp) {
        const int code = ublock_getCode(static_cast<UChar32>(cp));
        if (code != current || blocks.empty()) {
            const char* name = u_getPropertyValueName(UCHAR_BLOCK, code, U_LONG_PROPERTY_NAME);
            blocks.push_back({name ? name : "No_Block", cp, cp});
            current = code;
        }
        blocks.back().Last = cp;
    }
    return blocks;
}

std::string FreeTypeVersion() {
    platform::Library lib;
    if (!lib.lib)
        return "unknown";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(lib.lib, &major, &minor, &patch);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

void ForgetFonts() {
    platform::ForgetThreadFonts();
}
