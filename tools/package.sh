#!/usr/bin/env bash
# Builds the Debian package with debhelper (debian/): the distribution's
# build flags and hardening, stripped binaries with their debug symbols in a
# -dbgsym package, compressed manual pages. The source tree is copied to a
# temporary folder and built there; the packages land in build-deb/.
# Install it with: sudo apt-get install ./build-deb/glyphsmith_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >/dev/null
need=(dpkg-dev debhelper help2man lintian)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
version=$(dpkg-parsechangelog -S Version)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src="$tmp/glyphsmith-$version"
mkdir "$src"
# The tracked files as they are in the working tree.
git ls-files -z | xargs -0 cp --parents -t "$src"
(cd "$src" && dpkg-checkbuilddeps && dpkg-buildpackage -b -us -uc >"$tmp/build.log" 2>&1) ||
  { grep -E "error:|Error [0-9]|No such" "$tmp/build.log" | head -n 20 >&2; exit 1; }
mkdir -p build-deb
rm -f build-deb/glyphsmith*.deb
cp "$tmp"/glyphsmith*.deb build-deb/
ls build-deb/glyphsmith*.deb
