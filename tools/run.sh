#!/usr/bin/env bash
# Set-up, build, and start the window (needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec build/glyphsmith
