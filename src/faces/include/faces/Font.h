// A font as the program names it, and what is known of a font opened and of
// each glyph drawn from it: the types every layer that opens, draws or
// reports on a face shares. (The drawing types, TBitmap and TCanvas, are
// graphics/Graphics.h.)
//
// Contents
//   Colours ............ TColor, palette-relative colours, clXxx constants
//   Fonts .............. TFontStyles, TFont, charsets
//   Facts .............. GlyphFacts, TextClassFacts, TFontFacts
//   Files' faces ...... FaceEntry, FaceNames
//   Errors ............. EFontError
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>


// The side of a bank's cell in pixels, which is also the tallest line a
// font drawn into it may have.
constexpr int kCellSide = 16;

// ---------------------------------------------------------------- Colours

// 0x00BBGGRR, or palette-relative when the high byte is 0x01 (low byte = entry).
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = clBlack;
constexpr TColor clBtnFace = 0xF0F0F0;

constexpr TColor PaletteIndex(std::uint8_t entry) {
    return 0x01000000 | entry;
}
constexpr bool IsPaletteRelative(TColor c) {
    return (static_cast<std::uint32_t>(c) >> 24) == 0x01;
}

// ---------------------------------------------------------------- Fonts

constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;

enum class TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontStyles {
    unsigned bits = 0;
    bool Contains(TFontStyle s) const { return (bits & static_cast<unsigned>(s)) != 0; }
    void Include(TFontStyle s) { bits |= static_cast<unsigned>(s); }
    void Exclude(TFontStyle s) { bits &= ~static_cast<unsigned>(s); }
    bool operator==(const TFontStyles&) const = default;
};

// How outlines are fitted to the pixel grid: by the font's own hinting (its
// instructions, or FreeType's auto-hinter where it has none, as FreeType
// chooses), by FreeType's auto-hinter always, or not at all. Embedded bitmap
// strikes are drawn as they are in every case.
enum class THinting : std::uint8_t { Native, Auto, None };

// How a glyph is placed down the cell, and what the size check measures: by
// the font's line (ascent + descent, the text height h), or by its em box
// (the square a CJK font designs its ideographs in; its height is the em).
enum class TLayout : std::uint8_t { Line, Em };

// How an outline becomes pixels. Mono: hinted as THinting says, 1 bit a
// pixel. Coverage: unhinted, a pixel inked where the outline covers at least
// half of it, and the coverage itself kept (TCanvas::Coverage), the measure
// a glyph's design is compared with at the cell's size.
enum class TRaster : std::uint8_t { Mono, Coverage };

// Style bits that choose a face (bold, italic); underline and strike-out are
// drawn over any face.
constexpr unsigned kFaceStyles = 3u;

// How a glyph drawn in a cell is moved from where its face's line puts it:
// Dx columns to the right, Dy rows down, and, with AlignInk, centred across
// by its ink rather than by its advance.
struct TPlacement {
    int Dx = 0, Dy = 0;
    bool AlignInk = false;
    auto Key() const { return std::tie(Dx, Dy, AlignInk); }
    bool operator==(const TPlacement& o) const { return Key() == o.Key(); }
    bool operator<(const TPlacement& o) const { return Key() < o.Key(); }
};

// Code points First..Last drawn from a face of their own: Name as TFont::Name,
// at Height (0: the font's), with a hinting and a layout of their own where
// given, placed by Place. A code point the face lacks is the font's again.
struct TFontRange {
    char32_t First = 0, Last = 0;
    std::string Name;
    int Height = 0;
    std::optional<THinting> Hinting;
    std::optional<TLayout> Layout;
    TPlacement Place;
    auto Key() const { return std::tie(First, Last, Name, Height, Hinting, Layout, Place); }
    bool operator==(const TFontRange& o) const { return Key() == o.Key(); }
    bool operator<(const TFontRange& o) const { return Key() < o.Key(); }
};

