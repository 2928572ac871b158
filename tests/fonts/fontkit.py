"""What the test fonts' scripts share: a box drawn into a glyph, and a
TrueType font built from glyphs, their advances and its line."""

import math

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(pen, x0, y0, x1, y1):
    # Clockwise: TrueType's outer contours.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def star(points):
    """A star of one contour of points points, tips 350 units from its centre
    and notches 200, in an em of 1000 units: dense with points at a cell's
    size, crossing itself nowhere."""
    pen = TTGlyphPen(None)
    for i in range(points):
        a = 2 * math.pi * i / points
        r = 350 if i % 2 else 200
        p = (round(500 + r * math.cos(a)), round(400 + r * math.sin(a)))
        if i == 0:
            pen.moveTo(p)
        else:
            pen.lineTo(p)
    pen.closePath()
    return pen.glyph()


def build(upem, order, cmap, glyphs, advances, ascent, descent, family):
    """The font (a fontTools TTFont), its line ascent above and descent below
    the baseline in font units, its typographic and Windows metrics alike."""
    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({g: advances[g] for g in order})
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent)
    fb.setupPost()
    return fb.font
