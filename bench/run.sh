#!/usr/bin/env bash
# Builds and runs the benchmark; installs Pillow for the second reference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3-pil >/dev/null || true
fi
# Misaki Gothic, a font on an 8-dot grid, for the start-up table: unpacked
# beside the build rather than installed, so the system's Japanese default
# stays as it is.
misaki=build/bench-fonts/usr/share/fonts/truetype/misaki/misaki_gothic.ttf
if [ ! -e /usr/share/fonts/truetype/misaki/misaki_gothic.ttf ] && [ ! -e "$misaki" ]; then
  mkdir -p build/bench-fonts
  (cd build/bench-fonts && apt-get download fonts-misaki >/dev/null 2>&1 &&
     dpkg -x fonts-misaki_*.deb . && rm -f fonts-misaki_*.deb) || true
fi
[ -e "$misaki" ] && set -- --misaki "$misaki" "$@"
exec build/bench/glyphsmith-bench "$@"
