// A face's names: whether it goes by a family name, and the faces a font
// file holds.
#include "faces/Face.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "text/Text.h"

#include <algorithm>
#include <cctype>

namespace faces {

namespace {

// Letters folded to lower case, blanks left out: how family names compare.
std::string FoldedName(const std::string& s) {
    std::string out;
    // The cast matters because tolower is undefined for negative values, which bytes above 127 can
    // be as plain char. "Old Face" and "oldface" both fold to "oldface".
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Tries the face's main family name first, then its name table, where a font may hold the family
// in several languages and for several platforms. One match is enough.
bool Face::HasFamilyName(const std::string& name) const {
    const std::string want = FoldedName(name);
    if (FoldedName(Family()) == want)
        return true;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face_);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face_, i, &n) != 0 ||
            (n.name_id != TT_NAME_ID_FONT_FAMILY && n.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY &&
             n.name_id != TT_NAME_ID_WWS_FAMILY))
            continue;
        std::string text;
        if (n.platform_id == TT_PLATFORM_APPLE_UNICODE || n.platform_id == TT_PLATFORM_MICROSOFT) {
            // These platforms store UTF-16, high byte first. The bound leaves out an odd last
            // byte.
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
                char32_t u = char32_t(n.string[k]) << 8 | n.string[k + 1];
                // A surrogate pair makes one character: D842 DFB7 gives 0x10000 + 0x10800 + 0x3B7
                // = 0x20BB7. The extra step past the second half adds to the loop's own.
                if (u >= 0xD800 && u <= 0xDBFF && k + 3 < n.string_len) {
                    const char32_t lo = char32_t(n.string[k + 2]) << 8 | n.string[k + 3];
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    k += 2;
                }
                text += EncodeUtf8(u);
            }
        } else {
            // Other platforms' bytes are compared as they stand, with no conversion. The record
            // has no closing null, so its length is passed.
            text.assign(reinterpret_cast<const char*>(n.string), n.string_len);
        }
        if (FoldedName(text) == want)
            return true;
    }
    return false;
}

// Returns one entry a face, in file order, so an entry's position is its face number. An empty
// problem means the face opened. The list is empty when the file cannot be read or FreeType does
// not know it.
std::vector<FaceEntry> FaceNamesOf(const std::string& file) {
    std::vector<FaceEntry> names;
    auto shared = std::make_shared<Library>();
    Library& lib = *shared;
    if (!lib.lib)
        return names;
    FontData data;
    try {
        data = FontBytes(file);
    } catch (const EFontError&) {
        return names;
    }
    FT_Face probe = nullptr;
    if (data->empty() ||
        FT_New_Memory_Face(lib.lib, data->data(), FT_Long(data->size()), -1, &probe) != 0)
        return names;
    // Bounds the loop whatever count the file claims.
    const long count = std::min<long>(probe->num_faces, 1000);
    FT_Done_Face(probe);
    for (long i = 0; i < count; ++i) {
        FT_Face f = nullptr;
        if (const FT_Error e =
                FT_New_Memory_Face(lib.lib, data->data(), FT_Long(data->size()), i, &f)) {
            // A face that fails still gets an entry, or the later ones would move out of step with
            // their numbers.
            names.push_back({"face " + std::to_string(i), FtErrorText(e)});
            continue;
        }
        std::string name = f->family_name ? f->family_name : "";
        if (f->style_name)
            name += std::string(name.empty() ? "" : " ") + f->style_name;
        // The names were copied into a string above, since this call frees the face's own.
        FT_Done_Face(f);
        // Opened as a run opens it: a face whose characters or sizes cannot
        // be read is no choice.
        std::string problem;
        try {
            Face face(shared, file, int(i), TFont{});
        } catch (const EFontError& e) {
            problem = e.what();
        }
        names.push_back({name, problem});
    }
    return names;
}

} // namespace faces

std::vector<FaceEntry> FaceNames(const std::string& path) {
    return faces::FaceNamesOf(path);
}
