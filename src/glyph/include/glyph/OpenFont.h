// A TFont opened on one thread: the face it names and the faces that stand in
// for code units it lacks. What the canvas holds; private to the drawing
// layer (graphics/).
#pragma once

#include "faces/Face.h"
#include "faces/Font.h"

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace glyph {

struct FallbackList;

// A character that has ink by nature: assigned, and no space, control,
// format, surrogate, private-use or default-ignorable character. A face that
// maps one but draws it with no ink is taken not to have it.
bool HasInkByNature(char32_t cp);

// Instances are shared by the canvases of one thread and never cross threads.
class OpenFont {
public:
    // Opens (or finds in this thread's cache) the font a TFont names, with
    // the fallback faces it names. Throws EFontError when the font or one of
    // its fallback faces cannot be found or opened.
    static std::shared_ptr<OpenFont> For(const TFont& font);

    ~OpenFont();
    const TFontFacts& Facts() const { return facts_; }
    int LineHeight() const { return facts_.Ascent + facts_.Descent; }
    faces::Decoration Underline() const { return face_->Underline(); }
    faces::Decoration StrikeOut() const { return face_->StrikeOut(); }

    // Renders cp from the face, else from the first of the font's own
    // fallback faces that maps it, else (when systemFallback) from the first
    // face of fontconfig's list that does; an image with Source None when no
    // face has it. Code points Unicode leaves unassigned and control codes are
    // drawn from the font alone. The image stays valid until the next call.
    // With a cell (width x height, the glyph centred in it as DrawTextW
    // centres one), a fallback glyph whose ink would cross the cell's edge
    // is drawn from its face at the largest smaller em at which it fits, and
    // one with no advance (a combining mark) is centred by its ink.
    const faces::GlyphImage& Render(char32_t cp, bool systemFallback, int cellWidth = 0,
                             int cellHeight = 0);

    // "Family (file)" of fallback face k: the font's own first, then
    // fontconfig's.
    std::string FallbackFaceName(int k);
    // The font of range k (TFont::Ranges): its face alone, at the range's size.
    const OpenFont& RangeFont(int k) const { return *ranges_.at(std::size_t(k)); }
    // "Family (file)" of range k's face.
    std::string RangeFaceName(int k) const;

    // Under the em layout, where each class of the font's own glyphs of
    // running text (TextClassOf) goes in a cell of this size: one em and one
    // baseline for each class. Placed false for the line layout, a bitmap
    // font, or a class the font has no glyph of.
    std::vector<TextClassFacts> TextClasses(int cellWidth, int cellHeight);

private:
    OpenFont() = default;
    // cp from the font's own face (it has it), in a cell: fitted as a
    // fallback glyph is (the largest smaller em at which its ink is whole),
    // centred across by its ink when alignInk.
    const faces::GlyphImage& RenderWhole(char32_t cp, int cellWidth, int cellHeight, bool alignInk);
    // The entry of fontconfig's list that draws cp, the first from position
    // n of the order cp is looked up in; n is left at the entry's position.
    // -1 when none does.
    int SystemFallbackFor(char32_t cp, std::size_t& n);
    // The font's own glyph gi of cp, just rendered into image_: placed in a
    // cell by the font's layout (under the em layout with its class, and
    // made whole), then by the font's own offset.
    const faces::GlyphImage& PlaceOwn(char32_t cp, unsigned gi, int cellWidth, int cellHeight);
    // The one rule that makes a glyph whole in a cell of width x height,
    // whatever drew it: img, placed as its face and class place it, is moved
    // the fewest columns and rows that keep its ink inside where the cell has
    // room; else, for an outline face, redraw draws it from the face of file
    // and index at the largest smaller em at which it is whole (moved as
    // needed); a bitmap glyph that cannot be whole is left to be cut.
    void MakeWhole(faces::GlyphImage& img, int width, int height, const faces::Face& face,
                   const std::string& file, int index,
                   const std::function<void(const faces::Face&)>& redraw);
    // A fallback face at the largest em, not above the font's, at which its
    // line is no taller than the font's.
    std::shared_ptr<faces::Face> FittingFace(const std::string& file, int index);
    // Renders glyph gi of fallback face fb (face index of file) as fallback
    // face k, fitted to the cell when one is given.
    const faces::GlyphImage& RenderFallback(const faces::Face& fb, unsigned gi, int k, const std::string& file,
                                     int index, int cellWidth, int cellHeight);
    // The fallback face of file and index at em pixels, kept while the font is.
    const faces::Face& SmallerFace(const std::string& file, int index, int em);
    // The face of file's face index at the largest em from `from` down at
    // which fits(face) holds: base itself at base's em, then the file's face
    // at each smaller em, as long as FreeType gives a smaller one. nullptr
    // when none does.
    const faces::Face* LargestFitting(const faces::Face& base, const std::string& file, int index, int from,
                               const std::function<bool(const faces::Face&)>& fits);

    // The class of running text a glyph of the font is of (kTextClasses),
    // by its code point and its advance at the em: -1 for none. A glyph as
    // wide as the em is a full-width design and keeps the em box.
    int TextClassOf(char32_t cp, const faces::GlyphImage& atEm) const;
    struct TextPlacement {
        bool Computed = false;
        bool LatinChecked = false; // ASCII: SetLatinOnOneLine has run
        TextClassFacts Facts;
        const faces::Face* Drawn = nullptr; // the face at Facts.Em
        // The few glyphs placed apart from the class, by glyph index: the
        // face each is drawn with and the row its baseline is on.
        std::map<unsigned, std::pair<const faces::Face*, int>> Alone;
        // The letters drawn at the class's em on its baseline with their
        // accent moved down this many rows, nearer the letter.
        std::map<unsigned, int> Closer;
    };
    const TextPlacement& PlaceTextClass(int k, int cellWidth, int cellHeight);
    // The class as its own glyphs alone place it.
    TextPlacement& PlaceClass(int k, int cellWidth, int cellHeight);
    // ASCII's em and baseline (p) made such that the lowercase letters of
    // Latin-1 and Latin Extended-A, accents and all, are whole on its line
    // too ("café" on one baseline at one size): the largest smaller em at
    // which they are, where the font's own leaves more than a few out. Not
    // for a pixel font drawn on its grid, whose em is its design.
    void SetLatinOnOneLine(TextPlacement& p, int cellHeight);
    // A glyph of a class that is not whole on the class's baseline: the face
    // and the baseline row at which it is.
    // It is drawn at the class's em (from) or the largest smaller that fits.
    std::pair<const faces::Face*, int> PlaceAlone(unsigned gi, int from, int baseline, int cellHeight);
    // A letter of a class that is not whole on the class's baseline: kept on
    // it, drawn at the largest em from `from` down at which it is whole
    // there; where none is, placed as PlaceAlone places it.
    std::pair<const faces::Face*, int> PlaceOnBaseline(unsigned gi, int from, int baseline,
                                                int cellHeight);
    std::map<std::tuple<int, int, int>, TextPlacement> textClass_; // by class and cell size

    TFont request_;
    TFontFacts facts_;
    std::shared_ptr<faces::Face> face_;
    std::vector<std::shared_ptr<faces::Face>> own_;  // the font's Fallbacks, in order
    std::vector<std::string> ownNames_;
    std::vector<std::pair<std::string, int>> ownFiles_; // file and face index of each of own_
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<faces::Face>> smaller_;
    std::unique_ptr<FallbackList> system_;   // looked up on the first code unit it is needed for
    std::vector<std::int16_t> systemOf_;     // per BMP code unit: -2 unknown, -1 none
    std::vector<std::shared_ptr<OpenFont>> ranges_; // the font of each of request_.Ranges
    faces::GlyphImage image_;
};

// The box of g's ink (its first and last column and row), false when it has
// none.
bool InkBox(const faces::GlyphImage& g, int& x0, int& x1, int& y0, int& y1);

// Moves the ink above a glyph's first gap of blank rows (its accent) n rows
// down, the gap keeping a row; false, the glyph unchanged, without such a
// gap (TextClasses.cpp).
bool AccentCloser(faces::GlyphImage& g, int n);

} // namespace glyph
