// Ranges of code points drawn from faces of their own, as the batch command's
// --range and the settings file write them:
//   FIRST-LAST=FONT[,height=PX|size=PT][,layout=line|em][,hinting=native|auto|none]
//                  [,offset=DX:DY][,align=ink]
// FIRST and LAST are U+XXXX or a single character; a Unicode block's name
// ("Basic Latin") stands for the whole block, and one code point alone for
// itself. FONT is read as any font name (Fonts.h); a comma is part of it
// unless what follows is one of the options.
#pragma once

#include "files/FileIO.h"
#include "graphics/Graphics.h"

#include <string>
#include <string_view>

// Reads a range; a failure says what is wrong with it.
files::FileResult ParseRange(std::string_view text, TFontRange& out);

// The range as ParseRange reads it back, options only where given.
std::string RangeText(const TFontRange& r);

// "U+0041-U+005A" (or "U+005C" for one code point).
std::string RangeSpan(const TFontRange& r);

// The range as a list shows it to people: the Unicode block it is or its
// characters, the face (a file by its name alone), and the size and layout
// where given ("Hiragana: unifont.otf, 16 px", "U+0041-U+005A (A-Z):
// Misaki Gothic, em layout").
std::string RangeLabel(const TFontRange& r);

// Reads "DX:DY" (whole numbers, DX columns right, DY rows down, each from
// -16 to 16).
files::FileResult ParseOffset(std::string_view text, TPlacement& out);
