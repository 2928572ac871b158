#!/usr/bin/env bash
# Every text the batch command marks for translation has its Japanese
# translation in po/ja.po: the marks are gathered again with xgettext and
# msgcmp finds any without one.
set -euo pipefail
src=$1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
xgettext --keyword=_ --keyword=Said --keyword=N_ --from-code=UTF-8 -c++ --no-location \
  -o "$tmp/glyphsmith.pot" "$src"/src/cli/*.cpp "$src"/src/bank/*.cpp
msgcmp "$src/po/ja.po" "$tmp/glyphsmith.pot"
