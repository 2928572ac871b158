// Opening a face from a font file's bytes, choosing its size, reading its
// line metrics, and rendering glyphs in mono as ink.
#include "Face.h"

#include FT_BDF_H
#include FT_BITMAP_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Glyph images larger than this on either side are cut: no cell or preview
// can show more, and absurd boxes in a hostile font must not cost memory.
constexpr int kMaxImageSide = 512;

// A hinted glyph with at least this share of its outline's area in ink is
// taken to have kept its strokes without rendering it unhinted.
constexpr double kInkKeptWithoutLook = 1.1;

// FreeType's own texts for its errors, from its error list (the library's
// FT_Error_String is empty unless FreeType was built with them).
struct FtErrorName {
    int code;
    const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FtErrorName kFtErrors[] =
#include FT_ERRORS_H

std::string FtErrorText(FT_Error e) {
    for (const FtErrorName& n : kFtErrors)
        if (n.text && n.code == FT_ERROR_BASE(e))
            return n.text;
    return "FreeType error " + std::to_string(e);
}

} // namespace

Library::Library() {
    if (FT_Init_FreeType(&lib) != 0)
        lib = nullptr;
}
Library::~Library() {
    if (lib)
        FT_Done_FreeType(lib);
}

Face::~Face() {
    if (face_)
        FT_Done_Face(face_);
}

namespace {

std::string FaceCountText(FT_Library lib, const FontData& data) {
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(lib, data->data(), FT_Long(data->size()), -1, &probe) != 0)
        return "";
    const long n = probe->num_faces;
    FT_Done_Face(probe);
    return std::to_string(n) + (n == 1 ? " face" : " faces");
}

std::string EncodingTag(FT_Encoding e) {
    std::string tag;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((unsigned(e) >> shift) & 0xFF);
        if (c > ' ' && c < 127)
            tag += c;
    }
    return tag.empty() ? "none" : tag;
}

} // namespace

Face::Face(std::shared_ptr<Library> lib, const std::string& file, int index, const TFont& request)
    : lib_(std::move(lib)), data_(FontBytes(file)) {
    // A face past the file's last is told apart before FreeType reads the
    // number's upper bits as a variation instance.
    FT_Error e = data_->empty() ? FT_Err_Unknown_File_Format : 0;
    if (!e && index > 0) {
        FT_Face probe = nullptr;
        e = FT_New_Memory_Face(lib_->lib, data_->data(), FT_Long(data_->size()), -1, &probe);
        if (!e) {
            const long count = probe->num_faces;
            FT_Done_Face(probe);
            if (index >= count)
                e = FT_Err_Invalid_Argument;
        }
    }
    if (!e)
        e = FT_New_Memory_Face(lib_->lib, data_->data(), FT_Long(data_->size()), index, &face_);
    if (e) {
        face_ = nullptr;
        // Too short or of no format FreeType knows: not a font at all.
        if (e == FT_Err_Unknown_File_Format || e == FT_Err_Invalid_File_Format ||
            e == FT_Err_Invalid_Stream_Operation || e == FT_Err_Invalid_Stream_Read)
            throw EFontError(EFontError::TKind::NotAFont, file, {}, file + ": not a font file");
        if (e == FT_Err_Invalid_Argument && index > 0) {
            const std::string count = FaceCountText(lib_->lib, data_);
            throw EFontError(EFontError::TKind::NoSuchFace, file, count,
                             file + ": has " + (count.empty() ? "fewer faces" : count) +
                                 "; there is no face " + std::to_string(index) +
                                 " (faces are numbered from 0)");
        }
        throw EFontError(EFontError::TKind::CannotOpen, file, FtErrorText(e),
                         file + ": cannot open font (" + FtErrorText(e) + ")");
    }
    layout_ = request.Layout;
    try {
        ChooseCharmap(file);
        if (layout_ == TLayout::Em)
            FindEmBox();
        ChooseSize(request);
    } catch (...) {
        FT_Done_Face(face_); // the destructor does not run for a constructor that throws
        throw;
    }
    hinting_ = request.Hinting;
    keepHinting_ = request.KeepHinting;
    const char* format = FT_Get_Font_Format(face_);
    truetype_ = format && std::strcmp(format, "TrueType") == 0;
    boldSynth_ =
        request.Style.Contains(TFontStyle::fsBold) && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    italicSynth_ = request.Style.Contains(TFontStyle::fsItalic) &&
                   !(face_->style_flags & FT_STYLE_FLAG_ITALIC) && FT_IS_SCALABLE(face_);
    if (layout_ == TLayout::Em && FT_IS_SCALABLE(face_))
        FollowHintedIdeographs();
    if (layout_ == TLayout::Em && !FT_IS_SCALABLE(face_))
        MeasureStrikeBoxes();
    Metrics();
}

