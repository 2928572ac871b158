"""Writes a TrueType font whose ASCII glyphs reach far above and below.

python3 reach_font.py OUT ABOVE BELOW

1000 units an em, the ascender 950 and the descender 50, so the line is one
em and its baseline sits low. Each printable ASCII character is a box 400
units wide: those with an odd code point reach ABOVE units above the
baseline, from it; those with an even one BELOW units below it, to it. No
single baseline keeps both kinds whole at the font's em when ABOVE + BELOW
is more than an em.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

out, above, below = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
codes = range(0x21, 0x7F)
names = [".notdef"] + ["g%04X" % c for c in codes]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: "g%04X" % c for c in codes})
glyphs = {}
for name in names:
    pen = TTGlyphPen(None)
    if name != ".notdef":
        bottom, top = (0, above) if int(name[1:], 16) % 2 else (-below, 0)
        pen.moveTo((100, bottom))
        pen.lineTo((100, top))
        pen.lineTo((500, top))
        pen.lineTo((500, bottom))
        pen.closePath()
    glyphs[name] = pen.glyph()
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({name: (600, 100) for name in names})
fb.setupHorizontalHeader(ascent=950, descent=-50)
fb.setupNameTable({"familyName": "Test Reach", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=950, sTypoDescender=-50, sTypoLineGap=0, usWinAscent=950,
            usWinDescent=50)
fb.setupPost()
fb.save(out)
