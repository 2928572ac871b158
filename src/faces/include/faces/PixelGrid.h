// Pixel fonts: an outline font whose glyphs are drawn on a grid of dots,
// and whether a size draws each dot as whole pixels. Nothing here throws.
#pragma once

#include <string>

// The dots an em of an outline face drawn on a pixel grid (every outline
// point of the glyphs its characters draw on a multiple of em/N font units;
// the smallest such N from 5 to 32; else, for a face whose outlines are
// dots' edges alone, straight across and down with no curve, the N of
// which most edges are whole dots), or 0 for a face drawn freely, a bitmap face, or a file that cannot be
// opened. Reads the outlines of a bounded sample (ASCII, kana and the first
// 64 kanji the face has; else its first 256 characters), once a face a
// process; a font drawn freely is ruled out after its first glyphs.
int PixelGrid(const std::string& file, int face);
// Whether face of file, drawn at em pixels, is a pixel font at a whole
// multiple of its grid: each of its dots whole pixels, its design as drawn.
bool DrawnOnItsGrid(const std::string& file, int face, int em);
