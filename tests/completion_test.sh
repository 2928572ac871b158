#!/usr/bin/env bash
# The batch command's bash completion answers what a user types: commands,
# a command's options, an option's values and the font names the program
# takes, bitmap families included (from the batch command itself, $2).
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
cli=$2
failed=0
# complete WORDS... : the completions of the last word.
complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _glyphsmith_cli
    printf '%s\n' "${COMPREPLY[@]}"
}
expect() { # expect WANTED WORDS...: WANTED is offered, and nothing that does not
    local want=$1; shift  # start with the word typed
    local typed=${!#} offered
    offered=$(complete_words "$@")
    if ! grep -qxF -- "$want" <<<"$offered"; then
        echo "FAIL: '$*<TAB>' does not offer '$want'; it offers: $(tr '\n' ' ' <<<"$offered")"
        failed=1
    fi
    if grep -v -- "^$typed" <<<"$offered" | grep -q .; then
        echo "FAIL: '$*<TAB>' offers what does not start with '$typed': $(tr '\n' ' ' <<<"$offered")"
        failed=1
    fi
}
expect make glyphsmith-cli ma
expect --font glyphsmith-cli make --fo
expect --range glyphsmith-cli make --ra
expect --report glyphsmith-cli make --rep
expect em glyphsmith-cli make --layout e
expect auto glyphsmith-cli make --hinting a
expect ink glyphsmith-cli make --align i
expect --char glyphsmith-cli view x.bin --ch
expect "DejaVu Sans" "$cli" make --font "DejaVu S"
expect fonts glyphsmith-cli fo
expect --names glyphsmith-cli fonts --na
# A bitmap family fontconfig does not list, in a font folder of its own.
fonts=$(mktemp -d); trap 'rm -rf "$fonts"' EXIT
printf '%s\n' STARTFONT\ 2.1 "FONT -test-gothic-medium-r-normal--16-160-75-75-c-160-jisx0208.1983-0" \
  "SIZE 16 75 75" "FONTBOUNDINGBOX 16 16 0 -2" "STARTPROPERTIES 5" 'FOUNDRY "test"' \
  'FAMILY_NAME "Gothic"' "PIXEL_SIZE 16" 'CHARSET_REGISTRY "JISX0208.1983"' 'CHARSET_ENCODING "0"' \
  ENDPROPERTIES "CHARS 1" "STARTCHAR g" "ENCODING 9250" "SWIDTH 1000 0" "DWIDTH 16 0" \
  "BBX 16 16 0 -2" BITMAP $(printf 'FFFF %.0s' {1..16}) ENDCHAR ENDFONT > "$fonts/gothic16.bdf"
printf '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig><dir>%s</dir><cachedir>%s/cache</cachedir></fontconfig>\n' \
  "$fonts" "$fonts" > "$fonts/fonts.conf"
export FONTCONFIG_FILE=$fonts/fonts.conf
expect Gothic "$cli" make --font Go
expect Gothic "$cli" fonts G
exit $failed
