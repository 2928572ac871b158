"""Writes a small TrueType font drawn on a pixel grid, for the tests.

python3 grid_font.py OUT [DOTS] [UNITS_PER_EM] [EMPTY]

Every glyph a character draws is made of squares of UNITS_PER_EM / DOTS
units (8 dots an em, 2048 units, by default; where the em is no multiple
of DOTS, each grid line rounded to whole units), the ascender 7/8 of the em
and the descender 1/8, so the line is one em. Its .notdef box is drawn freely, as
real pixel fonts' often is. EMPTY, code points in hex joined by commas,
are mapped to a glyph with no outline, as some fonts map characters they
have not drawn.
"""
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen

from fontkit import box, build

# Each design as rows from the top: the first 7 rows above the baseline,
# the last below.
DESIGNS = {
    "uni6C38": (0x6C38, [  # a checkerboard: any uneven dot shows
        "#.#.#.#.",
        ".#.#.#.#",
        "#.#.#.#.",
        ".#.#.#.#",
        "#.#.#.#.",
        ".#.#.#.#",
        "#.#.#.#.",
        ".#.#.#.#",
    ]),
    "uni8B77": (0x8B77, [  # the ideograph a font's height is measured by
        "########",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "########",
    ]),
    "A": (0x41, [
        "..##....",
        ".#..#...",
        "#....#..",
        "######..",
        "#....#..",
        "#....#..",
        "#....#..",
        "........",
    ]),
}



def main():
    out = sys.argv[1]
    dots = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    upem = int(sys.argv[3]) if len(sys.argv) > 3 else 2048
    def at(k):  # grid line k in font units
        return round(k * upem / dots)

    ascent, descent = at(dots * 7 // 8), at(dots // 8)
    top = dots * 7 // 8

    glyphs, advances, cmap = {}, {}, {}
    pen = TTGlyphPen(None)
    box(pen, 37, -41, upem // 2 + 50, upem * 3 // 4 - 29)  # a free-drawn .notdef
    glyphs[".notdef"] = pen.glyph()
    advances[".notdef"] = (upem // 2 + 100, 37)
    glyphs["space"] = TTGlyphPen(None).glyph()
    advances["space"] = (upem // 2, 0)
    cmap[0x20] = "space"
    empty = [int(c, 16) for c in sys.argv[4].split(",")] if len(sys.argv) > 4 else []
    if empty:
        glyphs["empty"] = TTGlyphPen(None).glyph()
        advances["empty"] = (upem, 0)
        for code in empty:
            cmap[code] = "empty"
    for name, (code, rows) in DESIGNS.items():
        pen = TTGlyphPen(None)
        for r, row in enumerate(rows):
            for c, dot in enumerate(row):
                if dot == "#":
                    box(pen, at(c), at(top - r - 1), at(c + 1), at(top - r))
        glyphs[name] = pen.glyph()
        width = at(len(rows[0]))
        advances[name] = (width, 0)
        cmap[code] = name

    order = [".notdef", "space"] + (["empty"] if empty else []) + list(DESIGNS)
    build(upem, order, cmap, glyphs, advances, ascent, descent, "Grid Test").save(out)


if __name__ == "__main__":
    main()
