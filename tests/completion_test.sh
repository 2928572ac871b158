#!/usr/bin/env bash
# The batch command's bash completion answers what a user types: commands,
# a command's options, an option's values and installed font families.
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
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
expect "DejaVu Sans" glyphsmith-cli make --font "DejaVu S"
exit $failed
