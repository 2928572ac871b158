#include "glyph/OpenFont.h"

#include "glyph/FontCache.h"
#include "fontfind/FontLookup.h"
#include "fontfind/Fonts.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>

namespace glyph {

namespace {

// The file and face a name stands for, by the rules of fontfind/Fonts.h.
struct Source {
    std::string file;
    int index = 0;
    fontfind::MatchedFace match; // for a family
};

Source Find(const TFont& font, const std::string& name) {
    Source s;
    if (auto f = ParseFontFileName(name)) {
        if (!f->BadFace.empty())
            throw EFontError(EFontError::TKind::BadFaceNumber, f->Path, f->BadFace,
                             f->Path + ": \"" + f->BadFace +
                                 "\" is not a face number: FILE:N takes a whole number N, the "
                                 "faces counted from 0");
        if (!f->FaceTooLarge.empty())
            throw EFontError(EFontError::TKind::FaceTooLarge, f->Path, f->FaceTooLarge,
                             f->Path + ": face " + f->FaceTooLarge +
                                 " is too large: a font file holds at most " +
                                 std::to_string(kMaxFaceNumber + 1) +
                                 " faces, numbered from 0");
        s.file = f->Path;
        s.index = f->Face;
        return s;
    }
    s.match = fontfind::MatchFamily(font, name);
    s.file = s.match.File;
    s.index = s.match.Index;
    return s;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FaceLabel(const std::string& family, const std::string& file) {
    return family.empty() ? BaseName(file) : family + " (" + BaseName(file) + ")";
}

} // namespace

// fontconfig's sorted list for the font's pattern, each face opened when it is
// first needed.
struct FallbackList {
    struct Entry {
        fontfind::FaceCoverage coverage;
        std::shared_ptr<faces::Face> face;
        bool broken = false; // could not be opened: skipped from then on
    };
    std::vector<Entry> entries;
    // The entries' indices with the faces made for Japanese first, each group
    // in fontconfig's order: the order for kanji, kana and CJK symbols.
    std::vector<std::size_t> japaneseFirst;
    // The order for Latin letters: faces with no ideographs, kana or hangul
    // first, those whose design fits the cell (fixed-width, or a strike of
    // the font's em) before the others; then the CJK faces, whose Latin is
    // drawn for their ideographs' em and comes out malformed at a cell's
    // size. Each group in fontconfig's order.
    std::vector<std::size_t> latinFirst;

    FallbackList(const TFont& font, const TFontFacts& facts) {
        // Fallbacks follow the face's own family, so a file given by path gets
        // the same stand-ins its family would.
        if (facts.Family.empty())
            return;
        fontfind::PatternPtr pattern = fontfind::PatternFor(font, facts.Family, facts.Em);
        for (fontfind::FaceCoverage& c : fontfind::SortedFaces(pattern.get())) {
            if (c.File == facts.File && c.Index == facts.FaceIndex)
                continue;
            entries.push_back({std::move(c), nullptr, false});
        }
        // fontconfig leaves out a face that adds nothing to those before it:
        // a Japanese face behind a Chinese one of wider coverage. Such faces
        // come after the others, where only the Japanese order reaches them.
        // The same for a face made for Latin text at a cell's size behind a
        // CJK face, which only the Latin order reaches.
        for (fontfind::SortedSet set : {fontfind::SortedSet::Japanese, fontfind::SortedSet::TextLatin})
            for (fontfind::FaceCoverage& c : fontfind::SortedFaces(pattern.get(), set)) {
                const bool listed =
                    std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                        return e.coverage.File == c.File && e.coverage.Index == c.Index;
                    });
                if (!listed && !(c.File == facts.File && c.Index == facts.FaceIndex))
                    entries.push_back({std::move(c), nullptr, false});
            }
        for (int japanese : {1, 0})
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].coverage.Japanese == bool(japanese))
                    japaneseFirst.push_back(i);
        auto latinGroup = [&](const fontfind::FaceCoverage& c) {
            if (fontfind::CoversCjk(c))
                return 2;
            return c.FixedWidth || c.StrikePixels == facts.Em ? 0 : 1;
        };
        for (int group : {0, 1, 2})
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (latinGroup(entries[i].coverage) == group)
                    latinFirst.push_back(i);
    }
};

