#!/usr/bin/env bash
# Builds and runs the benchmark; installs Pillow for the second reference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3-pil >/dev/null || true
fi
exec build/bench/glyphsmith-bench "$@"
