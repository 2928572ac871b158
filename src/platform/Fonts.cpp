#include "platform/Fonts.h"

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

} // namespace

bool IsFontPath(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return true;
    for (const char* ext : kFontExtensions)
        if (EndsWithNoCase(name, ext))
            return true;
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SubstitutedFamily(const TFont& font) {
    try {
        return platform::MatchFamily(font).Family;
    } catch (const EFontError&) {
        return {};
    }
}

void ForgetFonts() {
    platform::ForgetThreadFonts();
}
