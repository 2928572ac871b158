/*
 * Compares and ranks single code points, using ICU's character data and the JIS X 0208 set.
 * SameCharacter and CanonicalParts share one decomposition helper, the first with compatibility
 * mappings, the second without. TextRank stands apart and builds its table the first time a code
 * point gets past its range checks.
 */
#include "fontfind/Characters.h"

#include "fontfind/Fonts.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <bitset>
#include <memory>

namespace {

std::u32string Decomposed(char32_t cp, bool compatibility) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = compatibility ? icu::Normalizer2::getNFKDInstance(status)
                                              : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !n)
        return std::u32string(1, cp);
    icu::UnicodeString s(static_cast<UChar32>(cp));
    icu::UnicodeString out = n->normalize(s, status);
    if (U_FAILURE(status))
        return std::u32string(1, cp);
    std::u32string parts;
    // ICU strings are UTF-16, so the index moves by code point: a surrogate pair is one step of
    // two units.
    for (std::int32_t i = 0; i < out.length(); i = out.moveIndex32(i, 1))
        parts += char32_t(out.char32At(i));
    return parts;
}

// The alphabets whose letters share their shapes (A Α А, o ο о, p р ρ).
bool EuropeanAlphabet(UScriptCode s) {
    return s == USCRIPT_LATIN || s == USCRIPT_GREEK || s == USCRIPT_CYRILLIC ||
           s == USCRIPT_COPTIC || s == USCRIPT_ARMENIAN;
}

} // namespace

bool SameCharacter(char32_t a, char32_t b) {
    if (a == b)
        return true;
    if (Decomposed(a, true) == Decomposed(b, true))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode sa = uscript_getScript(UChar32(a), &status);
    const UScriptCode sb = uscript_getScript(UChar32(b), &status);
    // Case has to agree as well: Latin A pairs with Greek Α, but not with Cyrillic а.
    return U_SUCCESS(status) && sa != sb && EuropeanAlphabet(sa) && EuropeanAlphabet(sb) &&
           u_isalpha(UChar32(a)) && u_isalpha(UChar32(b)) &&
           bool(u_isupper(UChar32(a))) == bool(u_isupper(UChar32(b)));
}

// Canonical mappings only: é gives e and U+0301, while a full-width Ａ stays whole.
std::u32string CanonicalParts(char32_t cp) {
    return Decomposed(cp, false);
}

int TextRank(char32_t cp) {
    if (cp < 0x80)
        return 0;
    if (cp < 0x250 || (cp >= 0x1E00 && cp <= 0x1EFF))
        return 1;
    // The set read once a process, through the same converter the coverage
    // lines count it with.
    static const std::unique_ptr<std::bitset<0x10000>> jis = [] {
        auto set = std::make_unique<std::bitset<0x10000>>();
        for (char32_t c : CharsetCodePoints("JIS X 0208"))
            if (c < 0x10000)
                set->set(c);
        return set;
    }();
    // The range check comes first because test throws past the bitset's end; U+1F600 gets 3
    // without a lookup.
    return cp < 0x10000 && jis->test(cp) ? 2 : 3;
}
