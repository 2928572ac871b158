"""Writes a TrueType font whose ASCII glyphs reach far above and below.

python3 reach_font.py OUT ABOVE BELOW [EXTRA]

1000 units an em, the ascender 950 and the descender 50, so the line is one
em and its baseline sits low. Each printable ASCII character is a box 400
units wide: those with an odd code point reach ABOVE units above the
baseline, from it; those with an even one BELOW units below it, to it. No
single baseline keeps both kinds whole at the font's em when ABOVE + BELOW
is more than an em. EXTRA, entries "XXXX:TOP:BOTTOM" joined by commas, adds
a box of the same width for code point XXXX (hex) from BOTTOM to TOP units
(the baseline is 0).
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

out, above, below = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
extra = {}
for entry in (sys.argv[4].split(",") if len(sys.argv) > 4 and sys.argv[4] else []):
    code, top, bottom = entry.split(":")
    extra[int(code, 16)] = (int(bottom), int(top))
codes = list(range(0x21, 0x7F)) + sorted(extra)
names = [".notdef"] + ["g%04X" % c for c in codes]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: "g%04X" % c for c in codes})
glyphs = {}
for name in names:
    pen = TTGlyphPen(None)
    if name != ".notdef":
        code = int(name[1:], 16)
        bottom, top = extra.get(code, (0, above) if code % 2 else (-below, 0))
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