void Face::MeasureStrikeBoxes() {
    // Only a strike whose line is taller than its em: elsewhere the line,
    // shared out over the em, is where its glyphs are drawn.
    const FT_Size_Metrics& m = face_->size->metrics;
    if (((m.ascender + 32) >> 6) + ((-m.descender + 32) >> 6) <= em_)
        return;
    int top = 0, bottom = 0;
    for (FT_Long gi = 0; gi < face_->num_glyphs; ++gi) {
        if (FT_Load_Glyph(face_, FT_UInt(gi), FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_GlyphSlot g = face_->glyph;
        if (g->bitmap.rows == 0 || g->bitmap.width == 0)
            continue;
        top = std::max(top, g->bitmap_top);
        bottom = std::max(bottom, int(g->bitmap.rows) - g->bitmap_top);
    }
    strikeTop_ = top;
    strikeBottom_ = bottom;
}

void Face::FollowHintedIdeographs() {
    // Kana and kanji that fill the em box in most designs.
    static constexpr char32_t kSample[] = {0x3042, 0x30A2, 0x56D7, 0x56FD,
                                           0x8A9E, 0x9F8D, 0x6C38, 0x300C};
    int top = INT_MIN, bottom = INT_MAX;
    GlyphImage img;
    for (char32_t cp : kSample) {
        const unsigned gi = GlyphIndex(cp);
        if (!gi || !Render(gi, img) || img.Rows == 0)
            continue;
        top = std::max(top, img.Top);
        bottom = std::min(bottom, img.Top - img.Rows);
    }
    if (top == INT_MIN || top - bottom > em_)
        return;
    // The box moves by whole pixels, as little as takes the sample inside it.
    int ascent = 0, descent = 0;
    LineAt(em_, ascent, descent);
    if (top > ascent)
        emNudge_ = top - ascent;
    else if (-bottom > descent)
        emNudge_ = -(-bottom - descent);
}

void Face::LineUnits(long& ascent, long& descent) const {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && long(os2->usWinAscent) + os2->usWinDescent > 0)
        ascent = os2->usWinAscent, descent = os2->usWinDescent;
    else
        ascent = face_->ascender, descent = -face_->descender;
}

void Face::ChooseSize(const TFont& request) {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    const int height = request.Height;
    if (scalable) {
        int em = request.EmPixels();
        if (height > 0 && layout_ == TLayout::Line) {
            // A positive height is the line height; the em follows from the
            // face's own line.
            long ascent = 0, descent = 0;
            LineUnits(ascent, descent);
            long line = ascent + descent;
            if (line <= 0)
                line = face_->units_per_EM;
            em = std::max(1, MulDiv(height, int(face_->units_per_EM), int(line)));
        }
        em = std::clamp(em, 1, 1000);
        FT_Error e = FT_Set_Pixel_Sizes(face_, 0, em);
        if (e)
            throw EFontError(std::string("cannot size font (") + FtErrorText(e) + ")");
        em_ = em;
        return;
    }
    if (face_->num_fixed_sizes <= 0 || !face_->available_sizes)
        throw EFontError("font has neither outlines nor bitmap sizes");
    // A bitmap-only face: the strike nearest the requested em.
    const int want = request.EmPixels();
    int best = 0;
    long bestDiff = -1;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        long ppem = s.y_ppem > 0 ? (s.y_ppem + 32) >> 6 : s.height;
        long diff = std::labs(ppem - want);
        if (bestDiff < 0 || diff < bestDiff)
            bestDiff = diff, best = i;
    }
    strikeIndex_ = best;
    FT_Error e = FT_Select_Size(face_, best);
    if (e)
        throw EFontError(std::string("cannot select bitmap size (") + FtErrorText(e) + ")");
    const FT_Bitmap_Size& s = face_->available_sizes[best];
    em_ = s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
    if (em_ <= 0)
        em_ = std::max<int>(1, s.height);
}

void Face::LineAt(int em, int& ascent, int& descent) const {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    if (layout_ == TLayout::Em) {
        long top = emTop_, bottom = emBottom_;
        if (!scalable) {
            // A bitmap strike: its pixel size is the em, its ascent and
            // descent share it out.
            const FT_Size_Metrics& m = face_->size->metrics;
            top = (m.ascender + 32) >> 6;
            bottom = (-m.descender + 32) >> 6;
        }
        if (top + bottom <= 0 || top < 0 || bottom < 0)
            top = 7, bottom = 1;
        ascent = int((2 * top * em + (top + bottom)) / (2 * (top + bottom)));
        // A strike whose line is taller than the em, but whose glyphs' own
        // boxes fit it: the baseline moves as little as puts them all inside.
        if (!scalable && em == em_ && strikeTop_ + strikeBottom_ > 0 &&
            strikeTop_ + strikeBottom_ <= em)
            ascent = std::clamp(ascent, strikeTop_, em - strikeBottom_);
        if (em == em_)
            ascent += emNudge_;
        descent = em - ascent;
        return;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const int upem = int(face_->units_per_EM);
    if (scalable && os2 && os2->version != 0xFFFF &&
        long(os2->usWinAscent) + os2->usWinDescent > 0) {
        ascent = MulDiv(os2->usWinAscent, em, upem);
        descent = MulDiv(os2->usWinDescent, em, upem);
    } else {
        // From the size the face is set to.
        const FT_Size_Metrics& m = face_->size->metrics;
        ascent = int((m.ascender + 32) >> 6);
        descent = int((-m.descender + 32) >> 6);
        if (ascent + descent <= 0) {
            ascent = em - em / 8;
            descent = em / 8;
        }
    }
    // Keep absurd tables from producing absurd boxes.
    ascent = std::clamp(ascent, -4 * em, 4 * em);
    descent = std::clamp(descent, -4 * em, 4 * em);
}

namespace {

// Big-endian reads inside a table, 0 past its end.
struct TableReader {
    const std::vector<FT_Byte>& t;
    unsigned U16(std::size_t at) const {
        return at + 2 <= t.size() ? unsigned(t[at]) << 8 | t[at + 1] : 0;
    }
    int S16(std::size_t at) const { return std::int16_t(U16(at)); }
    std::string Tag(std::size_t at) const {
        return at + 4 <= t.size() ? std::string(reinterpret_cast<const char*>(&t[at]), 4) : "";
    }
};

// The BASE table's ideographic em box of the horizontal axis: its bottom
// ('ideo') and top ('idtp', else the bottom plus the em) in font units, for
// the script of Han ideographs (else kana, else the default, else the first).
bool IdeographicEmBox(FT_Face face, long& top, long& bottom) {
    FT_ULong length = 0;
    const FT_ULong tag = FT_MAKE_TAG('B', 'A', 'S', 'E');
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length < 8 ||
        length > (1u << 24))
        return false;
    std::vector<FT_Byte> bytes(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0)
        return false;
    const TableReader r{bytes};
    const std::size_t axis = r.U16(4);
    if (axis == 0)
        return false;
    const std::size_t tagList = axis + r.U16(axis), scriptList = axis + r.U16(axis + 2);
    if (tagList == axis || scriptList == axis)
        return false;
    const unsigned tags = r.U16(tagList);
    int ideo = -1, idtp = -1;
    for (unsigned i = 0; i < tags; ++i) {
        const std::string t = r.Tag(tagList + 2 + 4 * i);
        if (t == "ideo")
            ideo = int(i);
        if (t == "idtp")
            idtp = int(i);
    }
    if (ideo < 0)
        return false;
    const unsigned scripts = r.U16(scriptList);
    std::size_t script = 0;
    for (const char* want : {"hani", "kana", "DFLT"}) {
        for (unsigned i = 0; i < scripts && !script; ++i)
            if (r.Tag(scriptList + 2 + 6 * i) == want)
                script = scriptList + r.U16(scriptList + 2 + 6 * i + 4);
        if (script)
            break;
    }
    if (!script && scripts > 0)
        script = scriptList + r.U16(scriptList + 2 + 4);
    if (!script || r.U16(script) == 0)
        return false;
    const std::size_t values = script + r.U16(script);
    if (r.U16(values + 2) != tags)
        return false;
    auto coord = [&](int index) {
        return r.S16(values + r.U16(values + 4 + 2 * std::size_t(index)) + 2);
    };
    bottom = -long(coord(ideo));
    top = idtp >= 0 ? long(coord(idtp)) : long(face->units_per_EM) - bottom;
    return top + bottom > 0;
}

} // namespace

