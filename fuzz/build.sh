#!/usr/bin/env bash
# Builds the font fuzzer with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and a seed corpus of real fonts
# and broken copies into build-fuzz/seeds/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/seeds"
# Every library of the core: its include folder and its sources.
rooms="text files faces fontfind glyph graphics format bank"
includes=$(for r in $rooms; do printf -- '-Isrc/%s/include ' "$r"; done)
sources=$(for r in $rooms; do printf 'src/%s/*.cpp ' "$r"; done)
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined $includes $(pkg-config --cflags freetype2 fontconfig libpng icu-uc)"
clang++ $flags fuzz/FontFuzz.cpp $sources \
  $(pkg-config --libs freetype2 fontconfig libpng icu-uc) -o "$out/font_fuzz"

# Seeds: small real fonts of several kinds, and broken copies of one.
for f in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
         /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
         /usr/share/fonts/truetype/noto/NotoMono-Regular.ttf \
         /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz \
         /usr/share/fonts/X11/misc/9x15-ISO10646-1.pcf.gz \
         /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1 \
         build/test-fonts/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf \
         tests/fuzz-cases/*; do
  [ -f "$f" ] && cp "$f" "$out/seeds/" || true
done
src=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
head -c 12 "$src" > "$out/seeds/header-only.ttf"
head -c 4000 "$src" > "$out/seeds/truncated.ttf"
python3 - "$src" "$out/seeds" <<'PY'
import random, sys
data = bytearray(open(sys.argv[1], 'rb').read())
random.seed(7)
for k in range(4):
    d = bytearray(data)
    for _ in range(200):
        i = random.randrange(12, len(d))
        d[i] = random.randrange(256)
    open(f"{sys.argv[2]}/random-bytes-{k}.ttf", 'wb').write(d)
PY
# JIS-encoded bitmap fonts as the Japanese sets come (BDF, PCF, gzipped PCF),
# and banks exported as a BDF font.
python3 - "$out/seeds" <<'PY'
import sys
def bdf(path, family, registry, encoding, codes, width, export=False):
    rows = ["%02X" % (0x81 >> (i % 2)) * (width // 8) for i in range(16)]
    s = (f"STARTFONT 2.1\nFONT -seed-{family}-medium-r-normal--16-160-75-75-c-{width*10}-"
         f"{registry}-{encoding}\nSIZE 16 75 75\nFONTBOUNDINGBOX {width} 16 0 {0 if export else -2}\n"
         f"STARTPROPERTIES 6\nFAMILY_NAME \"{family}\"\nPIXEL_SIZE 16\n"
         f"FONT_ASCENT {16 if export else 14}\nFONT_DESCENT {0 if export else 2}\n"
         f"CHARSET_REGISTRY \"{registry}\"\nCHARSET_ENCODING \"{encoding}\"\nENDPROPERTIES\n"
         f"CHARS {len(codes)}\n")
    for c in codes:
        s += (f"STARTCHAR c{c:04X}\nENCODING {c}\nSWIDTH {width*1000//16} 0\nDWIDTH {width} 0\n"
              f"BBX {width} 16 0 {0 if export else -2}\nBITMAP\n" + "\n".join(rows) + "\nENDCHAR\n")
    open(f"{sys.argv[1]}/{path}", "w").write(s + "ENDFONT\n")
bdf("jisx0208.bdf", "Seed Kanji", "JISX0208.1983", "0", [0x2422, 0x2621, 0x2821, 0x2D21, 0x4C5A, 0x7426], 16)
bdf("jisx0201.bdf", "Seed Roman", "JISX0201.1976", "0", [0x41, 0x5C, 0x7E, 0xB1], 8)
bdf("jisx0213-1.bdf", "Seed Plane One", "JISX0213.2004", "1", [0x2477, 0x2D21, 0x2E23, 0x7E7E], 16)
bdf("jisx0213-2.bdf", "Seed Plane Two", "JISX0213.2000", "2", [0x2121, 0x2321, 0x7E76], 16)
bdf("jisx0212.bdf", "Seed Supplement", "JISX0212.1990", "0", [0x2237, 0x3022, 0x6D63], 16)
bdf("jisc6226.bdf", "Seed 1978", "JISC6226.1978", "0", [0x3033, 0x4C5A, 0x7421], 16)
bdf("exported-banks.bdf", "Glyphsmith Banks", "ISO10646", "1", [0x1, 0x41, 0x378, 0x3042, 0x9FFF], 16, True)
PY
if command -v bdftopcf >/dev/null; then
  for f in jisx0208 jisx0201; do bdftopcf -o "$out/seeds/$f.pcf" "$out/seeds/$f.bdf"; done
fi
for f in /usr/share/fonts/X11/misc/shnm6x12r.pcf.gz /usr/share/fonts/X11/misc/shnmk12.pcf.gz; do
  if [ -f "$f" ]; then
    cp "$f" "$out/seeds/"
    gzip -dc "$f" > "$out/seeds/$(basename "$f" .gz)"
  fi
done
echo "built $out/font_fuzz; seeds in $out/seeds"

# The settings file and the fixes file: what reads must write back whole.
for t in settings fixes; do
  src=fuzz/$( [ $t = settings ] && echo SettingsFuzz || echo FixesFuzz ).cpp
  clang++ $flags "$src" $sources \
    $(pkg-config --libs freetype2 fontconfig libpng icu-uc) -o "$out/${t}_fuzz"
done
mkdir -p "$out/settings-seeds" "$out/fixes-seeds"
cat > "$out/settings-seeds/full.conf" <<'CONF'
# Glyphsmith for Corvane: the choices a set of banks is made with
font=IPAGothic
height=-15
bold=1
italic=0
underline=0
strikeout=1
color=255
fallback=Unifont
fallback=/usr/share/fonts/x.ttc:2
hinting=auto
layout=em
keep-hinting=1
folder=/home/me/banks\\x09\n
CONF
printf 'folder=/tmp\n' > "$out/settings-seeds/folder.conf"
python3 - "$out/fixes-seeds" <<'PY'
import sys
d = sys.argv[1]
def glyph(cu, bbx="16 16 0 0", rows=None):
    rows = rows or ["%04X" % (0x8001 >> (i % 3)) for i in range(16)]
    return f"STARTCHAR u{cu:04X}\nENCODING {cu}\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX {bbx}\nBITMAP\n" + "\n".join(rows) + "\nENDCHAR\n"
def font(glyphs, eol="\n"):
    s = ("STARTFONT 2.1\nFONT fixes\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 0\nSTARTPROPERTIES 1\n"
         "FONT_ASCENT 16\nENDPROPERTIES\n" + f"CHARS {len(glyphs)}\n" + "".join(glyphs) + "ENDFONT\n")
    return s.replace("\n", eol)
open(f"{d}/two.bdf", "w", newline="").write(font([glyph(0x41), glyph(0x6C38)]))
open(f"{d}/crlf.bdf", "w", newline="").write(font([glyph(0x3042)], "\r\n"))
open(f"{d}/small-box.bdf", "w", newline="").write(font([glyph(0x9FFF, "5 3 2 4", ["F8", "88", "F8"])]))
open(f"{d}/empty.bdf", "w", newline="").write(font([]))
PY
echo "built $out/settings_fuzz and $out/fixes_fuzz; seeds in $out/settings-seeds and $out/fixes-seeds"
