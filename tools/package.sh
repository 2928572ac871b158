#!/usr/bin/env bash
# Builds the Debian package: build-deb/glyphsmith_<version>_<arch>.deb.
# Its dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps); the fonts the default needs are recommendations.
# Install it with: sudo apt-get install ./build-deb/glyphsmith_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >/dev/null
need=(dpkg-dev help2man)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGLYPHSMITH_BUILD_TESTS=OFF -DGLYPHSMITH_BUILD_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/glyphsmith_*.deb
