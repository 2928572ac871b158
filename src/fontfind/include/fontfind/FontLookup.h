// Font lookup through fontconfig: a TFont's family matched to a file and
// face, and the sorted list of faces that stand in for missing code units.
// fontconfig is started on the first call that needs it, not before.
#pragma once

#include "faces/Font.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fontfind {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Keeps, once per face, that a face of fontconfig's fallback list could not
// be opened and was skipped (SkippedFallbackFaces tells them).
void NoteSkippedFace(const std::string& label, const std::string& reason);

// The program's fontconfig: the system's, bitmap fonts taken too; started
// on the first call.
FcConfig* ProgramConfig();

// A fontconfig pattern for font with the given family at em pixels,
// substituted as the desktop would.
PatternPtr PatternFor(const TFont& font, const std::string& family, int em);

// The face a family name stands for.
struct MatchedFace {
    std::string File;
    int Index = 0;
    std::string Family;       // the matched face's first family name
    bool Substituted = false; // none of its family names is the one asked for
    std::string How;          // how it was chosen when Substituted
    // A bitmap family: its other faces of the same strike, drawn after this
    // one (file and index, most characters first), and what was taken
    // where the name left a choice (which foundry).
    std::vector<std::pair<std::string, int>> Stack;
    std::string Note;
};

// The face for name, read as a family by the rules of fontfind/Fonts.h, with
// font's style and charset. Throws EFontError when name is no family that can
// be had, naming the installed families nearest to it.
MatchedFace MatchFamily(const TFont& font, const std::string& name);

// A face of fontconfig's sorted list and the code points it maps.
struct FaceCoverage {
    std::string File;
    int Index = 0;
    std::string Family;
    // A face made for Japanese, by its own names: a family name in Japanese,
    // or a family name tagged JP ("Noto Sans CJK JP", "Unifont-JP").
    bool Japanese = false;
    // Every glyph as wide as the others (fontconfig's mono, dual or
    // charcell spacing), and, for a face with no outlines, its strike's
    // size in pixels (0 for an outline face).
    bool FixedWidth = false;
    int StrikePixels = 0;
    CharSetPtr Chars;
    std::vector<std::uint32_t> Bmp; // the BMP part of Chars, a bit a code point

    bool Maps(char32_t cp) const {
        return cp < 0x10000 ? (Bmp[cp >> 5] >> (cp & 31)) & 1
                            : FcCharSetHasChar(Chars.get(), cp) != 0;
    }
};

// Which faces SortedFaces gives: those that add to the coverage of the ones
// before them; or, whether they add or not, every face made for Japanese,
// or every fixed-width or bitmap face of Latin letters with no ideographs,
// kana or hangul (a face made for text at a cell's size).
enum class SortedSet { Adding, Japanese, TextLatin };

// The faces fontconfig ranks for a pattern, best first, with their coverage.
std::vector<FaceCoverage> SortedFaces(FcPattern* pattern, SortedSet which = SortedSet::Adding);

// Whether a face covers ideographs, kana or hangul.
bool CoversCjk(const FaceCoverage& face);

// Sets up the program's fontconfig once (InitFonts).
void StartFontconfig();

// Families whose faces are all fixed-width (FixedWidthFamilies).
std::set<std::string> FixedWidthFamilyNames();
// Whether one face is fixed-width: by fontconfig's spacing (monospaced, dual
// or char-cell; from its cache, or for a file outside its folders read as
// fontconfig reads it) or by the font's own fixed pitch.
bool FixedWidthFace(const std::string& file, int index);

} // namespace fontfind
