"""What the test fonts' scripts share: a box drawn into a glyph, and a
TrueType font built from glyphs, their advances and its line."""

from fontTools.fontBuilder import FontBuilder


def box(pen, x0, y0, x1, y1):
    # Clockwise: TrueType's outer contours.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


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
