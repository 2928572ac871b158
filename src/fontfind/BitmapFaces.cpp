// Bitmap fonts by their character set: what a font too large or too small
// for the cell at its only strikes can be swapped for.
#include "fontfind/Fonts.h"

#include "faces/Encodings.h"
#include "faces/Face.h"
#include "faces/FontFile.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "files/FileIO.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <vector>
#include <set>
#include <tuple>

namespace {

// A bitmap face's "REGISTRY-ENCODING", or empty.
std::string CharsetOf(FT_Face face) {
    std::string registry, encoding;
    if (!faces::BitmapCharsetId(face, registry, encoding))
        return {};
    return registry + "-" + encoding;
}

// "JISX0208.1983-0" and "JISX0208.1990-0" are one set: the legacy sets by
// their name, any other by its registry and encoding alike.
bool SameCharset(const std::string& a, const std::string& b) {
    auto legacy = [](const std::string& c) {
        const auto dash = c.rfind('-');
        return faces::LegacySetFor(c.substr(0, dash),
                                      dash == std::string::npos ? "" : c.substr(dash + 1));
    };
    const faces::LegacySet la = legacy(a), lb = legacy(b);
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

// A font file of a folder's listing worth opening: a regular file (links
// followed). A FIFO or a device under a font's name is passed over rather
// than opened, which would wait on it or read it without end.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A face of a font file of a folder's listing, opened from its bytes read
// within the scan's bounds (FreeType reading a compressed file itself
// inflates it from the start again for every backward seek); false, passed
// over, when it cannot be read or opened. Closed when it goes.
class ScannedFace {
public:
    ScannedFace(FT_Library lib, const std::string& path, int index) {
        try {
            bytes_ = lib ? faces::ScannedFontBytes(path) : nullptr;
        } catch (const EFontError&) {
            return;
        }
        if (bytes_ && FT_New_Memory_Face(lib, bytes_->data(), FT_Long(bytes_->size()), index,
                                         &face_) != 0)
            face_ = nullptr;
    }
    ~ScannedFace() {
        if (face_)
            FT_Done_Face(face_);
    }
    ScannedFace(const ScannedFace&) = delete;
    ScannedFace& operator=(const ScannedFace&) = delete;
    explicit operator bool() const { return face_ != nullptr; }
    FT_Face operator->() const { return face_; }
    FT_Face get() const { return face_; }

private:
    faces::FontData bytes_; // alive as long as the face
    FT_Face face_ = nullptr;
};

// The most of a folder's fonts.dir that is read: an index of a few
// thousand fonts takes a few hundred kilobytes.
constexpr std::size_t kMaxFontIndexBytes = std::size_t(4) << 20;

} // namespace

std::string BitmapCharset(const std::string& file, int index) {
    faces::Library l;
    const ScannedFace face(l.lib, file, index);
    return face ? CharsetOf(face.get()) : std::string();
}

std::vector<BitmapFace> BitmapFacesOfCharset(const std::string& charset, int minPx, int maxPx) {
    std::vector<BitmapFace> found;
    faces::Library l;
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
            if (!seen.insert(path).second || !IsRegularFile(path))
                continue;
            const ScannedFace face(l.lib, path, 0);
            if (face && face->num_fixed_sizes > 0 && SameCharset(CharsetOf(face.get()), charset)) {
                const int px = faces::StrikePixels(face->available_sizes[0]);
                if (px >= minPx && px <= maxPx)
                    found.push_back({face->family_name ? face->family_name : "", path, px});
            }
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

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "-shinonome-gothic-medium-r-normal--16-150-75-75-c-160-jisx0208.1983-0".
bool ParseXlfd(const std::string& name, InstalledBitmapFace& f) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    if (name.empty() || name[0] != '-')
        return false;
    while (at != std::string::npos) {
        const std::size_t next = name.find('-', at + 1);
        fields.push_back(name.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                        : next - at - 1));
        at = next;
    }
    if (fields.size() != 14)
        return false;
    f.Foundry = Lower(fields[0]);
    f.Family = Lower(fields[1]);
    f.Bold = Lower(fields[2]).find("bold") != std::string::npos;
    f.Italic = fields[3] == "i" || fields[3] == "o";
    f.Pixels = std::atoi(fields[6].c_str());
    f.AverageWidth = std::atoi(fields[11].c_str());
    f.Charset = Lower(fields[12] + "-" + fields[13]);
    return f.Pixels > 0;
}

