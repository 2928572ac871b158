/*
 * Turns characters, hinting and layout into text; the readers compare against the writers' own
 * words, so both directions agree.
 */
#include "bank/Words.h"

#include "fontfind/Fonts.h"
#include "text/Text.h"

std::string CharacterText(char32_t cp) {
    // Surrogates have no valid UTF-8 form, so they give empty text before encoding.
    if (!IsAssignedCharacter(cp) || (cp >= 0xD800 && cp <= 0xDFFF))
        return "";
    const std::string s = EncodeUtf8(cp);
    // Tabs and line breaks would break the row.
    return s == "\t" || s == "\n" || s == "\r" ? "" : s;
}

const char* HintingText(THinting h) {
    return h == THinting::Auto ? "auto" : h == THinting::None ? "none" : "native";
}

std::optional<THinting> HintingNamed(std::string_view text) {
    // A new hinting value must join this list to be read back.
    for (THinting h : {THinting::Native, THinting::Auto, THinting::None})
        if (text == HintingText(h))
            return h;
    return std::nullopt;
}

const char* LayoutText(TLayout l) {
    return l == TLayout::Em ? "em" : "line";
}

std::optional<TLayout> LayoutNamed(std::string_view text) {
    for (TLayout l : {TLayout::Line, TLayout::Em})
        if (text == LayoutText(l))
            return l;
    // Matching is exact and case-sensitive: "Em" ends here.
    return std::nullopt;
}
