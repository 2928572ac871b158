#include "platform/Fonts.h"

#include "Face.h"
#include "FontCache.h"
#include "FontLookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Endings of the font files FreeType reads.
constexpr std::array<const char*, 14> kFontExtensions = {
    ".ttf", ".otf", ".ttc", ".otc", ".pcf", ".pcf.gz", ".bdf",
    ".bdf.gz", ".pfa", ".pfb", ".t1", ".woff", ".woff2", ".dfont"};

bool EndsWithNoCase(const std::string& s, const std::string& end) {
    return s.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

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

void ForgetFonts() {
    platform::ForgetThreadFonts();
}