void Face::FindEmBox() {
    if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0)
        return;
    if (IdeographicEmBox(face_, emTop_, emBottom_))
        return;
    const long upem = face_->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender == upem &&
        os2->sTypoAscender >= 0 && os2->sTypoDescender <= 0) {
        emTop_ = os2->sTypoAscender;
        emBottom_ = -os2->sTypoDescender;
        return;
    }
    // The line's ascent and descent, shared out over the em.
    long ascent = 0, descent = 0;
    LineUnits(ascent, descent);
    if (ascent + descent <= 0 || ascent < 0 || descent < 0)
        ascent = 7, descent = 1;
    emTop_ = (2 * ascent * upem + (ascent + descent)) / (2 * (ascent + descent));
    emBottom_ = upem - emTop_;
}

int Face::FittingEm(int maxEm, int maxLine) {
    int a = 0, d = 0;
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM > 0) {
        int found = 1;
        for (int e = std::min(maxEm, 1000); e >= 1; --e) {
            FT_Set_Pixel_Sizes(face_, 0, e);
            LineAt(e, a, d);
            if (a + d <= maxLine) {
                found = e;
                break;
            }
        }
        FT_Set_Pixel_Sizes(face_, 0, em_);
        return found;
    }
    // A bitmap-only face: the largest strike that fits, else the smallest.
    int best = -1, bestEm = 0, smallest = -1, smallestLine = 0;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        if (FT_Select_Size(face_, i) != 0)
            continue;
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        const int e = s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
        LineAt(e, a, d);
        if (e <= maxEm && a + d <= maxLine && e > bestEm)
            best = i, bestEm = e;
        if (smallest < 0 || a + d < smallestLine)
            smallest = i, smallestLine = a + d;
    }
    FT_Select_Size(face_, strikeIndex_);
    if (best >= 0)
        return bestEm;
    if (smallest < 0)
        return em_;
    const FT_Bitmap_Size& s = face_->available_sizes[smallest];
    return s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height;
}

std::vector<int> Face::StrikeSizes() const {
    std::vector<int> sizes;
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM > 0)
        return sizes;
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face_->available_sizes[i];
        sizes.push_back(s.y_ppem > 0 ? int((s.y_ppem + 32) >> 6) : s.height);
    }
    return sizes;
}

void Face::Metrics() {
    const bool scalable = FT_IS_SCALABLE(face_) && face_->units_per_EM > 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const int upem = int(face_->units_per_EM);
    LineAt(em_, ascent_, descent_);

    const int line = ascent_ + descent_;
    if (scalable) {
        underline_.Offset = MulDiv(-face_->underline_position, em_, upem);
        underline_.Thickness = std::max(1, MulDiv(face_->underline_thickness, em_, upem));
        if (face_->underline_thickness <= 0)
            underline_ = {std::max(1, descent_ / 2), 1};
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            strike_.Thickness = std::max(1, MulDiv(os2->yStrikeoutSize, em_, upem));
            strike_.Offset = -MulDiv(os2->yStrikeoutPosition, em_, upem);
        } else {
            strike_ = {-std::max(1, ascent_ / 3), underline_.Thickness};
        }
    } else {
        underline_ = {std::min(1, std::max(0, descent_ - 1)), 1};
        strike_ = {-std::max(1, ascent_ / 3), 1};
    }
    // Decorations stay on the font's own line box.
    underline_.Thickness = std::clamp(underline_.Thickness, 1, std::max(1, line));
    strike_.Thickness = std::clamp(strike_.Thickness, 1, std::max(1, line));
    underline_.Offset = std::clamp(underline_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
    strike_.Offset = std::clamp(strike_.Offset, -ascent_, std::max(-ascent_, descent_ - 1));
}

