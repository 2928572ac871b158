// Font names, and the fonts this thread holds open. Nothing here throws.
//
// How a font name is read (TFont::Name, and each of TFont::Fallbacks):
//   - A name holding a '/', ending in a font file's extension (.ttf .otf .ttc
//     .pcf .pcf.gz .bdf ...), or naming a file that exists is a font file.
//     "FILE:N" is face N (from 0) of a collection file.
//   - Any other name is a family. It must be installed (any of its names, in
//     any language, e.g. "IPAゴシック"), or be a generic family fontconfig
//     substitutes ("sans-serif", "serif", "monospace", "Sans", ...), or be one
//     of the Windows Japanese families people name from habit ("MS UI
//     Gothic", "MS Gothic", "MS PGothic", "MS Mincho", "MS PMincho",
//     "Meiryo", "Yu Gothic", and their Japanese names), which stand for the
//     first installed family of a table of Japanese families (IPA, VL, Takao,
//     Noto CJK JP), else for fontconfig's choice for Japanese.
//   - Anything else is not a font: opening it fails, naming the installed
//     families nearest to it.
#pragma once

#include "faces/Font.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// A font name read as a file: the path and the face it picks.
struct FontFileName {
    std::string Path;
    int Face = 0;
    // The text after ':' when it is not a face number ("-1", "abc"): the name
    // stands for no face, and opening it says so.
    std::string BadFace;
    // The number after ':' when it is past the largest face a file can hold
    // (kMaxFaceNumber): opening it says so.
    std::string FaceTooLarge;
};
// The largest face number a font file can hold (FreeType counts faces in 16 bits).
constexpr int kMaxFaceNumber = 0xFFFF;

// The file a font name names, or nothing when it names a family.
std::optional<FontFileName> ParseFontFileName(const std::string& name);

// True when a font name names a file rather than a family.
inline bool IsFontPath(const std::string& name) {
    return ParseFontFileName(name).has_value();
}

// The installed family a font's name stands for (itself when installed);
// empty when it stands for none.
std::string SubstitutedFamily(const TFont& font);

// The file and face index a font name stands for, as the drawing layer
// opens it: a file's own, or a family's by the rules above (with font's
// style and charset), "Family [Foundry]" as a font chooser writes a family
// several foundries make (foundries compared without their end blanks or
// case). Nothing when the name stands for no face.
struct NamedFace {
    std::string File;
    int Index = 0;
    bool operator==(const NamedFace&) const = default;
};
std::optional<NamedFace> FaceOfName(const TFont& font, const std::string& name);


// The installed families (every name they give) whose faces are all
// fixed-width, as fontconfig's spacing says: monospaced, or dual (full- and
// half-width, as CJK faces are). Every other family is proportional.
std::set<std::string> FixedWidthFamilies();
// The same of the one face a name draws from ("Unifont [GNU]", an alias as
// "Monospace", a family whose faces differ): fixed-width by fontconfig's
// spacing or by the font's own fixed pitch.
bool IsFixedWidthFace(const NamedFace& face);

// One face the program can draw from, as `glyphsmith-cli fonts` lists it.
struct ListedFace {
    std::string Family;       // a name --font takes for it
    std::vector<std::string> OtherFamilies; // its family's other names (another language's)
    std::string Foundry;      // empty where the font names none
    std::string Style;        // "Regular", "Bold", ...
    bool Outline = true;      // false: a bitmap face, drawn at its strikes
    std::vector<int> Strikes; // a bitmap face's strikes, in pixels
    bool InCollection = false; // one face of a file holding several
    std::string Charset;      // a bitmap face's REGISTRY-ENCODING; "iso10646-1" for Unicode
    std::string Spacing;      // "proportional", "monospace", "dual" or "charcell"
    std::string File;
    int Index = 0;
};

// Every face the program can draw from: fontconfig's, bitmap faces
// included, and the bitmap faces of the font folders that fontconfig leaves
// out (a legacy set's, named by their foundry and family as X names them).
// By family, style and file.
std::vector<ListedFace> ListFaces();

// ---------------------------------------------------------------- Bitmap fonts by character set

// A bitmap font's character set as its BDF properties name it
// ("JISX0208.1983-0", "ISO10646-1"); empty for an outline font or a file
// that cannot be opened.
std::string BitmapCharset(const std::string& file, int face);

// An installed bitmap face and its pixel size.
struct BitmapFace {
    std::string Family;
    std::string File;
    int Pixels = 0;
};

// Installed bitmap fonts (BDF and PCF files in fontconfig's font folders)
// of the same character set as charset (a legacy set by its name, so
// JISX0208.1983 and .1990 are one), drawn at minPx to maxPx pixels; largest
// first, then by family.
std::vector<BitmapFace> BitmapFacesOfCharset(const std::string& charset, int minPx, int maxPx);

// An installed bitmap face as X names it (its XLFD, from the folder's
// fonts.dir, else from the file's own properties).
struct InstalledBitmapFace {
    std::string File;
    std::string Foundry, Family; // as X writes them: "shinonome", "gothic"
    bool Bold = false, Italic = false;
    int Pixels = 0;
    int AverageWidth = 0;  // tenths of a pixel
    std::string Charset;   // "jisx0208.1983-0"
};

// Sets up the program's fontconfig (the system's, taking bitmap fonts too)
// before anything else asks fontconfig, the window's toolkit included.
void InitFonts();

// Every bitmap face (BDF, PCF) in fontconfig's font folders, read once.
const std::vector<InstalledBitmapFace>& InstalledBitmapFaces();

// ---------------------------------------------------------------- Characters

// Whether Unicode's character database assigns cp a character that is no
// control code: what a fallback face may stand in for.
bool IsAssignedCharacter(char32_t cp);

// The code points of a legacy set ("JIS X 0208": 6,879; "JIS X 0201", "JIS X
// 0213 plane 1", "JIS X 0213 plane 2", "JIS X 0212"), as iconv maps it; empty
// for a set of another name.
std::vector<char32_t> CharsetCodePoints(const std::string& set);
// Why a legacy set cannot be read on this system (its converter is
// missing), or empty when it can.
std::string CharsetProblem(const std::string& set);

// The Unicode blocks that start below end, in order, cut at end.
struct UnicodeBlock {
    std::string Name;
    char32_t First = 0, Last = 0;
};
std::vector<UnicodeBlock> BlocksBelow(char32_t end);

// The version of the FreeType library drawing the glyphs ("2.12.1"): it
// decides the pixels, so a run names it.
std::string FreeTypeVersion();

// The faces of fontconfig's fallback list that could not be opened and were
// passed over for the next one, by any thread of this process so far: each
// once, as "Family (file): reason".
std::vector<std::string> SkippedFallbackFaces();
