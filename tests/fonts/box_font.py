"""Writes a TrueType font whose glyphs are boxes, as a test lays them out.

python3 box_font.py OUT GLYPHS

1000 units an em, the ascender 880 and the descender 120. GLYPHS, entries
joined by commas, each "XXXX=X0:Y0:X1:Y1+X0:Y0:X1:Y1...": code point XXXX
(hex) is a glyph of those boxes, in font units (the baseline is 0), with an
advance of one em. The font is named "Test Boxes"; it has no hinting, so
what a size draws is its outlines alone.
"""
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen

from fontkit import box, build

out, spec = sys.argv[1], sys.argv[2]
order, cmap, glyphs, advances = [".notdef"], {}, {".notdef": TTGlyphPen(None).glyph()}, {".notdef": (1000, 0)}
for entry in spec.split(","):
    code, boxes = entry.split("=")
    name = "u%s" % code.upper()
    pen = TTGlyphPen(None)
    for b in boxes.split("+"):
        x0, y0, x1, y1 = (int(v) for v in b.split(":"))
        box(pen, x0, y0, x1, y1)
    order.append(name)
    cmap[int(code, 16)] = name
    glyphs[name] = pen.glyph()
    advances[name] = (1000, 0)
build(1000, order, cmap, glyphs, advances, 880, 120, "Test Boxes").save(out)