void Face::ChooseCharmap(const std::string& file) {
    // Prefer the Unicode map; a symbol font maps its glyphs at U+F000 and up.
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0)
        return;
    if (FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0) {
        symbolMap_ = true;
        return;
    }
    // A bitmap font in a legacy set names it in its charset properties or
    // its XLFD name.
    std::string registry, encoding, charset;
    if (BitmapCharsetId(face_, registry, encoding)) {
        charset = registry + "-" + encoding;
        legacy_ = CharsetForRegistry(registry, encoding);
        if (legacy_ && !legacy_->Error.empty())
            throw EFontError(EFontError::TKind::Encoding, file, charset,
                             file + ": its encoding \"" + charset +
                                 "\" cannot be read: " + legacy_->Error);
        if (legacy_ && face_->num_charmaps > 0) {
            FT_Set_Charmap(face_, face_->charmaps[0]);
            encodingText_ = legacy_->Name + " (" + charset + ")";
            is1978_ = Is1978Registry(registry);
            MapLegacyCodes();
            return;
        }
    } else if (face_->num_charmaps > 0) {
        charset = EncodingTag(face_->charmaps[0]->encoding);
    }
    if (face_->num_charmaps == 0)
        throw EFontError(EFontError::TKind::NoCharacterMap, file, {},
                         file + ": has no character map, so no character can be found in it");
    throw EFontError(EFontError::TKind::Encoding, file, charset,
                     file + ": its encoding \"" + charset +
                         "\" cannot be read (Unicode fonts can, and bitmap fonts in JIS X 0208, "
                         "0201, 0213 and 0212, GB 2312, GBK, GB 18030, Big5, KS X 1001, CNS "
                         "11643, ISO 8859, KOI8 and CP1250 to CP1258)");
}

void Face::MapLegacyCodes() {
    std::vector<std::uint16_t> codes;
    FT_UInt gi = 0;
    for (FT_ULong code = FT_Get_First_Char(face_, &gi); gi != 0;
         code = FT_Get_Next_Char(face_, code, &gi))
        if (code <= 0xFFFF)
            codes.push_back(static_cast<std::uint16_t>(code));
        else
            unmapped_.push_back(unsigned(code));
    // A JIS X 0208 font's codes the set leaves empty: the row-13 specials and
    // more, as JIS X 0213 plane 1 has them, unless the font is evidently in
    // CP932: glyphs in the NEC-selected IBM rows 89 to 92 and none in rows
    // 85 to 88, which JIS X 0213 fills and CP932 leaves empty. CP932 then
    // reads what is left: NEC's copies of row-2 symbols in row 13, which JIS
    // X 0213 leaves empty.
    const LegacyCharset* more = nullptr;
    const LegacyCharset* last = nullptr;
    if (legacy_ == &JisX0208()) {
        bool ibm = false, rows85to88 = false;
        for (std::uint16_t c : codes) {
            ibm = ibm || (c >> 8 >= 0x79 && c >> 8 <= 0x7C && !Decode(JisX0208(), c));
            rows85to88 = rows85to88 || (c >> 8 >= 0x75 && c >> 8 <= 0x78);
        }
        more = ibm && !rows85to88 ? &Cp932ByJisCode() : &JisX0213Plane1();
        last = more == &Cp932ByJisCode() ? nullptr : &Cp932ByJisCode();
        if (!more->Error.empty())
            more = nullptr;
        if (last && !last->Error.empty())
            last = nullptr;
    }
    codeOf_.assign(0x10000, 0);
    int supplied = 0, suppliedLast = 0;
    for (std::uint16_t code : codes) {
        char32_t cp = Decode(*legacy_, code);
        if (!cp && more && (cp = Decode(*more, code)) != 0)
            ++supplied;
        if (!cp && last && (cp = Decode(*last, code)) != 0)
            ++suppliedLast;
        if (!cp) {
            unmapped_.push_back(code);
            for (const LegacyCharset* set : {legacy_, more, last})
                if (set)
                    if (const auto seq = set->Sequences.find(code); seq != set->Sequences.end()) {
                        sequences_[code] = seq->second;
                        break;
                    }
        } else if (cp < 0x10000 && codeOf_[cp] == 0) {
            codeOf_[cp] = code;
        } else if (cp < 0x10000) {
            // A character at two of the font's codes: the set's own code for
            // it, where the set names one.
            if (const auto c = legacy_->Canonical.find(cp);
                c != legacy_->Canonical.end() && c->second == code)
                codeOf_[cp] = code;
        }
    }
    std::sort(unmapped_.begin(), unmapped_.end());
    if (supplied)
        encodingNote_ = std::to_string(supplied) + (supplied == 1 ? " code " : " codes ") +
                        legacy_->Name + " leaves empty read through " + more->Name;
    if (suppliedLast)
        encodingNote_ += (encodingNote_.empty() ? std::string() : ", ") +
                         std::to_string(suppliedLast) + " more through " + last->Name;
}

namespace {

// Letters folded to lower case, blanks left out: how family names compare.
std::string FoldedName(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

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
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
                char32_t u = char32_t(n.string[k]) << 8 | n.string[k + 1];
                if (u >= 0xD800 && u <= 0xDBFF && k + 3 < n.string_len) {
                    const char32_t lo = char32_t(n.string[k + 2]) << 8 | n.string[k + 3];
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    k += 2;
                }
                text += EncodeUtf8(u);
            }
        } else {
            text.assign(reinterpret_cast<const char*>(n.string), n.string_len);
        }
        if (FoldedName(text) == want)
            return true;
    }
    return false;
}

int Face::LegacyCodesMapped() const {
    if (!legacy_)
        return 0;
    int n = 0;
    for (std::uint16_t code : legacy_->All)
        n += FT_Get_Char_Index(face_, code) != 0;
    return n;
}

unsigned Face::GlyphIndex(char32_t cp) const {
    if (!face_->charmap)
        return 0;
    if (legacy_) {
        const std::uint16_t code = cp < 0x10000 ? codeOf_[cp] : 0;
        return code ? FT_Get_Char_Index(face_, code) : 0;
    }
    if (symbolMap_) {
        if (unsigned gi = FT_Get_Char_Index(face_, cp))
            return gi;
        return cp <= 0xFF ? FT_Get_Char_Index(face_, 0xF000 | cp) : 0;
    }
    return FT_Get_Char_Index(face_, cp);
}

// ---------------------------------------------------------------- Glyph rendering

