#include "fontfind/FontLookup.h"

#include "faces/Face.h"
#include "faces/FontFile.h"

#include <fontconfig/fcfreetype.h>

#include "fontfind/Fonts.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace fontfind {

namespace {

// The program's fontconfig: the system's configuration with one rule on
// top, that bitmap fonts are taken (Debian's own configuration rejects every
// font that is not scalable; an acceptfont overrides a rejectfont). The
// system's files are not changed.
constexpr const char* kAcceptBitmaps =
    "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
    "<selectfont><acceptfont><pattern><patelt name=\"scalable\"><bool>false</bool></patelt>"
    "</pattern></acceptfont></selectfont></fontconfig>";

// The system's configuration as it is, which matching and fallback use (so
// that what a name or a fallback draws is what it always drew), and the
// program's own on top of it, which lists fonts (for names, the window's
// toolkit and the font dialog).
FcConfig* g_system = nullptr;

void EnsureFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] {
        FcInit();
        g_system = FcConfigReference(FcConfigGetCurrent());
        FcConfig* config = FcInitLoadConfig();
        if (config &&
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAcceptBitmaps),
                                           FcTrue) &&
            FcConfigBuildFonts(config) && FcConfigSetCurrent(config)) {
            FcConfigDestroy(config); // the current configuration holds its own reference
            return;
        }
        if (config)
            FcConfigDestroy(config);
    });
}

// The configuration that matches names and sorts fallback faces.
FcConfig* SystemConfig() {
    EnsureFontconfig();
    return g_system;
}

const FcChar8* Utf8(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

bool HasFamily(FcPattern* match, const std::string& asked) {
    FcChar8* fam = nullptr;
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
    for (FcChar32 page = FcCharSetFirstPage(cs, map, &next);
         page != FC_CHARSET_DONE && page < 0x10000; page = FcCharSetNextPage(cs, map, &next))
        std::copy(map, map + FC_CHARSET_MAP_SIZE, bits.begin() + page / 32);
    return bits;
}

} // namespace

FcConfig* ProgramConfig() {
    return SystemConfig();
}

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
    FcConfigSubstitute(SystemConfig(), p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

namespace {

// Family names compare as fontconfig compares them: case and blanks aside.
std::string Folded(const std::string& s) {
    std::string f;
    for (char c : s)
        if (c != ' ')
            f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

// Every family name of every installed face, in every language it gives.
struct FamilyList {
    std::vector<std::string> names;   // as fontconfig spells them, sorted, once each
    std::set<std::string> folded;
};

const FamilyList& InstalledFamilies() {
    static const FamilyList list = [] {
        FamilyList l;
        EnsureFontconfig();
        PatternPtr all(FcPatternCreate());
        std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
            FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
        FontSetPtr set(FcFontList(SystemConfig(), all.get(), os.get()));
        std::set<std::string> names;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch;
                 ++k) {
                names.insert(reinterpret_cast<const char*>(fam));
                l.folded.insert(Folded(reinterpret_cast<const char*>(fam)));
            }
        }
        l.names.assign(names.begin(), names.end());
        return l;
    }();
    return list;
}

bool IsInstalled(const std::string& family) {
    return InstalledFamilies().folded.count(Folded(family)) != 0;
}

// The generic families fontconfig's configuration substitutes.
constexpr const char* kGenericFamilies[] = {"sans-serif", "serif",     "monospace", "sans",
                                            "mono",       "cursive",   "fantasy",   "system-ui",
                                            "emoji",      "math",      "fangsong"};

bool IsGeneric(const std::string& family) {
    for (const char* g : kGenericFamilies)
        if (Folded(family) == g)
            return true;
    return false;
}

// Windows Japanese families and the Japanese families that stand in for
// them here, best first. fontconfig's choice for Japanese comes after.
struct WindowsFamily {
    std::vector<const char*> names;
    const char* generic;
    std::vector<const char*> japanese;
};

const std::vector<WindowsFamily>& WindowsFamilies() {
    static const std::vector<WindowsFamily> table = {
        {{"MS UI Gothic"},
         "sans-serif",
         {"IPAGothic", "IPAPGothic", "IPAexGothic", "VL Gothic", "VL PGothic", "TakaoGothic",
          "TakaoPGothic", "Noto Sans CJK JP", "Noto Sans JP"}},
        {{"MS PGothic", "ＭＳ Ｐゴシック"},
         "sans-serif",
         {"IPAPGothic", "IPAexGothic", "VL PGothic", "TakaoPGothic", "Noto Sans CJK JP",
          "Noto Sans JP", "IPAGothic", "VL Gothic", "TakaoGothic"}},
        {{"MS Gothic", "ＭＳ ゴシック"},
         "monospace",
         {"IPAGothic", "VL Gothic", "TakaoGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
          "IPAexGothic", "IPAPGothic"}},
        {{"MS Mincho", "ＭＳ 明朝"},
         "serif",
         {"IPAMincho", "TakaoMincho", "Noto Serif CJK JP", "IPAexMincho", "IPAPMincho"}},
        {{"MS PMincho", "ＭＳ Ｐ明朝"},
         "serif",
         {"IPAPMincho", "IPAexMincho", "TakaoPMincho", "Noto Serif CJK JP", "IPAMincho"}},
        {{"Meiryo", "Meiryo UI", "メイリオ", "Yu Gothic", "Yu Gothic UI", "游ゴシック"},
         "sans-serif",
         {"IPAexGothic", "IPAPGothic", "Noto Sans CJK JP", "Noto Sans JP", "VL PGothic",
          "TakaoPGothic", "IPAGothic"}},
    };
    return table;
}

const WindowsFamily* FindWindowsFamily(const std::string& family) {
    for (const WindowsFamily& w : WindowsFamilies())
        for (const char* n : w.names)
            if (Folded(family) == Folded(n))
                return &w;
    return nullptr;
}

// Edit distance between two folded names, in bytes.
std::size_t Distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1])});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string Nearest(const std::string& family) {
    const std::string want = Folded(family);
    std::vector<std::pair<std::size_t, std::string>> scored;
    std::set<std::string> names(InstalledFamilies().names.begin(), InstalledFamilies().names.end());
    for (const InstalledBitmapFace& f : InstalledBitmapFaces())
        names.insert(f.Foundry.empty() ? f.Family : f.Foundry + " " + f.Family);
    for (const std::string& n : names)
        scored.emplace_back(Distance(want, Folded(n)), n);
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i)
        text += (i ? ", \"" : "\"") + scored[i].second + "\"";
    return text;
}

