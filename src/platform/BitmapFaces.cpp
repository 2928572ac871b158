// Bitmap fonts by their character set: what a font too large or too small
// for the cell at its only strikes can be swapped for.
#include "platform/Fonts.h"

#include "Encodings.h"
#include "Face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

namespace {

// A bitmap face's "REGISTRY-ENCODING", or empty.
std::string CharsetOf(FT_Face face) {
    std::string registry, encoding;
    if (!platform::BitmapCharsetId(face, registry, encoding))
        return {};
    return registry + "-" + encoding;
}

// "JISX0208.1983-0" and "JISX0208.1990-0" are one set: the legacy sets by
// their name, any other by its registry and encoding alike.
bool SameCharset(const std::string& a, const std::string& b) {
    auto legacy = [](const std::string& c) {
        const auto dash = c.rfind('-');
        return platform::LegacySetFor(c.substr(0, dash),
                                      dash == std::string::npos ? "" : c.substr(dash + 1));
    };
    const platform::LegacySet la = legacy(a), lb = legacy(b);
    if (la || lb)
        return la == lb;
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsBitmapFontName(const std::string& name) {
    for (const char* ext : {".pcf", ".pcf.gz", ".bdf", ".bdf.gz"})
        if (name.size() > std::strlen(ext) &&
            strcasecmp(name.c_str() + name.size() - std::strlen(ext), ext) == 0)
            return true;
    return false;
}

} // namespace

std::string BitmapCharset(const std::string& file, int index) {
    platform::Library l;
    FT_Face face = nullptr;
    if (!l.lib || FT_New_Face(l.lib, file.c_str(), index, &face) != 0)
        return {};
    const std::string charset = CharsetOf(face);
    FT_Done_Face(face);
    return charset;
}

std::vector<BitmapFace> BitmapFacesOfCharset(const std::string& charset, int minPx, int maxPx) {
    std::vector<BitmapFace> found;
    platform::Library l;
    if (!l.lib || charset.empty())
        return found;
    // fontconfig's font folders, read here: it leaves out the bitmap fonts
    // of a legacy set (they map no Unicode), and many systems configure it
    // to reject bitmap fonts altogether.
    std::set<std::string> seen;
    FcStrList* dirs = FcConfigGetFontDirs(nullptr);
    while (FcChar8* d = dirs ? FcStrListNext(dirs) : nullptr) {
        const std::string dir = reinterpret_cast<const char*>(d);
        DIR* listing = opendir(dir.c_str());
        if (!listing)
            continue;
        while (dirent* e = readdir(listing)) {
            const std::string name = e->d_name;
            if (!IsBitmapFontName(name))
                continue;
            const std::string path = dir + "/" + name;
            if (!seen.insert(path).second)
                continue;
            FT_Face face = nullptr;
            if (FT_New_Face(l.lib, path.c_str(), 0, &face) != 0)
                continue;
            if (face->num_fixed_sizes > 0 && SameCharset(CharsetOf(face), charset)) {
                const int px = platform::StrikePixels(face->available_sizes[0]);
                if (px >= minPx && px <= maxPx)
                    found.push_back({face->family_name ? face->family_name : "", path, px});
            }
            FT_Done_Face(face);
        }
        closedir(listing);
    }
    if (dirs)
        FcStrListDone(dirs);
    std::sort(found.begin(), found.end(), [](const BitmapFace& a, const BitmapFace& b) {
        return std::tie(b.Pixels, a.Family, a.File) < std::tie(a.Pixels, b.Family, b.File);
    });
    return found;
}