namespace {

// Latin letters and their marks: Basic Latin, Latin-1, Latin Extended-A and
// -B, IPA, Latin Extended Additional.
bool IsLatin(char32_t cp) {
    return (cp >= 0x20 && cp <= 0x2AF) || (cp >= 0x1E00 && cp <= 0x1EFF);
}

// Code points whose Japanese forms differ from the Chinese and Korean ones:
// CJK radicals and symbols, kana, ideographs and their compatibility and
// width forms (not Bopomofo, which is Chinese, nor the Yijing hexagrams).
bool TakesJapaneseForms(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x30FF) || (cp >= 0x3190 && cp <= 0x319F) ||
           (cp >= 0x31C0 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x1B000 && cp <= 0x1B16F) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

} // namespace

bool HasInkByNature(char32_t cp) {
    const auto c = static_cast<UChar32>(cp);
    switch (u_charType(c)) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return false;
    default:
        break;
    }
    // Braille's blank pattern is a symbol of no dots.
    return cp != 0x2800 && !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

OpenFont::~OpenFont() = default;

std::shared_ptr<OpenFont> OpenFont::For(const TFont& font) {
    if (auto cached = CachedFont(font))
        return cached;
    std::shared_ptr<OpenFont> f(new OpenFont());
    f->request_ = font;
    const Source main = Find(font, font.Name);
    f->facts_.File = main.file;
    f->facts_.FaceIndex = main.index;
    f->facts_.Substituted = main.match.Substituted;
    f->facts_.Substitution = main.match.How;
    f->face_ = CachedFace(main.file, main.index, font);
    f->facts_.Family = f->face_->Family();
    // fontconfig answers from its cache: a file replaced since (another
    // package taking over a shared file name) can hold another family.
    // A chooser's "Family [Foundry]" names the family before the bracket.
    std::string asked = font.Name;
    if (const auto open = asked.rfind(" ["); open != std::string::npos && asked.back() == ']')
        asked.erase(open);
    if (main.match.How.empty() && !main.match.Substituted && !main.match.File.empty() &&
        !f->face_->HasFamilyName(asked)) {
        f->facts_.Substituted = true;
        f->facts_.Substitution = "fontconfig named " + main.file + " for it, but that file's family "
                                 "is \"" + f->facts_.Family +
                                 "\"; fontconfig's cache may be out of date (fc-cache -f)";
    }
    f->facts_.Style = f->face_->Style();
    f->facts_.Em = f->face_->Em();
    f->facts_.Strikes = f->face_->StrikeSizes();
    f->facts_.EmbeddedStrikes = f->face_->EmbeddedStrikes();
    f->facts_.Ascent = f->face_->Ascent();
    f->facts_.Descent = f->face_->Descent();
    if (const faces::LegacyCharset* set = f->face_->Legacy()) {
        f->facts_.Encoding = f->face_->EncodingText();
        f->facts_.EncodingSet = set->Name;
        f->facts_.EncodingCodes = f->face_->LegacyCodesMapped();
        f->facts_.EncodingSize = static_cast<int>(set->All.size());
        f->facts_.EncodingNote = f->face_->EncodingNote();
        f->facts_.UnmappedCodes = f->face_->UnmappedCodes();
        f->facts_.UnmappedSequences = f->face_->UnmappedSequences();
        f->facts_.Encoding1978 = f->face_->Is1978();
    }
    // A bitmap family's other faces of its strike come first after it, as a
    // user would stack them by file.
    for (const auto& [file, index] : main.match.Stack) {
        f->own_.push_back(f->FittingFace(file, index));
        f->ownFiles_.emplace_back(file, index);
        f->ownNames_.push_back(FaceLabel(f->own_.back()->Family(), file));
        f->facts_.Stack.push_back(f->ownNames_.back());
    }
    f->facts_.FamilyNote = main.match.Note;
    // The font's own fallback faces are found and opened now, so that a name
    // that stands for nothing fails here rather than leaving glyphs blank.
    for (const std::string& name : font.Fallbacks) {
        const Source s = Find(font, name);
        f->own_.push_back(f->FittingFace(s.file, s.index));
        f->ownFiles_.emplace_back(s.file, s.index);
        f->ownNames_.push_back(FaceLabel(f->own_.back()->Family(), s.file));
    }
    // Each range's face on its own, at the range's size, hinting and layout.
    for (std::size_t k = 0; k < font.Ranges.size(); ++k)
        f->ranges_.push_back(For(font.RangeFont(k)));
    f->systemOf_.assign(0x10000, -2);
    RememberFont(font, f);
    return f;
}