// A face's XLFD from its own BDF properties.
bool FromProperties(FT_Face face, InstalledBitmapFace& f) {
    auto text = [&](const char* name) -> std::string {
        BDF_PropertyRec p;
        if (FT_Get_BDF_Property(face, name, &p) == 0 && p.type == BDF_PROPERTY_TYPE_ATOM &&
            p.u.atom)
            return p.u.atom;
        return {};
    };
    auto number = [&](const char* name) -> int {
        BDF_PropertyRec p;
        if (FT_Get_BDF_Property(face, name, &p) == 0 &&
            (p.type == BDF_PROPERTY_TYPE_INTEGER || p.type == BDF_PROPERTY_TYPE_CARDINAL))
            return p.type == BDF_PROPERTY_TYPE_INTEGER ? int(p.u.integer) : int(p.u.cardinal);
        return 0;
    };
    f.Foundry = Lower(text("FOUNDRY"));
    f.Family = Lower(text("FAMILY_NAME"));
    f.Bold = Lower(text("WEIGHT_NAME")).find("bold") != std::string::npos;
    const std::string slant = Lower(text("SLANT"));
    f.Italic = slant == "i" || slant == "o";
    f.Pixels = number("PIXEL_SIZE");
    if (f.Pixels <= 0 && face->num_fixed_sizes > 0)
        f.Pixels = faces::StrikePixels(face->available_sizes[0]);
    f.AverageWidth = number("AVERAGE_WIDTH");
    // Without the property, the widest of the first glyphs stands for it.
    if (f.AverageWidth <= 0 && face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0)
        for (FT_Long gi = 0; gi < std::min<FT_Long>(face->num_glyphs, 64); ++gi)
            if (FT_Load_Glyph(face, FT_UInt(gi), FT_LOAD_DEFAULT) == 0)
                f.AverageWidth =
                    std::max(f.AverageWidth, int(face->glyph->metrics.horiAdvance >> 6) * 10);
    f.Charset = Lower(CharsetOf(face));
    return !f.Family.empty() && f.Pixels > 0;
}

} // namespace

const std::vector<InstalledBitmapFace>& InstalledBitmapFaces() {
    static const std::vector<InstalledBitmapFace> all = [] {
        std::vector<InstalledBitmapFace> faces;
        faces::Library l;
        std::set<std::string> seen;
        FcStrList* dirs = FcConfigGetFontDirs(nullptr);
        while (FcChar8* d = dirs ? FcStrListNext(dirs) : nullptr) {
            const std::string dir = reinterpret_cast<const char*>(d);
            // X's own index of the folder, where there is one: a regular file,
            // read up to a bound without waiting on it (ReadFile), its
            // entries files of the folder itself.
            std::set<std::string> listed;
            std::vector<std::uint8_t> index;
            if (files::ReadFile(dir + "/fonts.dir", index, kMaxFontIndexBytes)) {
                const std::string all(index.begin(), index.end());
                for (std::size_t at = 0; at < all.size();) {
                    std::size_t end = all.find('\n', at);
                    if (end == std::string::npos)
                        end = all.size();
                    std::string text = all.substr(at, end - at);
                    at = end + 1;
                    if (!text.empty() && text.back() == '\r')
                        text.pop_back();
                    const std::size_t space = text.find(' ');
                    if (space == std::string::npos)
                        continue;
                    const std::string file = text.substr(0, space);
                    if (file.find('/') != std::string::npos ||
                        file.find('\0') != std::string::npos || !IsBitmapFontName(file))
                        continue;
                    InstalledBitmapFace f;
                    f.File = dir + "/" + file;
                    listed.insert(f.File);
                    if (IsRegularFile(f.File) && seen.insert(f.File).second &&
                        ParseXlfd(text.substr(space + 1), f))
                        faces.push_back(std::move(f));
                }
            }
            // Files the index does not name, read themselves.
            DIR* listing = opendir(dir.c_str());
            while (dirent* e = listing ? readdir(listing) : nullptr) {
                const std::string path = dir + "/" + e->d_name;
                if (!IsBitmapFontName(e->d_name) || listed.count(path) || !IsRegularFile(path) ||
                    !seen.insert(path).second)
                    continue;
                const ScannedFace face(l.lib, path, 0);
                InstalledBitmapFace f;
                f.File = path;
                if (face && face->num_fixed_sizes > 0 && FromProperties(face.get(), f))
                    faces.push_back(std::move(f));
            }
            if (listing)
                closedir(listing);
        }
        if (dirs)
            FcStrListDone(dirs);
        return faces;
    }();
    return all;
}
