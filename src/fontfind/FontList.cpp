// Every face the program can draw from, for `glyphsmith-cli fonts`.
#include "fontfind/Fonts.h"

#include "fontfind/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

namespace {

std::string StringOf(FcPattern* p, const char* object) {
    FcChar8* text = nullptr;
    return FcPatternGetString(p, object, 0, &text) == FcResultMatch
               ? reinterpret_cast<const char*>(text)
               : "";
}

// X names a family in lower case ("shinonome", "gothic"); a user writes
// "Shinonome Gothic", and the lookup takes either.
std::string TitleCase(std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i == 0 || s[i - 1] == ' ' || s[i - 1] == '-')
            s[i] = char(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
}

const char* SpacingName(int spacing) {
    switch (spacing) {
    case FC_MONO:
        return "monospace";
    case FC_DUAL:
        return "dual";
    case FC_CHARCELL:
        return "charcell";
    default:
        return "proportional";
    }
}

} // namespace

std::vector<ListedFace> ListFaces() {
    using namespace fontfind;
    std::vector<ListedFace> faces;
    PatternPtr all(FcPatternCreate());
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FOUNDRY, FC_STYLE, FC_SPACING,
                         FC_OUTLINE, FC_PIXEL_SIZE, nullptr),
        FcObjectSetDestroy);
    FontSetPtr set(FcFontList(ProgramConfig(), all.get(), os.get()));
    // Faces a file holds, to tell a collection's.
    std::map<std::string, int> perFile;
    std::set<std::string> files;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        ListedFace f;
        f.File = StringOf(p, FC_FILE);
        f.Family = StringOf(p, FC_FAMILY);
        if (f.File.empty() || f.Family.empty())
            continue;
        // The family in other languages too (IPAGothic beside IPAゴシック,
        // whichever the locale puts first).
        FcChar8* other = nullptr;
        for (int n = 1; n < 16 && FcPatternGetString(p, FC_FAMILY, n, &other) == FcResultMatch; ++n)
            if (other && *other)
                f.OtherFamilies.emplace_back(reinterpret_cast<const char*>(other));
        f.Foundry = StringOf(p, FC_FOUNDRY);
        while (!f.Foundry.empty() && f.Foundry.back() == ' ')
            f.Foundry.pop_back(); // a TrueType vendor id is padded to four
        if (f.Foundry == "unknown")
            f.Foundry.clear();
        f.Style = StringOf(p, FC_STYLE);
        FcPatternGetInteger(p, FC_INDEX, 0, &f.Index);
        f.Index &= 0xFFFF; // a variable font's named instances are its face's
        FcBool outline = FcTrue;
        FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
        f.Outline = outline;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
        f.Spacing = SpacingName(spacing);
        if (!f.Outline) {
            double px = 0;
            for (int k = 0; FcPatternGetDouble(p, FC_PIXEL_SIZE, k, &px) == FcResultMatch; ++k)
                f.Strikes.push_back(int(px + 0.5));
            f.Charset = BitmapCharset(f.File, f.Index);
        }
        if (f.Charset.empty())
            f.Charset = "iso10646-1";
        files.insert(f.File);
        faces.push_back(std::move(f));
    }
    // Named instances of one face are listed once.
    std::sort(faces.begin(), faces.end(), [](const ListedFace& a, const ListedFace& b) {
        return std::tie(a.File, a.Index, a.Style) < std::tie(b.File, b.Index, b.Style);
    });
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const ListedFace& a, const ListedFace& b) {
                                return a.File == b.File && a.Index == b.Index;
                            }),
                faces.end());
    for (const ListedFace& f : faces)
        ++perFile[f.File];
    for (ListedFace& f : faces)
        f.InCollection = perFile[f.File] > 1;
    // The bitmap faces fontconfig leaves out: a legacy set's, which map no
    // Unicode.
    for (const InstalledBitmapFace& b : InstalledBitmapFaces()) {
        if (files.count(b.File))
            continue;
        ListedFace f;
        f.Family = TitleCase(b.Family);
        f.Foundry = TitleCase(b.Foundry);
        f.Style = std::string(b.Bold ? "Bold" : "") + (b.Italic ? (b.Bold ? " Italic" : "Italic") : "");
        if (f.Style.empty())
            f.Style = "Regular";
        f.Outline = false;
        f.Strikes = {b.Pixels};
        f.Charset = b.Charset;
        f.Spacing = "charcell";
        f.File = b.File;
        faces.push_back(std::move(f));
    }
    std::sort(faces.begin(), faces.end(), [](const ListedFace& a, const ListedFace& b) {
        return std::tie(a.Family, a.Foundry, a.Style, a.File, a.Index) <
               std::tie(b.Family, b.Foundry, b.Style, b.File, b.Index);
    });
    return faces;
}
