"""Writes a TrueType font of many composite glyphs, each one reference to
the same dense outline, mapped to code points of their own.

python3 composite_font.py OUT POINTS GLYPHS

The outline is fontkit.star (one contour of POINTS points);
each of the GLYPHS glyphs "c0", "c1", ... is a composite of that one
component, mapped to the code points from U+0020 up (surrogates aside), so
that every glyph is a glyph index of its own and no drawing kept by index
serves another. The font is named "Test Composite".
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_12
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

from fontkit import star as star_of

out, points, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
star = star_of(points)
star.xMin, star.yMin, star.xMax, star.yMax = 150, 50, 850, 750
notdef = TTGlyphPen(None).glyph()
notdef.xMin = notdef.yMin = notdef.xMax = notdef.yMax = 0
glyphs = {".notdef": notdef, "star": star}
order = [".notdef", "star"]
advances = {".notdef": (500, 0), "star": (1000, 150)}
codes = [cp for cp in range(0x20, 0xA000) if not 0xD800 <= cp < 0xE000][:count]
mapping = {}
for k, cp in enumerate(codes):
    name = "c%d" % k
    # One component, its box the star's (bounds are not worked out again
    # for each of tens of thousands of glyphs).
    ref = Glyph()
    ref.numberOfContours = -1
    component = GlyphComponent()
    component.glyphName, component.x, component.y, component.flags = "star", 0, 0, 0x4
    ref.components = [component]
    ref.xMin, ref.yMin, ref.xMax, ref.yMax = 150, 50, 850, 750
    glyphs[name] = ref
    order.append(name)
    advances[name] = (1000, 150)
    mapping[cp] = name
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x41: "c0"})
fb.setupGlyf(glyphs, calcGlyphBounds=False)
fb.setupHorizontalMetrics(advances)
fb.setupHorizontalHeader(ascent=880, descent=-120)
fb.setupNameTable({"familyName": "Test Composite", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, sTypoLineGap=0, usWinAscent=880,
            usWinDescent=120)
fb.setupPost()
font = fb.font
font.recalcBBoxes = False
every = cmap_format_12(12)
every.platformID, every.platEncID, every.language = 3, 10, 0
every.cmap = mapping
font["cmap"].tables.append(every)
font.save(out)
