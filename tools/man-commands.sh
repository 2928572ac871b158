#!/usr/bin/env bash
# Writes a help2man include file holding each command's own --help, so that
# glyphsmith-cli(1) names every option of every command.
#   man-commands.sh PROGRAM OUT COMMAND...
set -euo pipefail
prog=$1; out=$2; shift 2
# The help's lines are set as they are (.nf): each longer than a page's
# width less man's indent is wrapped at spaces, its continuation indented to
# where its text (an option's description) starts.
wrap='
{
  if (length($0) <= width) { print; next }
  indent = 0
  if (match($0, /^ *[^ ]+( [^ ]+)*  +/) && RLENGTH < width / 2) indent = RLENGTH
  else if (match($0, /^ +/)) indent = RLENGTH
  pad = sprintf("%" indent "s", "")
  line = $0
  while (length(line) > width) {
    cut = 0
    for (i = width + 1; i > indent + 1; --i)
      if (substr(line, i, 1) == " ") { cut = i; break }
    if (cut == 0) { # a word longer than the room: alone on its line
      more = index(substr(line, width + 1), " ")
      if (more == 0) break
      cut = width + more
    }
    print substr(line, 1, cut - 1)
    rest = substr(line, cut + 1)
    sub(/^ +/, "", rest)
    line = pad rest
  }
  print line
}'
{
  echo "[COMMANDS]"
  for cmd in "$@"; do
    echo ".SS $cmd"
    echo ".nf"
    # The program named as a user types it, not by the build's path;
    # backslashes escaped, and a line starting with a dot or a quote kept as
    # text.
    "$prog" "$cmd" --help | sed -e "s|$prog|$(basename "$prog")|g" | awk -v width=72 "$wrap" |
      sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
    echo ".fi"
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
