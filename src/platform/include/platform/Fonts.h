// Font names, and the fonts this thread holds open. Nothing here throws.
#pragma once

#include "platform/Graphics.h"

#include <string>

// True when a font name names a file rather than a family: it holds a '/',
// ends in a font file's extension, or names a regular file that exists.
bool IsFontPath(const std::string& name);

// The installed family fontconfig gives for a font's name and charset; empty
// when none matches.
std::string SubstitutedFamily(const TFont& font);

// Closes every font this thread has open; the next draw opens its font anew
// (a font file that changed on disk is read again).
void ForgetFonts();
