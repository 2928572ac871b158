// Legacy character sets of bitmap fonts, reached by Unicode code point.
// The tables come from the system's iconv converters, not from tables of
// our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A font encoding that is not Unicode: for each BMP code point the font's
// code for it (0: none), and every code the set has.
struct LegacyCharset {
    std::string Name;                // "JIS X 0208"
    std::vector<std::uint16_t> Code; // 0x10000 entries
    std::vector<std::uint16_t> All;  // the set's codes, ascending
    std::vector<char32_t> Unicode;   // the code point of each of All
    // Why the set cannot be read (a converter the system lacks); empty when
    // it can. A set with an error maps nothing.
    std::string Error;
};

// JIS X 0208 (row and cell as 0x2121..0x7E7E), through iconv's EUC-JP.
const LegacyCharset& JisX0208();
// JIS X 0201 (the Roman set at 0x21..0x7E through iconv's ISO646-JP, the
// katakana at 0xA1..0xDF through EUC-JP).
const LegacyCharset& JisX0201();

// The charset a bitmap font's CHARSET_REGISTRY and CHARSET_ENCODING name,
// or nullptr when it is none of the above.
const LegacyCharset* CharsetForRegistry(const std::string& registry, const std::string& encoding);

} // namespace platform
