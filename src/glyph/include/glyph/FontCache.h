// The fonts and faces each thread holds open. A face is never shared between
// threads; the bytes of its file are (FontFile.h).
#pragma once

#include "faces/Face.h"

#include <memory>
#include <string>

namespace glyph {

class OpenFont;

// This thread's face for face index of file at request's size and simulated
// styles, opened when not yet open. Throws EFontError as Face does.
std::shared_ptr<faces::Face> CachedFace(const std::string& file, int index, const TFont& request);

// This thread's open font for a TFont's face identity, or null.
std::shared_ptr<OpenFont> CachedFont(const TFont& font);
// Keeps font for later calls of CachedFont with the same identity.
void RememberFont(const TFont& font, std::shared_ptr<OpenFont> open);

// Closes every font and face this thread holds.
void ForgetThreadFonts();

} // namespace glyph

// Closes every font this thread has open; the next draw opens its font anew
// (a font file that changed on disk is read again).
void ForgetFonts();
