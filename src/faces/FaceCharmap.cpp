// A face's character map: Unicode, a symbol font's, or a legacy set's codes
// mapped to code points through iconv.
#include "faces/Face.h"

#include FT_BDF_H

#include <algorithm>

namespace faces {

namespace {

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

} // namespace faces
