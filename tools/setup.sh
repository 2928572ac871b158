#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmark need,
# when any is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libcli11-dev libicu-dev
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools gettext
  libgtest-dev libbenchmark-dev
  fonts-unifont fonts-dejavu-core fonts-ipafont-gothic
  xfonts-shinonome fonts-wqy-zenhei
  strace help2man desktop-file-utils python3-fonttools xfonts-utils ncompress
  appstream bash-completion
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Japanese and Chinese fonts the tests draw that would change the system's
# choices if installed: unpacked from their Debian packages into
# build/test-fonts.
for pkg in fonts-dotgothic16 xfonts-jisx0213 xfonts-intl-chinese fonts-dejima-mincho fonts-konatu; do
  [ -f "build/test-fonts/.$pkg" ] && continue
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  tmp=$(mktemp -d)
  if ! (cd "$tmp" && apt-get download -qq "$pkg" >/dev/null 2>&1); then
    $sudo apt-get update -qq
    (cd "$tmp" && apt-get download -qq "$pkg" >/dev/null 2>&1)
  fi
  mkdir -p build/test-fonts
  dpkg -x "$tmp"/"$pkg"_*.deb build/test-fonts
  touch "build/test-fonts/.$pkg"
  rm -rf "$tmp"
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
