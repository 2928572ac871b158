/*
 * Converts a font's height between pixels and points, 96 to 72, and derives the font of one range.
 */
#include "faces/Font.h"

#include <cstdlib>

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    const bool neg = (p < 0) != (c < 0);
    // Rounds on magnitudes, halves away from zero: -10 * 72 / 96 is -7.5 and gives -8.
    long long ap = std::llabs(p), ac = std::llabs(c);
    long long q = (ap + ac / 2) / ac;
    return static_cast<int>(neg ? -q : q);
}

int TFont::Size() const {
    return -MulDiv(Height, 72, 96);
}
void TFont::SetSize(int points) {
    Height = -MulDiv(points, 96, 72);
}
TFont TFont::RangeFont(std::size_t k) const {
    const TFontRange& r = Ranges.at(k);
    TFont own = *this;
    own.Name = r.Name;
    own.Fallbacks.clear();
    own.Ranges.clear();
    own.Place = {};
    // A zero height in the range keeps this font's own.
    if (r.Height)
        own.Height = r.Height;
    own.Hinting = r.Hinting.value_or(Hinting);
    own.Layout = r.Layout.value_or(Layout);
    return own;
}

int TFont::EmPixels() const {
    // Either sign gives the same size; zero falls back to 12.
    return Height < 0 ? -Height : Height > 0 ? Height : 12;
}