// A font as the program names it. Name is a family name, or a font file
// ("FILE", or "FILE:N" for face N of a collection; see fontfind/Fonts.h for the rules).
// Height < 0 is the em height in pixels; Height > 0 is the line height.
// Fallbacks name faces, in order, that stand in for code units the font lacks
// before fontconfig's own list does.
// A new TFont is the font dialog's initial font: "MS UI Gothic" at a 12-pixel
// em in the Japanese charset, in the window-text colour.
class TFont {
public:
    std::string Name = "MS UI Gothic";
    int Height = -12;
    TFontStyles Style;
    std::uint8_t Charset = SHIFTJIS_CHARSET;
    TColor Color = clWindowText;
    std::vector<std::string> Fallbacks;
    THinting Hinting = THinting::Native;
    TLayout Layout = TLayout::Line;
    // Off (the default), a glyph whose hinting loses a stroke is drawn again
    // with FreeType's auto-hinter, else without hinting; on, every glyph is
    // drawn with Hinting and a lost stroke is only counted.
    bool KeepHinting = false;
    TRaster Raster = TRaster::Mono;
    // Embedded bitmap strikes drawn where the face has one at the size
    // (true), or the outlines always.
    bool UseStrikes = true;
    // Faces that draw ranges of code points in place of the font's own; where
    // ranges share a code point, the later one draws it.
    std::vector<TFontRange> Ranges;
    // How the font's own glyphs are placed in a cell.
    TPlacement Place;

    // Size in points on the 96-pixels-per-inch screen: -MulDiv(Height, 72, 96).
    int Size() const;
    void SetSize(int points);
    // The em in pixels as asked: -Height; for a line height (Height > 0) the
    // line height itself, which the opened face narrows to its em; 12 for 0.
    int EmPixels() const;
    void Assign(const TFont& other) { *this = other; }
    // The font range k draws with: its face alone, at its size, hinting and
    // layout, the rest as this font's.
    TFont RangeFont(std::size_t k) const;

    // What decides the face drawn from; fonts alike in it draw alike but for
    // underline, strike-out and colour.
    using FaceIdentity =
        std::tuple<std::string, int, unsigned, std::uint8_t, std::vector<std::string>, THinting,
                   TLayout, bool, std::vector<TFontRange>, TPlacement, TRaster, bool>;
    FaceIdentity Identity() const {
        return {Name,    Height,      Style.bits & kFaceStyles, Charset, Fallbacks, Hinting,
                Layout,  KeepHinting, Ranges,                   Place,   Raster,    UseStrikes};
    }
    bool SameFace(const TFont& o) const { return Identity() == o.Identity(); }
};

// Rounded a * b / c, as the desktop API computes it (halves away from zero).
int MulDiv(int a, int b, int c);

// Where the glyph of the last drawn code unit came from.
enum class TGlyphSource : std::uint8_t { None, Font, Fallback };

// What is known about one drawn glyph: where it came from, how it was drawn
// and what went wrong. A rendered glyph carries it, the canvas tells it for
// the last text drawn, and a run keeps it for every code unit.
struct GlyphFacts {
    TGlyphSource Source = TGlyphSource::None;
    std::int16_t FallbackFace = -1; // for a fallback glyph: which face (TCanvas::FallbackFaceName)
    std::int16_t Range = -1;        // for a glyph of a range's face: which (TFont::Ranges)
    std::uint32_t Glyph = 0;        // the face's glyph index it was drawn from (0: none)
    bool Clipped = false;           // some ink fell outside the clip rectangle
    std::uint8_t ClipEdges = 0;     // where: kClipLeft | kClipTop | kClipRight | kClipBottom
    bool LostStroke = false;  // hinting lost a stroke the outline has unhinted
    bool Bitmap = false;      // the glyph is a bitmap strike's, not an outline's
    bool NotRendered = false; // the face has the glyph but it could not be rendered: nothing drawn
    bool Repaired = false;    // hinting lost a stroke; drawn again with DrawnWith, which keeps it
    THinting DrawnWith = THinting::Native; // the hinting the glyph was drawn with
    // Made whole in its cell by the one fitting rule: moved by whole rows or
    // columns, or drawn at a smaller em than its face's.
    bool Moved = false;
    bool Smaller = false;
    // The font maps the character but draws it with no ink, though it has ink
    // by nature: taken as missing (a fallback face drew it, or it is blank).
    bool EmptyInFont = false;
    // Its record was the same as another character's whose design differs,
    // and it was drawn again, nearer its design, to tell them apart:
    // KeptApartFrom is that character.
    bool KeptApart = false;
    char16_t KeptApartFrom = 0;
    // An accented letter drawn from its parts: its letter's own drawing and
    // a mark drawn so its kind shows at 16 dots.
    bool Composed = false;
    // Its record is told apart from no rendering of a character whose design
    // differs, and that ranks higher in text or could not be drawn again:
    // that character (0: none).
    char16_t AlikeWith = 0;
};
constexpr unsigned kClipLeft = 1, kClipTop = 2, kClipRight = 4, kClipBottom = 8;

