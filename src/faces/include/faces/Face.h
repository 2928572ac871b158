// One FreeType face at one pixel size: its line metrics and decorations, and
// its glyphs rendered as 1-bit ink.
#pragma once

#include "faces/Encodings.h"
#include "faces/FontFile.h"
#include "faces/GlyphImage.h"
#include "faces/StrokeCheck.h"
#include "faces/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace faces {

// FreeType's own text for an error code ("invalid pixel size").
std::string FtErrorText(FT_Error e);

// A bitmap strike's size in whole pixels: its em (y_ppem, 26.6), else its
// height for a strike that gives none.
inline int StrikePixels(const FT_Bitmap_Size& s) {
    return s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
}

// Line decorations in whole pixels relative to the baseline (positive = down).
struct Decoration {
    int Offset = 0;
    int Thickness = 1;
};

// A FreeType library instance; faces keep theirs alive. One a thread.
struct Library {
    FT_Library lib = nullptr;
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

class Face {
public:
    // Opens face index of file at the size request asks for (its Height), with
    // bold and italic simulated where request asks for them and the face has
    // neither. Throws EFontError naming the file when it cannot be opened or
    // sized, has no face of that index, or is in an encoding that cannot be
    // mapped to Unicode.
    Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face ft() const { return face_; }
    int Em() const { return em_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    std::string Family() const { return face_->family_name ? face_->family_name : ""; }
    // Whether the face itself gives name as one of its family names (in any
    // language of its name table), case and blanks aside.
    bool HasFamilyName(const std::string& name) const;
    std::string Style() const { return face_->style_name ? face_->style_name : ""; }
    // For a font in a legacy set: its name and the font's charset properties
    // ("JIS X 0208 (JISX0208.1990-0)"), and how many of the set's codes the
    // font has a glyph for. Empty and 0 for a Unicode font.
    const std::string& EncodingText() const { return encodingText_; }
    int LegacyCodesMapped() const;
    const LegacyCharset* Legacy() const { return legacy_; }
    // What else a legacy font was read through ("84 codes JIS X 0208 leaves
    // empty read through JIS X 0213 plane 1"), or empty.
    const std::string& EncodingNote() const { return encodingNote_; }
    // The font's codes no converter maps to a character, ascending.
    const std::vector<unsigned>& UnmappedCodes() const { return unmapped_; }
    // Of those, the ones Unicode writes as more than one character.
    const std::map<unsigned, std::u32string>& UnmappedSequences() const { return sequences_; }
    // A JIS C 6226-1978 font, read through JIS X 0208.
    bool Is1978() const { return is1978_; }
    Decoration Underline() const { return underline_; }
    Decoration StrikeOut() const { return strike_; }

    // The largest em, at most maxEm, at which the face's line (ascent +
    // descent) is at most maxLine; for a bitmap-only face the largest strike
    // that fits, else the smallest. The face keeps its own size; throws
    // EFontError if it cannot be given it back.
    int FittingEm(int maxEm, int maxLine);
    // A bitmap-only face's strike sizes (ems in pixels); empty for outlines.
    std::vector<int> StrikeSizes() const;
    // An outline face's embedded bitmap strikes (ems in pixels), drawn for
    // the glyphs they have at their size; empty for a bitmap-only face.
    std::vector<int> EmbeddedStrikes() const;
    // Under the em layout, a strike whose line is taller than its em is placed
    // on the baseline that keeps the most of its glyphs whole: how, as a
    // class of its own (Placed false for any other face).
    TextClassFacts StrikePlacement(int cellHeight) const;

    // The glyph index of a Unicode code point, 0 when the face has none.
    unsigned GlyphIndex(char32_t cp) const;
    // Renders glyph index gi into img (Source untouched). False, with img
    // empty, when FreeType cannot load or render it, or its outline has more
    // than kMaxOutlinePoints points. A glyph of kKeptOutlinePoints or more
    // is drawn once and kept.
    bool Render(unsigned gi, GlyphImage& img) const;

private:
    void ChooseCharmap(const std::string& file);
    // Maps each code of a legacy font to its code point (codeOf_).
    void MapLegacyCodes();
    // Render's drawing, every time it is asked.
    bool Draw(unsigned gi, GlyphImage& img) const;
    // Loads glyph gi with flags and renders it in mono into img (no bold);
    // an outline of more than kMaxOutlinePoints points is not rendered
    // (false). loadedPoints_ gets the points of the outline loaded (0 for a
    // bitmap).
    bool LoadAndRender(unsigned gi, FT_Int32 flags, GlyphImage& img) const;
    // The flags every load of the face starts from: its hinting, its raster
    // and whether strikes are drawn.
    FT_Int32 LoadFlags() const;
    // Whether the hinted image of glyph gi (loaded with flags, the last glyph
    // loaded) lost a stroke that the same outline rendered without hinting
    // has. With screen, a glyph whose hinting moved its points too little to
    // lose a stroke (KeptByHinting) is not rendered again.
    bool LostStroke(unsigned gi, int flags, const GlyphImage& hinted, bool screen) const;
    // Whether glyph gi is a Latin letter's or a kana's, whose counters the
    // stroke check also compares.
    bool ChecksCounters(unsigned gi) const;
    // Sizes the face as request asks. Throws EFontError naming file.
    void ChooseSize(const TFont& request, const std::string& file);
    // After measuring at other sizes: e, the result of sizing the face back,
    // is thrown as an EFontError unless it is success.
    void RestoreSize(FT_Error e) const;
    void Metrics();
    // Ascent and descent at em, the face set to that size: the line's, or
    // under the em layout the em box's (adding up to em).
    void LineAt(int em, int& ascent, int& descent) const;
    // The em box of an outline face in font units, from the BASE table's
    // ideographic em box, else OS/2's typographic ascender and descender
    // where they add up to the em, else the line's ascent and descent.
    void FindEmBox();
    // The face's line in font units: OS/2's usWinAscent and usWinDescent
    // where it has them, else the face's ascender and descender.
    void LineUnits(long& ascent, long& descent) const;
    // Where the face's hinting moves its kana and kanji off the em box at
    // this size (a pixel font whose grid the instructions round up), the box
    // follows them by whole pixels, so that they sit inside it.
    void FollowHintedIdeographs();
    // Under the em layout, a strike whose line is taller than its em: the
    // baseline that keeps the most of the banks' glyphs whole (strikeAscent_)
    // and the code points that are not whole on it (strikeAlone_).
    void MeasureStrikeBoxes();
    // Under the line layout, an outline face's embedded monochrome strike of
    // exactly its em whose own line (its table's) fits a cell where the
    // outline's scaled line does not: that line is the face's at em_, as a
    // bitmap font's strike gives its own (strikeLineAscent_).
    void FindStrikeLine();

    std::shared_ptr<Library> lib_;
    FontData data_; // the file's bytes, alive as long as the face
    FT_Face face_ = nullptr;
    int em_ = 0;
    int strikeIndex_ = 0; // the bitmap strike chosen, for a bitmap-only face
    int ascent_ = 0, descent_ = 0;
    bool symbolMap_ = false;
    THinting hinting_ = THinting::Native;
    bool keepHinting_ = false;
    TRaster raster_ = TRaster::Mono;
    bool useStrikes_ = true; // embedded strikes drawn where the size has one
    TLayout layout_ = TLayout::Line;
    long emTop_ = 0, emBottom_ = 0; // the em box above and below the baseline, font units
    int emNudge_ = 0;               // pixels the box moves up at em_ to hold the hinted ideographs
    // A bitmap strike whose line is taller than its em: the pixels above the
    // baseline that keep the most glyphs whole (-1 otherwise), the ascent its
    // line shared out over the em gives, how many glyphs were measured and
    // the code points not whole on that baseline, ascending.
    int strikeAscent_ = -1;
    // An embedded strike's own line at em_ (FindStrikeLine), -1 otherwise.
    int strikeLineAscent_ = -1, strikeLineDescent_ = 0;
    int strikeSharedAscent_ = 0;
    int strikeGlyphs_ = 0;
    std::vector<char32_t> strikeAlone_;
    const LegacyCharset* legacy_ = nullptr; // glyphs reached through this set's codes
    std::string encodingText_;
    std::string encodingNote_;
    std::vector<std::uint16_t> codeOf_; // by BMP code point: the legacy font's code
    std::vector<unsigned> unmapped_;
    std::map<unsigned, std::u32string> sequences_;
    bool is1978_ = false;
    bool boldSynth_ = false, italicSynth_ = false;
    Decoration underline_, strike_;
    mutable std::vector<std::uint8_t> scratch_; // reused by every bold glyph
    mutable GlyphImage mended_;                 // a glyph drawn again with other hinting
    mutable StrokeCheck strokes_;               // the stroke check's buffers
    mutable std::vector<bool> counterGlyphs_;   // by glyph index: ChecksCounters
    // Glyphs of many points as Render gave them, by glyph index (Drawn: what
    // it returned), up to kKeptBytes of ink.
    struct KeptGlyph {
        GlyphImage Image;
        bool Drawn = false;
    };
    mutable std::unordered_map<unsigned, KeptGlyph> kept_;
    mutable std::size_t keptBytes_ = 0;
    mutable int loadedPoints_ = 0; // LoadAndRender's last outline
    bool truetype_ = false;                     // glyphs fitted by the TrueType engine
};

// Each face of a font file, and whether it opens as the drawing layer opens
// a face; empty when the file is not a font.
std::vector<FaceEntry> FaceNamesOf(const std::string& file);

} // namespace faces