MatchedFace Match(const TFont& font, const std::string& family, const std::string& asked,
                  bool japanese) {
    TFont f = font;
    if (japanese)
        f.Charset = SHIFTJIS_CHARSET;
    PatternPtr p = PatternFor(f, family, font.EmPixels());
    FcResult r;
    PatternPtr m(FcFontMatch(SystemConfig(), p.get(), &r));
    FcChar8* file = nullptr;
    if (!m || FcPatternGetString(m.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw EFontError("no installed font matches \"" + asked + "\"");
    MatchedFace face;
    face.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m.get(), FC_INDEX, 0, &face.Index);
    FcChar8* fam = nullptr;
    if (FcPatternGetString(m.get(), FC_FAMILY, 0, &fam) == FcResultMatch)
        face.Family = reinterpret_cast<const char*>(fam);
    face.Substituted = !HasFamily(m.get(), asked);
    return face;
}

} // namespace

namespace {

// The installed bitmap faces of family (of foundry, when given) in font's
// weight and slant, names compared without case.
std::vector<InstalledBitmapFace> BitmapFacesOf(const TFont& font, const std::string& family,
                                               const std::string& foundry) {
    EnsureFontconfig();
    const bool bold = font.Style.Contains(TFontStyle::fsBold);
    const bool italic = font.Style.Contains(TFontStyle::fsItalic);
    std::vector<InstalledBitmapFace> faces;
    for (const InstalledBitmapFace& f : InstalledBitmapFaces())
        if (strcasecmp(f.Family.c_str(), family.c_str()) == 0 &&
            (foundry.empty() || strcasecmp(f.Foundry.c_str(), foundry.c_str()) == 0) &&
            f.Bold == bold && f.Italic == italic)
            faces.push_back(f);
    return faces;
}

// A bitmap family as the stack of its faces at the strike nearest font's
// em: the face with the most characters first (the kanji face before its
// half-width one), the rest after it. Empty when the family has no bitmap
// face (an outline family, or none of that style).
std::optional<MatchedFace> BitmapFamily(const TFont& font, const std::string& family,
                                        const std::string& foundry) {
    std::vector<InstalledBitmapFace> faces = BitmapFacesOf(font, family, foundry);
    if (faces.empty())
        return std::nullopt;
    // Which foundry, where the name did not say and several make the family.
    std::set<std::string> foundries;
    for (const InstalledBitmapFace& b : faces)
        foundries.insert(b.Foundry);
    MatchedFace m;
    if (foundry.empty() && foundries.size() > 1) {
        // The foundry with a strike of the em asked, then (a Japanese font
        // asked, the dialog's charset) one with a face in a JIS set, then
        // the one with the most faces (the most complete set), then the
        // first by name.
        const int em = font.EmPixels();
        auto score = [&](const std::string& f) {
            bool exact = false, jis = false;
            int count = 0;
            for (const InstalledBitmapFace& b : faces)
                if (b.Foundry == f) {
                    exact = exact || b.Pixels == em;
                    jis = jis || b.Charset.rfind("jis", 0) == 0;
                    ++count;
                }
            return std::tuple(exact, jis && font.Charset == SHIFTJIS_CHARSET, count);
        };
        std::string taken = *foundries.begin();
        for (const std::string& f : foundries)
            if (score(f) > score(taken))
                taken = f;
        const bool exact = std::get<0>(score(taken));
        std::string others;
        for (const std::string& f : foundries)
            if (f != taken)
                others += (others.empty() ? "" : ", ") + f;
        m.Note = "\"" + family + "\" is made by several foundries; took " + taken + "'s" +
                 (exact ? " (drawn at " + std::to_string(em) + " px" : " (") +
                 (exact ? "; " : "") + "others: " + others + "; name one as \"" + family +
                 " [Foundry]\")";
        std::erase_if(faces, [&](const InstalledBitmapFace& b) { return b.Foundry != taken; });
    }
    // The strike nearest the em asked.
    const int em = font.EmPixels();
    const int strike =
        std::min_element(faces.begin(), faces.end(), [em](const auto& a, const auto& b) {
            return std::abs(a.Pixels - em) < std::abs(b.Pixels - em);
        })->Pixels;
    std::erase_if(faces, [strike](const InstalledBitmapFace& b) { return b.Pixels != strike; });
    // The widest (the kanji face) first, then the faces of its own set's
    // family (JIS X 0201 after JIS X 0208), then the rest, each by file.
    std::stable_sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        return a.AverageWidth != b.AverageWidth ? a.AverageWidth > b.AverageWidth
                                                : a.File < b.File;
    });
    const std::string set = faces.front().Charset.substr(0, 3);
    std::stable_sort(faces.begin() + 1, faces.end(), [&set](const auto& a, const auto& b) {
        return (a.Charset.rfind(set, 0) == 0) > (b.Charset.rfind(set, 0) == 0);
    });
    m.File = faces.front().File;
    m.Family = family;
    m.How = "the bitmap family \"" + family + "\" of " + faces.front().Foundry; // not a substitute
    for (std::size_t i = 1; i < faces.size(); ++i)
        m.Stack.emplace_back(faces[i].File, 0);
    return m;
}