// Under the em layout, how a class of the font's own glyphs of running text
// (ASCII; the other Latin, Greek, Cyrillic and general punctuation; each
// only where drawn narrower than the em) is placed in a cell: one em and one
// baseline row for the whole class, so that every one is whole. Ideographs,
// kana, symbols and full-width designs keep the em box.
struct TextClassFacts {
    std::string Name;    // "ASCII", "other Latin, Greek, Cyrillic and punctuation"
    bool Placed = false; // the em layout, an outline font with such glyphs
    int Glyphs = 0;      // how many of the font's glyphs are of the class
    int Em = 0;          // the em they are drawn at (the font's, or the largest smaller that fits)
    int Baseline = 0;    // the cell row their baseline is on
    int EmBoxBaseline = 0; // where the em box puts it
    bool Whole = true;   // false: no em down to 1 px fits them all (the font's own is used)
    // The few whose ink reaches where the rest's does not, each moved (and,
    // taller than the cell, made smaller) on its own to be whole, in code
    // point order.
    std::vector<char32_t> Alone;
    // Letters whose accent is drawn closer to them, so that they are whole
    // on the class's baseline at its em, in code point order.
    std::vector<char32_t> Closer;
    // Those of its code points the font draws as wide as the em: full-width
    // designs, left in the em box, in code point order.
    std::vector<char32_t> LeftOut;
};

// What the canvas knows about its current font once it is open.
struct TFontFacts {
    std::string File;         // the font file drawn from
    int FaceIndex = 0;        // face inside that file
    std::string Family;       // the family the file names
    int Em = 0;               // em height in pixels
    int Ascent = 0;           // whole pixels above the baseline
    int Descent = 0;          // whole pixels below the baseline
    std::string Style;        // the face's style name ("Regular", "Bold", ...)
    bool Substituted = false; // the family differs from the name asked for
    std::string Substitution; // how it was chosen when Substituted
    std::vector<int> Strikes; // a bitmap-only face's strike sizes in pixels; empty for outlines
    std::vector<int> EmbeddedStrikes; // an outline face's bitmap strikes, in pixels
    std::string Encoding;     // a legacy set the font is read through, or empty
    std::string EncodingSet;  // that set's name alone ("GB 2312"), or empty
    int EncodingCodes = 0;    // how many codes of that set the font maps
    int EncodingSize = 0;     // how many the set has
    std::string EncodingNote; // what else the font's codes were read through, or empty
    std::vector<unsigned> UnmappedCodes; // the font's codes that map to no character
    std::map<unsigned, std::u32string> UnmappedSequences; // of those, the ones Unicode writes as several
    bool Encoding1978 = false; // a JIS C 6226-1978 font read through JIS X 0208
    // A bitmap family named: the other faces of its strike drawn after the
    // first, in order ("Family (file)"), and which of its foundries it is.
    std::vector<std::string> Stack;
    std::string FamilyNote;
};

// ---------------------------------------------------------------- Files' faces

// One face of a font file: its name ("Family Style"), and why it cannot be
// drawn from (empty when it can).
struct FaceEntry {
    std::string Name;
    std::string Problem;
};

// The faces a font file holds, for choosing one of a collection; empty when
// the file cannot be read as a font at all.
std::vector<FaceEntry> FaceNames(const std::string& path);

// ---------------------------------------------------------------- Errors

// A font that cannot be opened (no such file, not a font, no usable size).
class EFontError : public std::runtime_error {
public:
    // What went wrong, so that a window can say it in the user's language:
    // Subject is the file or name it is about, Detail what the system or a
    // library said (kept as it is). what() is the whole message in English.
    enum class TKind : std::uint8_t {
        Other,
        NoSuchFile,
        Directory,
        NotRegular, // Detail: what it is ("is a FIFO, not a regular file")
        TooLarge,   // Detail: its size in bytes
        NotReadable,
        NotAFont,
        NoSuchFace,    // Detail: the faces it has ("1 face")
        BadFaceNumber, // Detail: the text after the colon
        FaceTooLarge,  // Detail: the face number asked
        CannotOpen,
        Encoding,       // Detail: the encoding's name
        NoCharacterMap,
        NoFamily, // Detail: the nearest installed families
    };
    using std::runtime_error::runtime_error;
    EFontError(TKind kind, std::string subject, std::string detail, const std::string& what)
        : std::runtime_error(what), Kind(kind), Subject(std::move(subject)),
          Detail(std::move(detail)) {}
    TKind Kind = TKind::Other;
    std::string Subject, Detail;
};
