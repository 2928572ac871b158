// Legacy character sets of bitmap fonts, reached by Unicode code point.
// The tables come from the system's iconv converters, not from tables of
// our own.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace faces {

// A font encoding that is not Unicode: every code the set has and its code
// point. (Each face maps its own font's codes through it: Face.h.)
struct LegacyCharset {
    std::string Name;               // "JIS X 0208"
    std::vector<std::uint16_t> All; // the set's codes, ascending
    std::vector<char32_t> Unicode;   // the code point of each of All (beyond the BMP too)
    // Codes Unicode writes as more than one character (a kana with a mark),
    // with those characters: no code unit draws them.
    std::map<std::uint16_t, std::u32string> Sequences;
    // A character the set has at several codes (Big5's 十 at its hanzi and
    // at a Suzhou numeral's code): the code the converter writes it as, the
    // one a font's glyph for it is taken from.
    std::map<char32_t, std::uint16_t> Canonical;
    // Why the set cannot be read (a converter the system lacks); empty when
    // it can. A set with an error maps nothing.
    std::string Error;
};

// The code point of a code of the set, or 0 when the set has none for it.
char32_t Decode(const LegacyCharset& set, std::uint16_t code);

// JIS X 0208 (row and cell as 0x2121..0x7E7E), through iconv's EUC-JP.
const LegacyCharset& JisX0208();
// JIS X 0213 plane 1 and plane 2 (row and cell), through iconv's EUC-JISX0213
// (the 2004 edition: a 2000 font simply has no glyph at the ten codes 2004
// added). A code iconv gives two code points for (a kana with a mark) has none.
const LegacyCharset& JisX0213Plane1();
const LegacyCharset& JisX0213Plane2();
// JIS X 0212 (row and cell), through EUC-JP's three-byte form.
const LegacyCharset& JisX0212();
// CP932's characters by JIS row and cell (Shift_JIS bytes through iconv's
// CP932): the NEC row 13 and the NEC-selected IBM rows 89 to 92.
const LegacyCharset& Cp932ByJisCode();
// JIS X 0201 (the Roman set at 0x21..0x7E through iconv's ISO646-JP, the
// katakana at 0xA1..0xDF through EUC-JP).
const LegacyCharset& JisX0201();

// GB 2312, KS X 1001 and CNS 11643's planes 1 to 7 (row and cell), through
// iconv's EUC-CN, EUC-KR and EUC-TW.
const LegacyCharset& Gb2312();
const LegacyCharset& KsX1001();
// (CNS 11643's planes: LegacySetFor and LegacySetNamed.)
// GBK and GB 18030's two-byte codes (0x8140..0xFEFE), Big5 (0xA140..0xF9FE),
// Big5 with ETen's extension (C6A1..C8FE through BIG5-HKSCS, which has its
// characters where BIG5 has private-use code points)
// and Big5-HKSCS, by their bytes.
const LegacyCharset& Gbk();
const LegacyCharset& Gb18030();
const LegacyCharset& Big5();
const LegacyCharset& Big5Eten();
const LegacyCharset& Big5Hkscs();

// The set a bitmap font's CHARSET_REGISTRY and CHARSET_ENCODING name, as
// the function that builds it (nothing is built to tell): the sets above,
// and the single-byte sets ISO8859-2 to -16, KOI8-R and -U and CP1250 to
// CP1258 (microsoft-cp125N); nullptr for any other.
using LegacySet = const LegacyCharset& (*)();
LegacySet LegacySetFor(const std::string& registry, const std::string& encoding);
// A Japanese, Chinese or Korean set by its name ("JIS X 0208", "GB 2312",
// "CNS 11643 plane 2"), or nullptr.
LegacySet LegacySetNamed(const std::string& name);

// The charset a bitmap font's CHARSET_REGISTRY and CHARSET_ENCODING name,
// or nullptr when it is none of the above. A JIS C 6226-1978 font (registry
// JISX0208.1978 or JISC6226*) is read through JIS X 0208, with the codes as the font has them.
const LegacyCharset* CharsetForRegistry(const std::string& registry, const std::string& encoding);

// A bitmap font's character set registry and encoding ("GB2312.1980", "0"):
// from its CHARSET_REGISTRY and CHARSET_ENCODING properties, else from the
// last two fields of its XLFD name (its FONT property), which some fonts
// give alone. False for an outline font or one that names neither.
bool BitmapCharsetId(FT_Face face, std::string& registry, std::string& encoding);

// Whether a registry names the 1978 edition of the JIS kanji set, whose
// codes differ from JIS X 0208's for a few characters.
bool Is1978Registry(const std::string& registry);

} // namespace faces
