#!/usr/bin/env bash
# Draws the program's icon with the program itself: the cell of 字 that
# glyphsmith-cli makes from IPAGothic at 15 pixels, as a scalable SVG of
# 16x16 squares, into data/glyphsmith.svg. Run it after the build when the
# icon should change; the SVG is kept in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/glyphsmith-cli
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$cli" make --font IPAGothic --height 15 --no-fallback -o "$tmp" >/dev/null
"$cli" view "$tmp/092unicode_font(all_skip).bin" --char 字 | tail -n 16 > "$tmp/art"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 18 18" width="128" height="128">'
  echo '  <rect x="0" y="0" width="18" height="18" rx="2" fill="#f4f1e8" stroke="#5a6b7d" stroke-width="0.5"/>'
  y=0
  while IFS= read -r row; do
    for ((x = 0; x < 16; x++)); do
      [ "${row:$x:1}" = "#" ] && echo "  <rect x=\"$((x + 1))\" y=\"$((y + 1))\" width=\"1\" height=\"1\" fill=\"#1d2a38\"/>"
    done
    y=$((y + 1))
  done < "$tmp/art"
  echo '</svg>'
} > data/glyphsmith.svg
echo "data/glyphsmith.svg"