namespace {

// A byte of a 1-bit row (leftmost pixel in the top bit) as eight ink bytes.
constexpr auto kEightPixels = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned x = 0; x < 8; ++x)
            t[bits][x] = (bits >> (7 - x)) & 1;
    return t;
}();

// Copies a FreeType bitmap of any pixel mode into ink, one byte a pixel.
bool BitmapToInk(FT_Library lib, const FT_Bitmap& src, GlyphImage& img) {
    const int w = std::min<int>(src.width, kMaxImageSide);
    const int rows = std::min<int>(src.rows, kMaxImageSide);
    img.Width = w;
    img.Rows = rows;
    img.Ink.assign(static_cast<std::size_t>(w) * rows, 0);
    if (w == 0 || rows == 0 || !src.buffer)
        return true;

    const unsigned apitch = static_cast<unsigned>(std::abs(src.pitch));
    auto row = [&](const FT_Bitmap& b, int y) -> const unsigned char* {
        const unsigned ap = static_cast<unsigned>(std::abs(b.pitch));
        return b.pitch >= 0 ? b.buffer + std::size_t(y) * ap
                            : b.buffer + std::size_t(b.rows - 1 - y) * ap;
    };
    if (src.pixel_mode == FT_PIXEL_MODE_MONO) {
        if (apitch < (src.width + 7) / 8)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            std::uint8_t* out = &img.Ink[std::size_t(y) * w];
            for (int x0 = 0; x0 < w; x0 += 8) {
                const unsigned bits = r[x0 >> 3];
                if (!bits)
                    continue; // eight pixels of paper, already zero
                std::memcpy(out + x0, kEightPixels[bits].data(), std::min(8, w - x0));
            }
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_GRAY && src.num_grays >= 2) {
        if (apitch < src.width)
            return false;
        const unsigned half = (src.num_grays - 1 + 1) / 2;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            for (int x = 0; x < w; ++x)
                img.Ink[std::size_t(y) * w + x] = r[x] >= half;
        }
        return true;
    }
    if (src.pixel_mode == FT_PIXEL_MODE_BGRA) {
        if (apitch < src.width * 4)
            return false;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* r = row(src, y);
            for (int x = 0; x < w; ++x)
                img.Ink[std::size_t(y) * w + x] = r[4 * x + 3] >= 128;
        }
        return true;
    }
    // Everything else (2- and 4-bit grey, LCD) through FreeType's converter.
    FT_Bitmap conv;
    FT_Bitmap_Init(&conv);
    if (FT_Bitmap_Convert(lib, &src, &conv, 1) != 0 || conv.pixel_mode != FT_PIXEL_MODE_GRAY) {
        FT_Bitmap_Done(lib, &conv);
        return false;
    }
    const int cw = std::min<int>(conv.width, w);
    const unsigned grays = conv.num_grays ? conv.num_grays : 256;
    for (int y = 0; y < std::min<int>(conv.rows, rows); ++y) {
        const unsigned char* r = row(conv, y);
        for (int x = 0; x < cw; ++x)
            img.Ink[std::size_t(y) * w + x] = 2u * r[x] >= grays - 1 && r[x];
    }
    FT_Bitmap_Done(lib, &conv);
    return true;
}

} // namespace

