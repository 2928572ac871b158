// UTF-8 text: the one place that decodes and encodes it, and that makes a
// name from outside safe to print or to write into a row of text.
// Nothing here fails or throws.
#pragma once

#include <string>
#include <string_view>

// The code points of UTF-8 text; a malformed sequence stands for U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The UTF-8 bytes of a code point (U+FFFD for one past U+10FFFF or a
// surrogate).
std::string EncodeUtf8(char32_t cp);

// The code point of a text of exactly one UTF-8 character, or -1.
long SingleCodePoint(std::string_view text);

// text with every control character (C0, DEL, C1) and every byte that is not
// part of valid UTF-8 written as \xNN (or \u00NN for a C1 code), and a
// backslash as \\: a name from a font or a file name printed on a terminal
// or written into a tab-separated row cannot move the cursor, colour the
// screen or split the row.
std::string Printable(std::string_view text);
