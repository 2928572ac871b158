/*
 * Decodes, encodes and escapes UTF-8. DecodeUtf8, SingleCodePoint and Printable share
 * NextSequence, so they agree on what is valid; its result of 0 marks a bad byte, and the two that
 * walk a whole text then step one byte, which guarantees progress and finds the next good
 * sequence.
 */
#include "text/Text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence starting at s[i] and its code point, or
// 0 when it is not a valid, shortest sequence of a code point.
std::size_t NextSequence(std::string_view s, std::size_t i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // The lead byte's top bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A stray
    // continuation byte gives 0.
    const std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    // Keeps the lead byte's payload: for three bytes the mask is 0x7F >> 3, or 0x0F.
    cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2)
            return 0;
        cp = cp << 6 | (cc & 0x3F);
    }
    // The least value each length may encode: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = NextSequence(s, i, cp);
        // A sequence cut short can yield several marks: a text of E3 81 alone gives U+FFFD twice.
        out.push_back(n ? cp : 0xFFFD);
        i += n ? n : 1;
    }
    return out;
}

std::string EncodeUtf8(char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+3042 becomes E3 81 82: its top 4 bits, middle 6 and low 6.
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Empty, malformed or longer text all give -1, so U+0000 stays distinct as 0.
long SingleCodePoint(std::string_view s) {
    if (s.empty())
        return -1;
    char32_t cp = 0;
    const std::size_t n = NextSequence(s, 0, cp);
    return n != 0 && n == s.size() ? long(cp) : -1;
}

std::string Printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    char hex[8];
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = NextSequence(s, i, cp);
        if (n == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(static_cast<unsigned char>(s[i])));
            out += hex;
            ++i;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(cp));
            out += hex;
        } else if (cp >= 0x80 && cp < 0xA0) {
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(cp));
            out += hex;
        } else if (cp == '\\') {
            // Doubled, so that a backslash in the text cannot be mistaken for one of the escapes
            // above.
            out += "\\\\";
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}
