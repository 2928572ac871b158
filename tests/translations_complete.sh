#!/usr/bin/env bash
# Every text the window's code says through tr() has its Japanese
# translation: the code's texts are gathered again with lupdate into a copy
# of the .ts file, and no entry may be left unfinished or new.
set -euo pipefail
src=$1; lupdate=$2
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cp "$src/translations/glyphsmith_ja.ts" "$tmp/ja.ts"
"$lupdate" -silent -no-obsolete -locations none "$src/src/ui" -ts "$tmp/ja.ts"
if grep -n -B2 'type="unfinished"' "$tmp/ja.ts"; then
  echo "texts above have no Japanese translation in translations/glyphsmith_ja.ts" >&2
  exit 1
fi
