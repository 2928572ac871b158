#!/bin/bash
# bash bench/safety/exports.sh CLI [N [SLOW_MS]]
# N exports of a folder (100) while another process makes sets into it, turn
# about, with every open of a bank for reading slowed by SLOW_MS (400); each
# export is compared with the exports of the two whole sets.
CLI=$(realpath "$1"); N=${2:-100}; SLOW_MS=${3:-400}
here=$(cd "$(dirname "$0")" && pwd)
shim=$(mktemp -d)/slow.so
gcc -shared -fPIC -O2 "$here/slow.c" -o "$shim" -ldl
w=$(mktemp -d); D=$w/banks; mkdir -p $D $w/a $w/b
A=(--font Unifont --height 16 --no-fallback); B=(--font Unifont --height 16 --bold --no-fallback)
$CLI make "${A[@]}" -o $w/a >/dev/null 2>&1; $CLI export $w/a -o $w/a.bdf >/dev/null 2>&1
$CLI make "${B[@]}" -o $w/b >/dev/null 2>&1; $CLI export $w/b -o $w/b.bdf >/dev/null 2>&1
cp $w/a/*.bin $D/
( while [ ! -e $w/stop ]; do $CLI make "${B[@]}" -o $D >/dev/null 2>&1; $CLI make "${A[@]}" -o $D >/dev/null 2>&1; done ) &
maker=$!
a=0; b=0; refused=0; mixed=0; other=0
for i in $(seq $N); do
  rm -f $w/x.bdf
  LD_PRELOAD=$shim SLOW_OPEN_MS=$SLOW_MS $CLI export $D -o $w/x.bdf >/dev/null 2>$w/err; rc=$?
  if [ $rc != 0 ]; then refused=$((refused+1)); echo "refused rc=$rc: $(head -c 200 $w/err)" >> $w/log
  elif cmp -s $w/x.bdf $w/a.bdf; then a=$((a+1))
  elif cmp -s $w/x.bdf $w/b.bdf; then b=$((b+1))
  else mixed=$((mixed+1)); fi
done
touch $w/stop; wait $maker
echo "exports: $N, set A whole: $a, set B whole: $b, refused: $refused, mixed: $mixed"
sort $w/log 2>/dev/null | uniq -c | head -5
rm -rf $w "$(dirname "$shim")"