bool Face::LoadAndRender(unsigned gi, FT_Int32 flags, GlyphImage& img) const {
    img.Left = img.Top = img.Width = img.Rows = img.Advance = 0;
    img.Ink.clear();
    if (FT_Load_Glyph(face_, gi, flags) != 0) {
        // An outline that cannot be hinted may still load unhinted.
        if (FT_Load_Glyph(face_, gi, flags | FT_LOAD_NO_HINTING) != 0)
            return false;
    }
    FT_GlyphSlot slot = face_->glyph;
    const long adv = slot->advance.x;
    img.Facts.Bitmap = slot->format == FT_GLYPH_FORMAT_BITMAP;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (italicSynth_)
            FT_GlyphSlot_Oblique(slot);
        // Kept for the stroke check of a glyph the font's own instructions
        // fitted: where hinting put the points, and whether the rasteriser
        // is to keep thin strokes (dropout control).
        if (truetype_ && !(flags & (FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_HINTING))) {
            hintedPoints_.assign(slot->outline.points,
                                 slot->outline.points + slot->outline.n_points);
            hintedOutlineFlags_ = slot->outline.flags;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return false;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return false;
    if (adv > 0 && adv < (1L << 24))
        img.Advance = int((adv + 32) >> 6);
    img.Left = std::clamp(slot->bitmap_left, -kMaxImageSide, kMaxImageSide);
    img.Top = std::clamp(slot->bitmap_top, -kMaxImageSide, kMaxImageSide);
    if (!BitmapToInk(slot->library, slot->bitmap, img)) {
        img.Width = img.Rows = 0;
        img.Ink.clear();
    }
    img.Advance = std::min(img.Advance, kMaxImageSide);
    return true;
}

bool Face::Render(unsigned gi, GlyphImage& img) const {
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (hinting_ == THinting::Auto)
        flags |= FT_LOAD_FORCE_AUTOHINT;
    else if (hinting_ == THinting::None)
        flags |= FT_LOAD_NO_HINTING;
    if (italicSynth_)
        flags |= FT_LOAD_NO_BITMAP;
    img.Facts.Repaired = false;
    img.Facts.DrawnWith = hinting_;
    if (!LoadAndRender(gi, flags, img))
        return false;
    // The check runs where the TrueType engine fits the glyph (with the font's
    // instructions or none); FreeType's auto-hinter and its CFF hinter align
    // stems to the grid and do not drop them.
    const bool hinted = !img.Facts.Bitmap && truetype_ && hinting_ == THinting::Native;
    img.Facts.LostStroke = hinted && LostStroke(gi, flags, img, true);
    if (img.Facts.LostStroke && !keepHinting_) {
        // Mended: the auto-hinter, if it keeps the strokes, else no hinting,
        // which keeps the outline's strokes by its nature.
        GlyphImage& other = mended_;
        const FT_Int32 autoFlags = flags | FT_LOAD_FORCE_AUTOHINT;
        const bool autoDrawn = LoadAndRender(gi, autoFlags, other);
        if (autoDrawn && !LostStroke(gi, autoFlags, other, false)) {
            other.Facts.DrawnWith = THinting::Auto;
        } else if (LoadAndRender(gi, flags | FT_LOAD_NO_HINTING, other)) {
            other.Facts.DrawnWith = THinting::None;
        } else {
            return true; // nothing better: the hinted image, counted as lost
        }
        img.Left = other.Left, img.Top = other.Top, img.Width = other.Width;
        img.Rows = other.Rows, img.Advance = other.Advance;
        img.Ink.swap(other.Ink);
        img.Facts.DrawnWith = other.Facts.DrawnWith;
        img.Facts.LostStroke = false;
        img.Facts.Repaired = true;
    }
    if (boldSynth_) {
        // One pixel bolder: each row ORed with itself shifted right by one.
        const int w = img.Width + 1;
        std::vector<std::uint8_t>& wide = scratch_;
        wide.assign(static_cast<std::size_t>(w) * img.Rows, 0);
        for (int y = 0; y < img.Rows; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t a = x < img.Width ? img.Ink[std::size_t(y) * img.Width + x] : 0;
                const std::uint8_t b = x > 0 ? img.Ink[std::size_t(y) * img.Width + x - 1] : 0;
                wide[std::size_t(y) * w + x] = a | b;
            }
        img.Ink.swap(wide);
        img.Width = w;
        img.Advance += 1;
    }
    return true;
}

namespace {

// The area an outline encloses, in pixels (curves taken by their midpoints).
struct AreaWalk {
    FT_Vector at{};
    double twice = 0; // twice the signed area, in 26.6 units squared
    void LineTo(double x, double y) {
        twice += double(at.x) * y - x * double(at.y);
        at.x = FT_Pos(x);
        at.y = FT_Pos(y);
    }
};

double OutlineArea(FT_Outline& outline) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
        static_cast<AreaWalk*>(u)->at = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<AreaWalk*>(u)->LineTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* w = static_cast<AreaWalk*>(u);
        const double mx = 0.25 * double(w->at.x) + 0.5 * double(c->x) + 0.25 * double(to->x);
        const double my = 0.25 * double(w->at.y) + 0.5 * double(c->y) + 0.25 * double(to->y);
        w->LineTo(mx, my);
        w->LineTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* w = static_cast<AreaWalk*>(u);
        const double mx = 0.125 * double(w->at.x) + 0.375 * double(c1->x) + 0.375 * double(c2->x) +
                          0.125 * double(to->x);
        const double my = 0.125 * double(w->at.y) + 0.375 * double(c1->y) + 0.375 * double(c2->y) +
                          0.125 * double(to->y);
        w->LineTo(mx, my);
        w->LineTo(double(to->x), double(to->y));
        return 0;
    };
    AreaWalk walk;
    if (FT_Outline_Decompose(&outline, &funcs, &walk) != 0)
        return 0;
    return std::abs(walk.twice) / 2 / (64.0 * 64.0);
}

} // namespace