// A bitmap family of that name (without case) is installed.
bool IsBitmapFamily(const std::string& family, const std::string& foundry = "") {
    for (const InstalledBitmapFace& f : InstalledBitmapFaces())
        if (strcasecmp(f.Family.c_str(), family.c_str()) == 0 &&
            (foundry.empty() || strcasecmp(f.Foundry.c_str(), foundry.c_str()) == 0))
            return true;
    return false;
}

// "Family [Foundry]" as Qt writes it, or "Foundry Family" as X users say it:
// the family and foundry, when the pair is installed.
std::optional<std::pair<std::string, std::string>> FoundryAndFamily(const std::string& name) {
    if (name.size() > 3 && name.back() == ']') {
        const std::size_t open = name.rfind(" [");
        if (open != std::string::npos && open > 0)
            return std::make_pair(name.substr(open + 2, name.size() - open - 3),
                                  name.substr(0, open));
    }
    const std::size_t space = name.find(' ');
    if (space != std::string::npos && space > 0 && space + 1 < name.size()) {
        const std::string foundry = name.substr(0, space), family = name.substr(space + 1);
        if (IsBitmapFamily(family, foundry))
            return std::make_pair(foundry, family);
    }
    return std::nullopt;
}

// Text without the blanks at its ends: foundries are written "GNU " in some
// fonts and "GNU" in others.
std::string Trimmed(const std::string& text) {
    const std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// An outline face of family made by foundry (blanks at the ends and case
// aside), in font's style: how a font chooser names one of several
// foundries' families ("Unifont [GNU ]" beside the bitmap "Unifont [GNU]").
std::optional<MatchedFace> OutlineOfFoundry(const TFont& font, const std::string& family,
                                            const std::string& foundry) {
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, Utf8(family));
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FOUNDRY, FC_WEIGHT, FC_SLANT, FC_STYLE,
                         nullptr),
        FcObjectSetDestroy);
    FontSetPtr listed(FcFontList(SystemConfig(), pattern.get(), os.get()));
    if (!listed)
        return std::nullopt;
    FontSetPtr made(FcFontSetCreate());
    for (int i = 0; i < listed->nfont; ++i) {
        FcChar8* text = nullptr;
        if (FcPatternGetString(listed->fonts[i], FC_FOUNDRY, 0, &text) == FcResultMatch &&
            strcasecmp(Trimmed(reinterpret_cast<const char*>(text)).c_str(),
                       Trimmed(foundry).c_str()) == 0)
            FcFontSetAdd(made.get(), FcPatternDuplicate(listed->fonts[i]));
    }
    if (made->nfont == 0)
        return std::nullopt;
    // The face of the foundry's family nearest font's weight and slant.
    PatternPtr wanted = PatternFor(font, family, font.EmPixels());
    FcFontSet* sets[] = {made.get()};
    FcResult r;
    PatternPtr best(FcFontSetMatch(SystemConfig(), sets, 1, wanted.get(), &r));
    FcChar8* file = nullptr;
    if (!best || FcPatternGetString(best.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    MatchedFace face;
    face.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(best.get(), FC_INDEX, 0, &face.Index);
    face.Family = family;
    return face;
}

} // namespace

