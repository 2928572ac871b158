#!/usr/bin/env bash
# Builds the font fuzzer with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and a seed corpus of real fonts
# and broken copies into build-fuzz/seeds/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/seeds"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc/platform/include -Isrc/format/include -Isrc/bank/include $(pkg-config --cflags freetype2 fontconfig libpng icu-uc)"
clang++ $flags fuzz/FontFuzz.cpp src/platform/*.cpp src/format/Format.cpp src/bank/Bank.cpp \
  $(pkg-config --libs freetype2 fontconfig libpng icu-uc) -o "$out/font_fuzz"

# Seeds: small real fonts of several kinds, and broken copies of one.
for f in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
         /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
         /usr/share/fonts/truetype/noto/NotoMono-Regular.ttf \
         /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz \
         /usr/share/fonts/X11/misc/9x15-ISO10646-1.pcf.gz \
         /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1 \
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
echo "built $out/font_fuzz; seeds in $out/seeds"