int OpenFont::SystemFallbackFor(char32_t cp, std::size_t& n) {
    // The first face for a code unit is kept; a later one (the first drew it
    // with no ink) is looked for again.
    std::int16_t* memo = cp < 0x10000 && n == 0 ? &systemOf_[cp] : nullptr;
    if (!system_)
        system_ = std::make_unique<FallbackList>(request_, facts_);
    auto& entries = system_->entries;
    const std::vector<std::size_t>* order = TakesJapaneseForms(cp) ? &system_->japaneseFirst
                                            : IsLatin(cp)           ? &system_->latinFirst
                                                                    : nullptr;
    auto at = [&](std::size_t n) { return order ? (*order)[n] : n; };
    if (memo && *memo != -2) {
        if (*memo >= 0)
            while (n < entries.size() && at(n) != std::size_t(*memo))
                ++n;
        return *memo;
    }
    int found = -1;
    for (; n < entries.size() && n < 0x7FFF; ++n) {
        const std::size_t i = at(n);
        auto& e = entries[i];
        if (e.broken || !e.coverage.Maps(cp))
            continue;
        if (!e.face) {
            try {
                e.face = FittingFace(e.coverage.File, e.coverage.Index);
            } catch (const EFontError& error) {
                e.broken = true;
                fontfind::NoteSkippedFace(FaceLabel(e.coverage.Family, e.coverage.File), error.what());
                continue;
            }
        }
        if (e.face->GlyphIndex(cp) != 0) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (memo)
        *memo = static_cast<std::int16_t>(found);
    return found;
}

std::shared_ptr<faces::Face> OpenFont::FittingFace(const std::string& file, int index) {
    TFont req = request_;
    req.Height = -facts_.Em;
    std::shared_ptr<faces::Face> face = CachedFace(file, index, req);
    const int em = face->FittingEm(facts_.Em, LineHeight());
    if (em == face->Em())
        return face;
    req.Height = -em;
    return CachedFace(file, index, req);
}

namespace {


// Moves a glyph in its cell as p says: centred across by its ink (its image
// starts at the pen and advances by its ink's width), then by Dx and Dy.
void PlaceInCell(faces::GlyphImage& g, const TPlacement& p) {
    int x0, x1, y0, y1;
    if (p.AlignInk && InkBox(g, x0, x1, y0, y1)) {
        g.Left = -x0;
        g.Advance = x1 - x0 + 1;
    }
    g.Left += p.Dx;
    g.Top -= p.Dy;
}

// Moves g the fewest columns and rows that put its ink inside a cell of
// width x height, placed there as DrawTextW places it: 0 when it is inside
// already, 1 when moved, -1 when its ink is larger than the cell.
int MoveInside(faces::GlyphImage& g, int width, int height) {
    int x0, x1, y0, y1;
    if (!InkBox(g, x0, x1, y0, y1))
        return 0;
    if (x1 - x0 >= width || y1 - y0 >= height)
        return -1;
    const int left = (width - g.Advance) / 2 + g.Left + x0, right = left + (x1 - x0);
    const int top = (height - g.LineHeight) / 2 + g.LineAscent - g.Top + y0,
              bottom = top + (y1 - y0);
    const int dx = left < 0 ? -left : right >= width ? width - 1 - right : 0;
    const int dy = top < 0 ? -top : bottom >= height ? height - 1 - bottom : 0;
    if (dx == 0 && dy == 0)
        return 0;
    g.Left += dx;
    g.Top -= dy;
    return 1;
}

bool NoInk(const faces::GlyphImage& g) {
    return std::none_of(g.Ink.begin(), g.Ink.end(), [](std::uint8_t v) { return v != 0; });
}

// A glyph with no advance (a combining mark) made to sit centred by its ink:
// its image starts at the pen and advances by its width.
void CentreByInk(faces::GlyphImage& g) {
    if (g.Advance == 0 && g.Width > 0) {
        g.Left = 0;
        g.Advance = g.Width;
    }
}

} // namespace

// The box of a glyph image's ink, in image columns and rows; false when it
// has none.
bool InkBox(const faces::GlyphImage& g, int& x0, int& x1, int& y0, int& y1) {
    x0 = g.Width, x1 = -1, y0 = g.Rows, y1 = -1;
    for (int y = 0; y < g.Rows; ++y)
        for (int x = 0; x < g.Width; ++x)
            if (g.Ink[std::size_t(y) * std::size_t(g.Width) + std::size_t(x)]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

const faces::Face& OpenFont::SmallerFace(const std::string& file, int index, int em) {
    auto& face = smaller_[{file, index, em}];
    if (!face) {
        TFont req = request_;
        req.Height = -em;
        face = CachedFace(file, index, req);
    }
    return *face;
}

const faces::Face* OpenFont::LargestFitting(const faces::Face& base, const std::string& file, int index,
                                     int from, const std::function<bool(const faces::Face&)>& fits) {
    for (int em = from; em >= 1; --em) {
        const faces::Face& face = em == base.Em() ? base : SmallerFace(file, index, em);
        if (&face != &base && face.Em() >= base.Em())
            break;
        if (fits(face))
            return &face;
    }
    return nullptr;
}

void OpenFont::MakeWhole(faces::GlyphImage& img, int width, int height, const faces::Face& face,
                         const std::string& file, int index,
                         const std::function<void(const faces::Face&)>& redraw) {
    if (width <= 0 || img.Facts.NotRendered)
        return;
    if (const int moved = MoveInside(img, width, height); moved >= 0) {
        img.Facts.Moved = img.Facts.Moved || moved > 0;
        return;
    }
    // Larger than the cell: a bitmap strike has no other size and is cut.
    if (!face.StrikeSizes().empty())
        return;
    int moved = 0;
    if (LargestFitting(face, file, index, face.Em() - 1, [&](const faces::Face& smaller) {
            redraw(smaller);
            return !img.Facts.NotRendered && (moved = MoveInside(img, width, height)) >= 0;
        })) {
        img.Facts.Smaller = true;
        img.Facts.Moved = img.Facts.Moved || moved > 0;
        return;
    }
    redraw(face);
}

const faces::GlyphImage& OpenFont::RenderFallback(const faces::Face& fb, unsigned gi, int k,
                                           const std::string& file, int index, int cellWidth,
                                           int cellHeight) {
    auto render = [&](const faces::Face& face) {
        image_.Clear();
        image_.Facts.NotRendered = !face.Render(gi, image_);
        image_.Facts.Source = TGlyphSource::Fallback;
        image_.Facts.FallbackFace = std::int16_t(k);
        image_.Facts.Glyph = gi;
        image_.LineAscent = face.Ascent();
        image_.LineHeight = face.Ascent() + face.Descent();
        if (cellWidth > 0)
            CentreByInk(image_);
    };
    render(fb);
    MakeWhole(image_, cellWidth, cellHeight, fb, file, index, render);
    return image_;
}


const faces::GlyphImage& OpenFont::RenderWhole(char32_t cp, int cellWidth, int cellHeight,
                                        bool alignInk) {
    if (cellWidth <= 0)
        return Render(cp, false);
    const TPlacement place{0, 0, alignInk};
    Render(cp, false, cellWidth, cellHeight);
    if (image_.Facts.Source != TGlyphSource::Font)
        return image_;
    PlaceInCell(image_, place);
    const unsigned gi = face_->GlyphIndex(cp);
    const GlyphFacts facts = image_.Facts;
    auto render = [&](const faces::Face& face) {
        image_.Clear();
        image_.Facts = facts;
        image_.Facts.NotRendered = !face.Render(gi, image_);
        image_.LineAscent = face.Ascent();
        image_.LineHeight = face.Ascent() + face.Descent();
        PlaceInCell(image_, place);
    };
    MakeWhole(image_, cellWidth, cellHeight, *face_, facts_.File, facts_.FaceIndex, render);
    return image_;
}

const faces::GlyphImage& OpenFont::Render(char32_t cp, bool systemFallback, int cellWidth,
                                   int cellHeight) {
    // An outline a face maps but draws with no ink, for a character that
    // has ink, is taken as missing there. Not a glyph whose hinting lost its
    // strokes (that is counted as such), nor a bitmap strike's: a bitmap
    // font's blank cell is its design, and a set exported from banks comes
    // back as it was.
    const bool inky = HasInkByNature(cp);
    auto empty = [&] {
        const GlyphFacts& f = image_.Facts;
        return inky && !f.NotRendered && !f.Bitmap && !f.LostStroke && NoInk(image_);
    };
    // The last range that holds cp draws it, when its face has it.
    for (std::size_t k = ranges_.size(); k-- > 0;) {
        const TFontRange& r = request_.Ranges[k];
        if (cp < r.First || cp > r.Last)
            continue;
        OpenFont& range = *ranges_[k];
        if (!range.face_->GlyphIndex(cp))
            break;
        image_ = range.RenderWhole(cp, cellWidth, cellHeight, r.Place.AlignInk);
        if (image_.Facts.Source != TGlyphSource::Font || empty())
            break;
        image_.Facts.Range = std::int16_t(k);
        if (cellWidth > 0)
            PlaceInCell(image_, TPlacement{r.Place.Dx, r.Place.Dy, false});
        return image_;
    }
    image_.Clear();
    image_.LineAscent = facts_.Ascent;
    image_.LineHeight = LineHeight();
    bool emptyInFont = false;
    if (unsigned gi = face_->GlyphIndex(cp)) {
        image_.Facts.NotRendered = !face_->Render(gi, image_);
        image_.Facts.Source = TGlyphSource::Font;
        image_.Facts.Glyph = gi;
        if (!empty())
            return PlaceOwn(cp, gi, cellWidth, cellHeight);
        emptyInFont = true;
        image_.Clear();
        image_.LineAscent = facts_.Ascent;
        image_.LineHeight = LineHeight();
    }
    auto done = [&]() -> const faces::GlyphImage& {
        image_.Facts.EmptyInFont = emptyInFont;
        return image_;
    };
    // Faces the user named give whatever they have, controls and unassigned
    // code points too: a bank exported as a font and named as a fallback
    // must come back whole.
    for (std::size_t k = 0; k < own_.size(); ++k)
        if (unsigned gi = own_[k]->GlyphIndex(cp)) {
            RenderFallback(*own_[k], gi, static_cast<int>(k), ownFiles_[k].first,
                           ownFiles_[k].second, cellWidth, cellHeight);
            return done();
        }
    if (!systemFallback || !IsAssignedCharacter(cp))
        return done();
    // fontconfig's faces in order; one that draws cp with no ink is passed by.
    std::size_t n = 0;
    for (int k = SystemFallbackFor(cp, n); k >= 0; k = SystemFallbackFor(cp, ++n)) {
        const auto& entry = system_->entries[std::size_t(k)];
        const faces::Face& fb = *entry.face;
        RenderFallback(fb, fb.GlyphIndex(cp), static_cast<int>(own_.size()) + k,
                       entry.coverage.File, entry.coverage.Index, cellWidth, cellHeight);
        if (!empty())
            return done();
    }
    image_.Clear();
    image_.LineAscent = facts_.Ascent;
    image_.LineHeight = LineHeight();
    return done();
}

const faces::GlyphImage& OpenFont::PlaceOwn(char32_t cp, unsigned gi, int cellWidth, int cellHeight) {
    if (cellHeight <= 0 || request_.Layout != TLayout::Em || image_.Facts.NotRendered) {
        if (cellWidth > 0 && request_.Place != TPlacement{})
            PlaceInCell(image_, request_.Place);
        return image_;
    }
    // Running text under the em layout: placed with its class.
    const faces::Face* drawn = face_.get();
    bool classLine = false; // on its class's baseline rather than the em box's
    if (const int k = TextClassOf(cp, image_); k >= 0) {
        const TextPlacement& p = PlaceTextClass(k, cellWidth, cellHeight);
        if (p.Facts.Placed && p.Drawn) {
            classLine = true;
            const auto alone = p.Alone.find(gi);
            drawn = alone == p.Alone.end() ? p.Drawn : alone->second.first;
            if (drawn != face_.get()) {
                const GlyphFacts keep = image_.Facts;
                image_.Clear();
                image_.Facts = keep;
                image_.Facts.NotRendered = !drawn->Render(gi, image_);
            }
            if (const auto closer = p.Closer.find(gi); closer != p.Closer.end())
                AccentCloser(image_, closer->second);
            image_.LineHeight = cellHeight;
            image_.LineAscent = alone == p.Alone.end() ? p.Facts.Baseline : alone->second.second;
            if (alone != p.Alone.end()) {
                image_.Facts.Moved = alone->second.second != p.Facts.Baseline;
                image_.Facts.Smaller = drawn->Em() < p.Drawn->Em();
            }
        }
    }
    // Every glyph of the em layout is whole where it can be.
    const GlyphFacts facts = image_.Facts;
    const int lineHeight = image_.LineHeight, lineAscent = image_.LineAscent;
    MakeWhole(image_, cellWidth, cellHeight, *drawn, facts_.File, facts_.FaceIndex,
              [&](const faces::Face& face) {
                  image_.Clear();
                  image_.Facts = facts;
                  image_.Facts.NotRendered = !face.Render(gi, image_);
                  // A class keeps its baseline; the em box is the face's own.
                  image_.LineAscent = classLine ? lineAscent : face.Ascent();
                  image_.LineHeight = classLine ? lineHeight : face.Ascent() + face.Descent();
              });
    if (cellWidth > 0 && request_.Place != TPlacement{})
        PlaceInCell(image_, request_.Place);
    return image_;
}

std::string OpenFont::FallbackFaceName(int k) {
    if (k >= 0 && std::size_t(k) < ownNames_.size())
        return ownNames_[std::size_t(k)];
    if (k < 0)
        return "?";
    if (!system_)
        system_ = std::make_unique<FallbackList>(request_, facts_);
    const std::size_t s = std::size_t(k) - ownNames_.size();
    if (s >= system_->entries.size())
        return "?";
    const auto& e = system_->entries[s];
    return FaceLabel(e.coverage.Family, e.coverage.File);
}

std::string OpenFont::RangeFaceName(int k) const {
    const TFontFacts& f = RangeFont(k).Facts();
    return FaceLabel(f.Family, f.File);
}

} // namespace glyph
