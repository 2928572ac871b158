// What Unicode says of a character that decides how a set treats it beside
// others: whether two are one character, an accented letter's parts, and
// how often text uses it. Nothing here throws.
#pragma once

#include <string>

// Whether a and b are one character to Unicode: the same under
// compatibility decomposition (⼠ and 士, ㆖ and 上, ⅰ and i, Ａ and A), or the
// same letter of two of Europe's alphabets (Latin A, Greek Α, Cyrillic А):
// characters a font may rightly draw alike.
bool SameCharacter(char32_t a, char32_t b);

// A character's canonical decomposition, in full ("é" -> "e" U+0301; "ấ" ->
// "a" U+0302 U+0301); the character itself when it has none.
std::u32string CanonicalParts(char32_t cp);

// How often running text uses a character, most first: 0 ASCII, 1 the rest
// of Latin (Latin-1 to Latin Extended-B, Latin Extended Additional), 2 the
// characters of JIS X 0208 (kana, the common kanji, Japanese punctuation),
// 3 the rest.
int TextRank(char32_t cp);