bool Face::KeptByHinting(const FT_Outline& unhinted, const GlyphImage& hinted) const {
    // The hinted outline ignores dropouts: a stroke thinner than a pixel
    // can vanish wherever it lies, however little the points moved.
    if (hintedOutlineFlags_ & FT_OUTLINE_IGNORE_DROPOUTS)
        return false;
    const std::vector<FT_Vector>& moved = hintedPoints_;
    if (std::size_t(unhinted.n_points) != moved.size() || unhinted.n_points == 0)
        return false;
    // A pixel is ink when its centre is inside the outline. Moving the
    // points from where the unhinted outline has them to where hinting put
    // them, each piece of the outline stays inside the convex hull of its
    // control points at both places; a centre outside every such hull is
    // inside both outlines or neither, and so inked by both renderings or by
    // neither. Only centres inside a hull can be ink unhinted and paper
    // hinted.
    //
    // Every rule of the stroke check needs three such pixels in one row
    // without hinted ink in their columns within a row of them, or three in
    // one column without hinted ink in their rows within a column of them;
    // a glyph without them cannot have lost a stroke. (Unhinted ink that
    // only dropout control adds is not looked for: with dropout control on
    // in the hinted glyph, no loss was missed in 638,180 checks of DejaVu,
    // IPA and Noto faces at 10 to 16 px, upright, bold and italic.)
    // Pixels looked at, by their place in the box of all the points.
    long x0 = LONG_MAX, x1 = LONG_MIN, y0 = LONG_MAX, y1 = LONG_MIN;
    for (int i = 0; i < unhinted.n_points; ++i)
        for (const FT_Vector& p : {unhinted.points[i], moved[std::size_t(i)]}) {
            x0 = std::min(x0, long(p.x)), x1 = std::max(x1, long(p.x));
            y0 = std::min(y0, long(p.y)), y1 = std::max(y1, long(p.y));
        }
    // Points this far out (a hostile font's) are not worth the arithmetic.
    constexpr long kFar = long(kMaxImageSide) * 64 * 64;
    if (x0 < -kFar || y0 < -kFar || x1 > kFar || y1 > kFar)
        return false;
    // The centre of pixel (x, y) is at (64x + 32, 64y + 32), 26.6 units:
    // the first and last pixels whose centres are at or past v.
    auto first = [](long v) { return (v - 32 + 63 + 2 * kFar) / 64 - 2 * kFar / 64; };
    auto last = [](long v) { return (v - 32 + 2 * kFar) / 64 - 2 * kFar / 64; };
    const long px0 = first(x0), py0 = first(y0);
    const long cols = last(x1) - px0 + 1, rows = last(y1) - py0 + 1;
    if (cols <= 0 || rows <= 0)
        return true; // no centre inside any box
    if (cols > 4 * kMaxImageSide || rows > 4 * kMaxImageSide)
        return false;
    // The hinted ink over those pixels, with a border of one.
    const long pitch = cols + 2;
    std::vector<std::uint8_t>& hin = changedInk_;
    hin.assign(std::size_t(pitch * (rows + 2)), 0);
    for (int r = 0; r < hinted.Rows; ++r) {
        const long y = hinted.Top - 1 - r - py0 + 1;
        if (y < 0 || y >= rows + 2)
            continue;
        for (int c = 0; c < hinted.Width; ++c) {
            const long x = hinted.Left + c - px0 + 1;
            if (x >= 0 && x < pitch && hinted.Ink[std::size_t(r) * std::size_t(hinted.Width) + std::size_t(c)])
                hin[std::size_t(y * pitch + x)] = 1;
        }
    }
    // Per pixel: 0 not yet known; 1 counted; 2 inked hinted, or with hinted
    // ink in line both ways, and so of no rule's concern.
    std::vector<std::uint8_t>& seen = changedSeen_;
    seen.assign(std::size_t(cols * rows), 0);
    std::vector<int>& counts = changedCounts_; // per row, then per column
    counts.assign(std::size_t(rows + cols), 0);
    // Looks at the centres in the convex hull of the n points (n <= 6).
    auto look = [&](const FT_Vector* const* at, int n) {
        long bx0 = LONG_MAX, bx1 = LONG_MIN, by0 = LONG_MAX, by1 = LONG_MIN;
        for (int k = 0; k < n; ++k) {
            bx0 = std::min(bx0, long(at[k]->x)), bx1 = std::max(bx1, long(at[k]->x));
            by0 = std::min(by0, long(at[k]->y)), by1 = std::max(by1, long(at[k]->y));
        }
        const long fx = first(bx0) - px0, lx = last(bx1) - px0;
        const long fy = first(by0) - py0, ly = last(by1) - py0;
        if (fx > lx || fy > ly)
            return false; // no centre in the box: the usual edge, moved less than a pixel
        // The hull, counter-clockwise (Andrew's monotone chain), made when
        // a centre in the box needs it.
        FT_Vector hull[12];
        int h = 0;
        auto cross = [](const FT_Vector& o, const FT_Vector& a, long bx, long by) {
            return (long long)(a.x - o.x) * (by - o.y) - (long long)(a.y - o.y) * (bx - o.x);
        };
        auto makeHull = [&] {
            FT_Vector p[6];
            for (int k = 0; k < n; ++k)
                p[k] = *at[k];
            for (int k = 1; k < n; ++k) // by x, then y
                for (int j = k; j > 0 && (p[j].x < p[j - 1].x ||
                                          (p[j].x == p[j - 1].x && p[j].y < p[j - 1].y));
                     --j)
                    std::swap(p[j], p[j - 1]);
            for (int k = 0; k < n; ++k) {
                while (h >= 2 && cross(hull[h - 2], hull[h - 1], p[k].x, p[k].y) <= 0)
                    --h;
                hull[h++] = p[k];
            }
            for (int k = n - 2, lower = h + 1; k >= 0; --k) {
                while (h >= lower && cross(hull[h - 2], hull[h - 1], p[k].x, p[k].y) <= 0)
                    --h;
                hull[h++] = p[k];
            }
            h = std::max(1, h - 1); // the first point closes the chain
        };
        // A hull of one or two points (no area): centres on that segment.
        auto inside = [&](long cx, long cy) {
            if (h == 0)
                makeHull();
            if (h <= 2)
                return cross(hull[0], hull[h - 1], cx, cy) == 0;
            for (int k = 0; k < h; ++k)
                if (cross(hull[k], hull[(k + 1) % h], cx, cy) < 0)
                    return false;
            return true;
        };
        for (long y = fy; y <= ly; ++y)
            for (long x = fx; x <= lx; ++x) {
                std::uint8_t& s = seen[std::size_t(y * cols + x)];
                if (s)
                    continue;
                const std::uint8_t* c = &hin[std::size_t((y + 1) * pitch + x + 1)];
                const bool noneAcross = !c[-pitch] && !c[pitch]; // in its column
                const bool noneDown = !c[-1] && !c[1];           // in its row
                if (c[0] || (!noneAcross && !noneDown)) {
                    s = 2;
                    continue;
                }
                if (!inside(64 * (x + px0) + 32, 64 * (y + py0) + 32))
                    continue;
                s = 1;
                if (noneAcross && ++counts[std::size_t(y)] >= 3)
                    return true;
                if (noneDown && ++counts[std::size_t(rows + x)] >= 3)
                    return true;
            }
        return false;
    };
    int start = 0;
    for (int k = 0; k < unhinted.n_contours; ++k) {
        const int end = std::min<int>(unhinted.contours[k], unhinted.n_points - 1);
        const int n = end - start + 1;
        for (int i = 0; n > 0 && i < n; ++i) {
            const int prev = start + (i + n - 1) % n, at = start + i, next = start + (i + 1) % n;
            const bool on = FT_CURVE_TAG(unhinted.tags[at]) == FT_CURVE_TAG_ON;
            // A curve's control point: the curves through it lie in the box
            // of it and its neighbours. A line: the box of its two ends.
            if (!on) {
                const FT_Vector* box[] = {&unhinted.points[prev], &unhinted.points[at],
                                          &unhinted.points[next], &moved[std::size_t(prev)],
                                          &moved[std::size_t(at)], &moved[std::size_t(next)]};
                if (look(box, 6))
                    return false;
            } else if (FT_CURVE_TAG(unhinted.tags[next]) == FT_CURVE_TAG_ON) {
                const FT_Vector* box[] = {&unhinted.points[at], &unhinted.points[next],
                                          &moved[std::size_t(at)], &moved[std::size_t(next)]};
                if (look(box, 4))
                    return false;
            }
        }
        start = end + 1;
    }
    return true;
}