MatchedFace MatchFamily(const TFont& font, const std::string& name) {
    if (name.empty())
        throw EFontError("no font name given");
    // A bitmap family, by its name alone or with its foundry, where no
    // outline face has the name.
    if (IsBitmapFamily(name)) {
        bool scalable = false;
        {
            PatternPtr pat(FcPatternCreate());
            FcPatternAddString(pat.get(), FC_FAMILY, Utf8(name));
            FcPatternAddBool(pat.get(), FC_SCALABLE, FcTrue);
            std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
                FcObjectSetBuild(FC_FILE, nullptr), FcObjectSetDestroy);
            FontSetPtr set(FcFontList(SystemConfig(), pat.get(), os.get()));
            scalable = set && set->nfont > 0;
        }
        if (!scalable)
            if (auto m = BitmapFamily(font, name, ""))
                return *m;
    }
    if (IsInstalled(name))
        return Match(font, name, name, false);
    if (const auto pair = FoundryAndFamily(name)) {
        if (IsBitmapFamily(pair->second, pair->first))
            if (auto m = BitmapFamily(font, pair->second, pair->first))
                return *m;
        if (auto m = OutlineOfFoundry(font, pair->second, pair->first))
            return *m;
    }
    if (IsGeneric(name)) {
        MatchedFace m = Match(font, name, name, false);
        m.How = "the generic family's face";
        return m;
    }
    if (const WindowsFamily* w = FindWindowsFamily(name)) {
        for (const char* jp : w->japanese)
            if (IsInstalled(jp)) {
                MatchedFace m = Match(font, jp, name, true);
                m.Substituted = true;
                m.How = "a Japanese family in its place";
                return m;
            }
        MatchedFace m = Match(font, w->generic, name, true);
        m.Substituted = true;
        m.How = "fontconfig's choice for Japanese; none of the usual Japanese families is installed";
        return m;
    }
    const std::string nearest = Nearest(name);
    throw EFontError(EFontError::TKind::NoFamily, name, nearest,
                     "no font family named \"" + name + "\" is installed (nearest: " + nearest +
                         ")");
}

namespace {

// Whether a family name is tagged as the Japanese member of a set: a word
// "JP" or "Japanese" ("Noto Sans CJK JP", "Source Han Sans JP", "Unifont-JP").
bool TaggedJapanese(const std::string& family) {
    std::string word;
    for (std::size_t i = 0; i <= family.size(); ++i) {
        const char c = i < family.size() ? family[i] : ' ';
        if (c == ' ' || c == '-' || c == '_') {
            if (word == "JP" || strcasecmp(word.c_str(), "Japanese") == 0)
                return true;
            word.clear();
        } else {
            word += c;
        }
    }
    return false;
}

bool MadeForJapanese(FcPattern* face) {
    FcChar8* text = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILYLANG, i, &text) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(text), "ja") == 0)
            return true;
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &text) == FcResultMatch; ++i)
        if (TaggedJapanese(reinterpret_cast<const char*>(text)))
            return true;
    return false;
}

} // namespace

