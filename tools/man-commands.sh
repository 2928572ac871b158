#!/usr/bin/env bash
# Writes a help2man include file holding each command's own --help, so that
# glyphsmith-cli(1) names every option of every command.
#   man-commands.sh PROGRAM OUT COMMAND...
set -euo pipefail
prog=$1; out=$2; shift 2
{
  echo "[COMMANDS]"
  for cmd in "$@"; do
    echo ".SS $cmd"
    echo ".nf"
    # The program named as a user types it, not by the build's path;
    # backslashes escaped, and a line starting with a dot or a quote kept as
    # text.
    "$prog" "$cmd" --help | sed -e "s|$prog|$(basename "$prog")|g" \
      -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
    echo ".fi"
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
