"""Writes a small TrueType font with outlines and an embedded 16-pixel strike.

python3 strike_font.py OUT

Its outlines' line (usWinAscent + usWinDescent) is 17 pixels at a 16-pixel
em, as in fonts drawn for the screen whose line is a little taller than the
em; the strike's own line, in its table, is 16 (13 above the baseline, 3
below). The strike has "A" only, drawn as a frame 8 dots wide and 13 high
standing on the baseline; "B" and U+8B77 are outlines alone.
"""
import os
import sys
import tempfile

from fontTools.pens.ttGlyphPen import TTGlyphPen

from fontkit import box, build

UPEM = 1024
ASCENT, DESCENT = 900, 188  # 17 px at 16 px an em
STRIKE_ASCENT, STRIKE_DESCENT = 13, -3  # 16 px
FRAME_ROWS = ["11111111"] + ["10000001"] * 11 + ["11111111"]


def metrics_xml(ascent, descent, direction):
    return f"""
        <sbitLineMetrics direction="{direction}">
          <ascender value="{ascent}"/>
          <descender value="{descent}"/>
          <widthMax value="8"/>
          <caretSlopeNumerator value="{1 if direction == 'hori' else 0}"/>
          <caretSlopeDenominator value="{0 if direction == 'hori' else 1}"/>
          <caretOffset value="0"/>
          <minOriginSB value="0"/>
          <minAdvanceSB value="0"/>
          <maxBeforeBL value="{ascent}"/>
          <minAfterBL value="{descent}"/>
          <pad1 value="0"/>
          <pad2 value="0"/>
        </sbitLineMetrics>"""


def strike_xml(glyph_id):
    data = "".join(f"{int(row, 2):02x}" for row in FRAME_ROWS)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<ttFont sfntVersion="\\x00\\x01\\x00\\x00" ttLibVersion="4.38">
  <EBLC>
    <header version="2.0"/>
    <strike index="0">
      <bitmapSizeTable>{metrics_xml(STRIKE_ASCENT, STRIKE_DESCENT, "hori")}{metrics_xml(STRIKE_ASCENT, STRIKE_DESCENT, "vert")}
        <colorRef value="0"/>
        <startGlyphIndex value="{glyph_id}"/>
        <endGlyphIndex value="{glyph_id}"/>
        <ppemX value="16"/>
        <ppemY value="16"/>
        <bitDepth value="1"/>
        <flags value="1"/>
      </bitmapSizeTable>
      <eblc_index_sub_table_1 imageFormat="7" firstGlyphIndex="{glyph_id}" lastGlyphIndex="{glyph_id}">
        <glyphLoc id="{glyph_id}" name="A"/>
      </eblc_index_sub_table_1>
    </strike>
  </EBLC>
  <EBDT>
    <header version="2.0"/>
    <strikedata index="0">
      <ebdt_bitmap_format_7 name="A">
        <BigGlyphMetrics>
          <height value="{len(FRAME_ROWS)}"/>
          <width value="8"/>
          <horiBearingX value="0"/>
          <horiBearingY value="{len(FRAME_ROWS)}"/>
          <horiAdvance value="8"/>
          <vertBearingX value="-4"/>
          <vertBearingY value="0"/>
          <vertAdvance value="16"/>
        </BigGlyphMetrics>
        <rawimagedata>
          {data}
        </rawimagedata>
      </ebdt_bitmap_format_7>
    </strikedata>
  </EBDT>
</ttFont>
"""


def main():
    out = sys.argv[1]
    glyphs, advances, cmap = {}, {}, {}
    pen = TTGlyphPen(None)
    box(pen, 50, 0, 450, 700)
    glyphs[".notdef"] = pen.glyph()
    advances[".notdef"] = (500, 50)
    glyphs["space"] = TTGlyphPen(None).glyph()
    advances["space"] = (512, 0)
    cmap[0x20] = "space"
    # The outlines: a solid block each, the letters half an em wide, the
    # ideograph the em box.
    for name, code, width, top in (("A", 0x41, 512, 700), ("B", 0x42, 512, 700),
                                   ("uni8B77", 0x8B77, 1024, 880)):
        pen = TTGlyphPen(None)
        box(pen, 40, -120 if code > 0xFF else 0, width - 40, top)
        glyphs[name] = pen.glyph()
        advances[name] = (width, 40)
        cmap[code] = name
    order = [".notdef", "space", "A", "B", "uni8B77"]
    font = build(UPEM, order, cmap, glyphs, advances, ASCENT, DESCENT, "Strike Test")
    with tempfile.TemporaryDirectory() as tmp:
        xml = os.path.join(tmp, "strike.ttx")
        with open(xml, "w", encoding="utf-8") as f:
            f.write(strike_xml(order.index("A")))
        font.importXML(xml)
    font.save(out)


if __name__ == "__main__":
    main()