bool CoversCjk(const FaceCoverage& face) {
    return face.Maps(0x4E00) || face.Maps(0x3042) || face.Maps(0xAC00);
}

std::vector<FaceCoverage> SortedFaces(FcPattern* pattern, SortedSet which) {
    std::vector<FaceCoverage> faces;
    FcResult r;
    FontSetPtr set(FcFontSort(SystemConfig(), pattern, which == SortedSet::Adding ? FcTrue : FcFalse,
                              nullptr, &r));
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        const bool japanese = MadeForJapanese(set->fonts[i]);
        if (which == SortedSet::Japanese && !japanese)
            continue;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        const bool fixedWidth = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
        FcBool outline = FcTrue;
        FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
        if (which == SortedSet::TextLatin &&
            (!(fixedWidth || !outline) || !FcCharSetHasChar(cs, 'a') ||
             FcCharSetHasChar(cs, 0x4E00) || FcCharSetHasChar(cs, 0x3042) ||
             FcCharSetHasChar(cs, 0xAC00)))
            continue;
        FaceCoverage& f = faces.emplace_back();
        f.File = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &f.Index);
        FcChar8* fam = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
            f.Family = reinterpret_cast<const char*>(fam);
        f.Japanese = japanese;
        f.FixedWidth = fixedWidth;
        double pixels = 0;
        if (!outline && FcPatternGetDouble(set->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch)
            f.StrikePixels = int(pixels + 0.5);
        f.Chars.reset(FcCharSetCopy(cs));
        f.Bmp = BmpBits(cs);
    }
    return faces;
}

namespace {

// Fixed-width by fontconfig's spacing: monospaced, dual (full- and
// half-width, as CJK faces are) or char-cell.
bool FixedSpacing(FcPattern* p) {
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

} // namespace

std::set<std::string> FixedWidthFamilyNames() {
    EnsureFontconfig();
    PatternPtr all(FcPatternCreate());
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
        FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr), FcObjectSetDestroy);
    FontSetPtr set(FcFontList(nullptr, all.get(), os.get()));
    // A family is fixed-width when every face of it is (monospaced, or dual:
    // full-width and half-width glyphs, as CJK fonts are).
    std::set<std::string> fixed, proportional;
    for (int i = 0; set && i < set->nfont; ++i) {
        const bool mono = FixedSpacing(set->fonts[i]);
        FcChar8* fam = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
            (mono ? fixed : proportional).insert(reinterpret_cast<const char*>(fam));
    }
    for (const std::string& name : proportional)
        fixed.erase(name);
    return fixed;
}

bool FixedWidthFace(const std::string& file, int index) {
    EnsureFontconfig();
    // An installed face as fontconfig's cache has it.
    PatternPtr query(FcPatternCreate());
    FcPatternAddString(query.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(query.get(), FC_INDEX, index);
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> os(
        FcObjectSetBuild(FC_SPACING, nullptr), FcObjectSetDestroy);
    FontSetPtr set(FcFontList(nullptr, query.get(), os.get()));
    if (set && set->nfont > 0 && FixedSpacing(set->fonts[0]))
        return true;
    // A file of no folder fontconfig knows, read as it would read it, and
    // the font's own word: fontconfig calls a monospaced font with
    // zero-width marks proportional, and its fixed pitch (a char-cell
    // bitmap's too) counts. Read within the font file's bounds.
    faces::FontData bytes;
    try {
        bytes = faces::FontBytes(file);
    } catch (const EFontError&) {
        return false;
    }
    faces::Library l;
    FT_Face face = nullptr;
    if (!l.lib ||
        FT_New_Memory_Face(l.lib, bytes->data(), FT_Long(bytes->size()), index, &face) != 0)
        return false;
    bool fixed = FT_IS_FIXED_WIDTH(face);
    if (!fixed && !(set && set->nfont > 0)) {
        PatternPtr read(FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(file.c_str()),
                                            unsigned(index), nullptr));
        fixed = read && FixedSpacing(read.get());
    }
    FT_Done_Face(face);
    return fixed;
}

void StartFontconfig() {
    EnsureFontconfig();
}

} // namespace fontfind
