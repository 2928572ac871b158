// Accented Latin letters drawn from their parts, as hand-drawn 16-dot fonts
// draw them: the base letter's own record with each mark drawn so its kind
// shows at 16 dots (acute and grave lean opposite ways; circumflex, caron,
// diaeresis, ring, tilde, macron, breve, dot, double acute, cedilla, ogonek,
// comma and dot below each its own shape), one blank row between a mark
// above and its letter. Where the cell has no room for the mark over a
// letter, the letter is drawn at a smaller em from its own design, on its
// baseline, rather than the mark lost.
//
// Failures: Compose draws, so it throws EFontError as the drawing layer
// does; a letter whose smaller drawing fails is left as the font drew it.
#pragma once

#include "bank/Bank.h"
#include "graphics/Graphics.h"

#include <cstdint>

// In the bank from first (drawn with font into bank, its facts in notes),
// each accented letter whose base letter and the letter itself come from
// one outline face is drawn again from its parts and marked Composed.
// Letters of marks it has no shape for (a hook, a horn, two marks above)
// stay as the font drew them. Each letter's forms are drawn on one of
// painter's threads (the bank is the same whatever the threads), and every
// canvas is left with font. Returns how many were composed.
int ComposeAccented(std::uint16_t first, BankBytes bank, GlyphFacts* notes, BankPainter& painter,
                    const TFont& font);
