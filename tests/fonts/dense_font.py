"""Writes a TrueType font of one glyph, a star of many points, mapped to
every code point the banks hold.

python3 dense_font.py OUT POINTS

The star is one contour of POINTS points, tips 350 units from its centre and
notches 200, in an em of 1000 units: a glyph whose outline crosses itself
nowhere but is dense with points at a cell's size. The glyph is mapped to
U+0020..U+9FFF (surrogates aside) through a format 12 cmap; the font is
named "Test Dense".
"""
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_12

from fontkit import build, star

out, points = sys.argv[1], int(sys.argv[2])
glyphs = {".notdef": TTGlyphPen(None).glyph(), "star": star(points)}
font = build(1000, [".notdef", "star"], {0x41: "star"}, glyphs,
             {".notdef": (500, 0), "star": (1000, 150)}, 880, 120, "Test Dense")
# Every code point to the one glyph: too many to go through format 4.
every = cmap_format_12(12)
every.platformID, every.platEncID, every.language = 3, 10, 0
every.cmap = {cp: "star" for cp in range(0x20, 0xA000) if not 0xD800 <= cp < 0xE000}
font["cmap"].tables.append(every)
font.save(out)