bool Face::LostStroke(unsigned gi, int flags, const GlyphImage& hinted, bool screen) const {
    if (FT_Load_Glyph(face_, gi, flags | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (italicSynth_)
        FT_GlyphSlot_Oblique(slot);
    // A glyph whose hinted ink is near its outline's area lost nothing worth
    // a closer look; nor one whose points moved too little to lose a stroke
    // (KeptByHinting); the others are rendered unhinted and compared.
    const long ink = std::count(hinted.Ink.begin(), hinted.Ink.end(), std::uint8_t(1));
    if (ink >= kInkKeptWithoutLook * OutlineArea(slot->outline))
        return false;
    if (screen && KeptByHinting(slot->outline, hinted))
        return false;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    GlyphImage& plain = unhinted_;
    plain.Left = std::clamp(slot->bitmap_left, -kMaxImageSide, kMaxImageSide);
    plain.Top = std::clamp(slot->bitmap_top, -kMaxImageSide, kMaxImageSide);
    if (!BitmapToInk(slot->library, slot->bitmap, plain))
        return false;
    return StrokeMissing(hinted, plain);
}

bool Face::StrokeMissing(const GlyphImage& hinted, const GlyphImage& plain) const {
    // The hinted ink over the unhinted image's box (the same pen position for
    // both), with a border of one pixel: hinted ink just outside the box is
    // still next to the unhinted ink at its edge.
    const int w = plain.Width, h = plain.Rows;
    const int pw = w + 2;
    std::vector<std::uint8_t>& at = hintedInBox_;
    at.assign(std::size_t(pw) * std::size_t(h + 2), 0);
    for (int r = 0; r < hinted.Rows; ++r) {
        const int y = r + plain.Top - hinted.Top + 1;
        if (y < 0 || y >= h + 2)
            continue;
        for (int c = 0; c < hinted.Width; ++c) {
            const int x = c + hinted.Left - plain.Left + 1;
            if (x >= 0 && x < pw && hinted.Ink[std::size_t(r) * hinted.Width + c])
                at[std::size_t(y) * pw + x] = 1;
        }
    }
    auto H = [&](int x, int y) { return at[std::size_t(y + 1) * pw + std::size_t(x + 1)]; };

    // A stroke is lost where kLostRun pixels in a line, across or down, are
    // ink unhinted and have no hinted ink at or next to them.
    constexpr int kLostRun = 3;
    // A stroke that crosses others (the bar through 卌's four stems) has
    // hinted ink next to it wherever it crosses: it is lost where a stroke of
    // kCrossingRun pixels, across or down, has kLostRun pixels with no hinted
    // ink in line with it (above or below a pixel across, beside it down).
    constexpr int kCrossingRun = 5;
    auto crossingLost = [](int run, int missing) {
        return run >= kCrossingRun && missing >= kLostRun;
    };
    // Per column: unhinted pixels lost in a row down it, and the stroke down
    // it with its pixels that have no hinted ink beside them.
    std::vector<int>& runs = columnRuns_;
    runs.assign(std::size_t(3) * std::size_t(w), 0);
    int* lostDown = runs.data();
    int* strokeDown = lostDown + w;
    int* missingDown = strokeDown + w;
    std::vector<std::uint8_t>& col = columnInk_;
    col.assign(std::size_t(pw), 0);
    for (int y = 0; y < h; ++y) {
        // Hinted ink in each column within a row of y (columns -1 to w).
        for (int x = -1; x <= w; ++x)
            col[std::size_t(x + 1)] = H(x, y - 1) | H(x, y) | H(x, y + 1);
        const std::uint8_t* ink = plain.Ink.data() + std::size_t(y) * w;
        int lostAcross = 0, strokeAcross = 0, missingAcross = 0;
        for (int x = 0; x < w; ++x) {
            const bool inLineAbove = col[std::size_t(x + 1)];
            const bool inLineBeside = H(x - 1, y) | H(x, y) | H(x + 1, y);
            const bool near = col[std::size_t(x)] | inLineAbove | col[std::size_t(x + 2)];
            if (!ink[x]) {
                if (crossingLost(strokeAcross, missingAcross) ||
                    crossingLost(strokeDown[x], missingDown[x]))
                    return true;
                lostAcross = strokeAcross = missingAcross = 0;
                lostDown[x] = strokeDown[x] = missingDown[x] = 0;
                continue;
            }
            lostAcross = near ? 0 : lostAcross + 1;
            lostDown[x] = near ? 0 : lostDown[x] + 1;
            if (lostAcross >= kLostRun || lostDown[x] >= kLostRun)
                return true;
            ++strokeAcross, missingAcross += !inLineAbove;
            ++strokeDown[x], missingDown[x] += !inLineBeside;
        }
        if (crossingLost(strokeAcross, missingAcross))
            return true;
    }
    for (int x = 0; x < w; ++x)
        if (crossingLost(strokeDown[x], missingDown[x]))
            return true;
    return false;
}

} // namespace platform

namespace platform {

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
    const long count = std::min<long>(probe->num_faces, 1000);
    FT_Done_Face(probe);
    for (long i = 0; i < count; ++i) {
        FT_Face f = nullptr;
        if (const FT_Error e =
                FT_New_Memory_Face(lib.lib, data->data(), FT_Long(data->size()), i, &f)) {
            names.push_back({"face " + std::to_string(i), FtErrorText(e)});
            continue;
        }
        std::string name = f->family_name ? f->family_name : "";
        if (f->style_name)
            name += std::string(name.empty() ? "" : " ") + f->style_name;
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

} // namespace platform
