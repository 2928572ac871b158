// fonts: what the program can draw from, by the names it takes.
#include "Cli.h"
#include "Commands.h"
#include "Messages.h"

#include "fontfind/Fonts.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <set>
#include <string>

namespace cli {

namespace {

// The names --font takes for a face: its family, and for a bitmap face
// its foundry and family together ("shinonome gothic").
std::vector<std::string> NamesOf(const ListedFace& f) {
    std::vector<std::string> names{f.Family};
    names.insert(names.end(), f.OtherFamilies.begin(), f.OtherFamilies.end());
    if (!f.Outline && !f.Foundry.empty())
        names.push_back(f.Foundry + " " + f.Family);
    return names;
}

bool Matches(const ListedFace& f, const std::string& pattern) {
    if (pattern.empty())
        return true;
    for (const std::string& name : NamesOf(f))
        if (strcasestr(name.c_str(), pattern.c_str()))
            return true;
    return false;
}

// What a face is, in the messages language.
std::string KindOf(const ListedFace& f) {
    std::string kind = f.Outline ? _("outline") : _("bitmap");
    if (!f.Outline && !f.Strikes.empty()) {
        kind += " ";
        for (std::size_t k = 0; k < f.Strikes.size(); ++k)
            kind += (k ? "," : "") + std::to_string(f.Strikes[k]);
        kind += " px";
    }
    if (f.InCollection)
        kind += Formatted(_(", face %s of a collection"), {std::to_string(f.Index)});
    return kind;
}

// A face's spacing, in the messages language.
std::string SpacingWord(const std::string& spacing) {
    if (spacing == "proportional")
        return _("proportional");
    if (spacing == "monospace")
        return _("monospace");
    if (spacing == "dual")
        return _("dual");
    if (spacing == "charcell")
        return _("charcell");
    return spacing;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else
            out += char(c);
    }
    return out + "\"";
}

// Whether --font name draws the face f (in its style).
bool Draws(const std::string& name, const ListedFace& f) {
    TFont font;
    if (strcasestr(f.Style.c_str(), "bold"))
        font.Style.Include(TFontStyle::fsBold);
    if (strcasestr(f.Style.c_str(), "italic") || strcasestr(f.Style.c_str(), "oblique"))
        font.Style.Include(TFontStyle::fsItalic);
    const auto face = FaceOfName(font, name);
    return face && face->File == f.File && face->Index == f.Index;
}

// Whether another face of f's style is listed under name (names compared
// without case, as --font compares them).
bool Shared(const ListedFace& f, const std::vector<ListedFace>& all,
            std::string (*nameOf)(const ListedFace&)) {
    const std::string name = nameOf(f);
    return std::any_of(all.begin(), all.end(), [&](const ListedFace& g) {
        return (g.File != f.File || g.Index != f.Index) && g.Style == f.Style &&
               strcasecmp(nameOf(g).c_str(), name.c_str()) == 0;
    });
}

std::string FullName(const ListedFace& f) {
    return f.Foundry.empty() ? f.Family : f.Family + " [" + f.Foundry + "]";
}

std::string FamilyName(const ListedFace& f) {
    return f.Family;
}

// A face's name as its line gives it: "Family [Foundry]". Where another
// face of the same style is listed under that name (foundries that differ
// only in case or in end blanks), the name that draws this very face: that
// one, else the family alone, else the file (":N" for a collection's face),
// which always does.
std::string LineName(const ListedFace& f, const std::vector<ListedFace>& all) {
    if (!Shared(f, all, FullName))
        return FullName(f);
    for (const std::string& name : {FullName(f), f.Family})
        if (Draws(name, f))
            return name;
    return f.File + (f.InCollection ? ":" + std::to_string(f.Index) : "");
}

// The names --font takes for a face: its line's name, its family where that
// draws it (a family several faces of the style share draws one of them),
// and for a bitmap face its foundry and family together ("shinonome
// gothic").
std::vector<std::string> TakenNames(const ListedFace& f, const std::vector<ListedFace>& all) {
    std::vector<std::string> names{LineName(f, all)};
    if (!Shared(f, all, FamilyName) || Draws(f.Family, f))
        names.push_back(f.Family);
    if (!f.Outline && !f.Foundry.empty())
        names.push_back(f.Foundry + " " + f.Family);
    return names;
}

} // namespace

int Fonts(const std::string& pattern, bool json, bool names) {
    const std::vector<ListedFace> listed = ListFaces();
    std::vector<ListedFace> faces;
    for (const ListedFace& f : listed)
        if (Matches(f, pattern))
            faces.push_back(f);
    if (names) {
        // Each name once, as --font reads it: without case.
        auto less = [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        };
        std::set<std::string, decltype(less)> all(less);
        for (const ListedFace& f : faces)
            for (const std::string& name : TakenNames(f, listed))
                all.insert(name);
        for (const std::string& name : all)
            std::printf("%s\n", Printable(name).c_str());
        return kExitOk;
    }
    if (json) {
        std::printf("[");
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const ListedFace& f = faces[i];
            std::string strikes;
            for (std::size_t k = 0; k < f.Strikes.size(); ++k)
                strikes += (k ? "," : "") + std::to_string(f.Strikes[k]);
            std::printf("%s\n  {\"name\": %s, \"family\": %s, \"foundry\": %s, \"style\": %s, \"kind\": %s, "
                        "\"strikes\": [%s], \"collection_face\": %s, \"charset\": %s, "
                        "\"spacing\": %s, \"file\": %s, \"index\": %d}",
                        i ? "," : "", Json(LineName(f, listed)).c_str(), Json(f.Family).c_str(), Json(f.Foundry).c_str(),
                        Json(f.Style).c_str(), Json(f.Outline ? "outline" : "bitmap").c_str(),
                        strikes.c_str(), f.InCollection ? "true" : "false",
                        Json(f.Charset).c_str(), Json(f.Spacing).c_str(), Json(f.File).c_str(),
                        f.Index);
        }
        std::printf("%s]\n", faces.empty() ? "" : "\n");
        return kExitOk;
    }
    // A line a face: the name to give --font, then what it is.
    for (const ListedFace& f : faces) {
        const std::string name = LineName(f, listed);
        std::printf("%s, %s: %s; %s; %s; %s%s\n", Printable(name).c_str(),
                    Printable(f.Style).c_str(), KindOf(f).c_str(), Printable(f.Charset).c_str(),
                    SpacingWord(f.Spacing).c_str(), Printable(f.File).c_str(),
                    f.InCollection ? (":" + std::to_string(f.Index)).c_str() : "");
    }
    if (faces.empty() && !pattern.empty()) {
        std::fprintf(stderr, _("error: no font the program can draw from is named like \"%s\"\n"),
                     Printable(pattern).c_str());
        return kExitBadInput;
    }
    return kExitOk;
}

} // namespace cli
