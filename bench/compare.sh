#!/usr/bin/env bash
# Compares this tree's batch command with REV's, run for run:
#
#   bash bench/compare.sh REV [--pairs N] [--no-callgrind]
#
# REV's glyphsmith-cli is built beside this one (build/compare/REV, kept for
# the next comparison). For each of the benchmark's runs (IPAGothic 15 the
# default way and with --no-fallback, Unifont 16, a bitmap font, preview) it
# prints the median ratio of N paired runs (default 7; this tree's time over
# REV's, the two taken in turn, whole processes), both builds' instruction
# counts on one thread (callgrind, whole process), and whether the two wrote
# the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rev=${1:?usage: bash bench/compare.sh REV [--pairs N] [--no-callgrind]}
shift
pairs=7
callgrind=1
while [ $# -gt 0 ]; do
  case $1 in
    --pairs) pairs=$2; shift 2 ;;
    --no-callgrind) callgrind=0; shift ;;
    *) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

commit=$(git rev-parse --verify "$rev^{commit}")
short=${commit:0:10}
new=$root/build/glyphsmith-cli
[ -x "$new" ] || { echo "compare.sh: build this tree first (cmake --build build)" >&2; exit 2; }
cmake --build build --target glyphsmith-cli -j"$(nproc)" >/dev/null

# REV's batch command, built once.
old_tree=$root/build/compare/$short
old=$old_tree/build/glyphsmith-cli
if [ ! -x "$old" ]; then
  rm -rf "$old_tree"
  mkdir -p "$old_tree"
  git archive "$commit" | tar -x -C "$old_tree"
  cmake -S "$old_tree" -B "$old_tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$old_tree/build" --target glyphsmith-cli -j"$(nproc)" >/dev/null
fi

if [ "$callgrind" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "compare.sh: valgrind is not installed; instruction counts left out" >&2
  callgrind=0
fi

ipa=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
unifont=/usr/share/fonts/opentype/unifont/unifont.otf
bitmap=
for f in /usr/share/fonts/X11/misc/k14.pcf.gz \
         "$root"/build/test-fonts/usr/share/fonts/X11/misc/K14-2004-1.pcf.gz; do
  [ -e "$f" ] && { bitmap=$f; break; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both commands copied, so that a build meanwhile changes neither.
cp "$new" "$work/new-cli" && new=$work/new-cli
cp "$old" "$work/old-cli" && old=$work/old-cli

# name | arguments after the command (OUT stands for the output)
cases=(
  "IPAGothic 15|make --font $ipa --height 15 -o OUT"
  "IPAGothic 15 --no-fallback|make --font $ipa --height 15 --no-fallback -o OUT"
  "Unifont 16|make --font $unifont --height 16 -o OUT"
)
[ -n "$bitmap" ] && cases+=("bitmap $(basename "$bitmap") 14|make --font $bitmap --height 14 -o OUT")
cases+=("preview IPAGothic 15|preview --font $ipa --height 15 -o OUT/preview.png")

seconds() { # the wall time of a command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "compare.sh: failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

instructions() { # whole process, one thread
  local threads=()
  [ "$2" = make ] && threads=(-j 1)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" "${threads[@]}" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
}

printf '| run | this / %s (median of %s pairs) | instructions %s | instructions this | ratio | same bytes |\n' \
  "$short" "$pairs" "$short"
printf '|---|---|---|---|---|---|\n'
for c in "${cases[@]}"; do
  name=${c%%|*}
  args=${c#*|}
  ratios=()
  for ((i = 0; i < pairs; i++)); do
    mkdir -p "$work/a" "$work/b"
    # Taken in turn: which goes first alternates.
    if ((i % 2)); then
      tb=$(seconds "$new" ${args//OUT/$work/b})
      ta=$(seconds "$old" ${args//OUT/$work/a})
    else
      ta=$(seconds "$old" ${args//OUT/$work/a})
      tb=$(seconds "$new" ${args//OUT/$work/b})
    fi
    ratios+=("$(echo "$tb / $ta" | bc -l)")
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.3f", (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
  same=no
  diff -rq "$work/a" "$work/b" >/dev/null && same=yes
  ia=- ib=- ir=-
  if [ "$callgrind" = 1 ]; then
    ia=$(instructions "$old" ${args//OUT/$work/a})
    ib=$(instructions "$new" ${args//OUT/$work/b})
    ir=$(echo "scale=3; $ib / $ia" | bc -l)
    ia=$(echo "scale=3; $ia / 1000000000" | bc -l)G
    ib=$(echo "scale=3; $ib / 1000000000" | bc -l)G
  fi
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$median" "$ia" "$ib" "$ir" "$same"
  rm -rf "$work/a" "$work/b"
done
