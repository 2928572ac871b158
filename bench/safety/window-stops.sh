#!/bin/bash
# bash bench/safety/window-stops.sh GUI CLI [RUNS [DELAY]]
# The real window on Xvfb (xvfb, xdotool): a create (Ctrl+S) into a folder
# holding an old set, with every rename onto a bank's name slowed by DELAY
# ms (300); once the run's note is there, a stop signal, RUNS times (20)
# for each of SIGTERM, SIGINT, SIGHUP and SIGQUIT. Then the folder is looked
# at: the old set or the new one whole, and no note.
GUI=$(realpath "$1"); CLI=$(realpath "$2"); RUNS=${3:-20}; DELAY=${4:-300}
here=$(cd "$(dirname "$0")" && pwd)
shim=$(mktemp -d)/slow.so
gcc -shared -fPIC -O2 "$here/slow.c" -o "$shim" -ldl
rm -f /tmp/.X58-lock; Xvfb :58 -screen 0 800x600x24 >/dev/null 2>&1 & xvfb=$!
for k in $(seq 50); do DISPLAY=:58 xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=:58
w=$(mktemp -d); export XDG_CONFIG_HOME=$w/config XDG_STATE_HOME=$w/state
mkdir -p $w/config/glyphsmith $w/old $w/D
$CLI make --font Unifont --height 16 --bold -o $w/old >/dev/null 2>&1
set_old() { rm -rf $w/D; mkdir $w/D; cp $w/old/*.bin $w/D/; }
printf '# Glyphsmith for Corvane: the choices a set of banks is made with\nfont=Unifont\nheight=-16\nfolder=%s\n' $w/D > $w/config/glyphsmith/settings.conf
sums() { (cd $1 && md5sum *.bin | awk '{print $1}' | tr '\n' ' '); }
# The new set, from one run of the window left to end.
set_old
$GUI & pid=$!; wid=$(xdotool search --sync --onlyvisible --pid $pid 2>/dev/null | head -1); sleep 1; xdotool windowfocus --sync $wid; xdotool key --window $wid ctrl+s
for k in $(seq 300); do [ -e $w/D/report.tsv ] && break; sleep 0.1; done; sleep 0.5; kill $pid; wait $pid 2>/dev/null
new=$(sums $w/D); old=$(sums $w/old)
[ "$new" != "$old" ] || { echo "the window's run wrote nothing"; exit 1; }
for sig in TERM INT HUP QUIT; do
  whole_new=0; whole_old=0; bad=0; notes=0; extra=0; killed=0
  for i in $(seq $RUNS); do
    set_old
    LD_PRELOAD=$shim SLOW_RENAME_MS=$DELAY $GUI 2>/dev/null & pid=$!
    wid=$(xdotool search --sync --onlyvisible --pid $pid 2>/dev/null | head -1); sleep 0.5; xdotool windowfocus --sync $wid; xdotool key --window $wid ctrl+s
    for k in $(seq 3000); do [ -e $w/D/.glyphsmith-commit ] && break; sleep 0.01; done
    sleep $(awk "BEGIN{print $DELAY/1000*1.5}")   # within the second rename
    kill -$sig $pid; wait $pid; rc=$?; [ $rc -ge 128 ] && killed=$((killed+1))
    [ -e $w/D/.glyphsmith-commit ] && notes=$((notes+1))
    others=$(ls -A $w/D | grep -v '\.bin$' | grep -v '^report.tsv$' | wc -l); [ $others -gt 0 ] && extra=$((extra+1))
    s=$(sums $w/D)
    if [ "$s" = "$new" ]; then whole_new=$((whole_new+1)); elif [ "$s" = "$old" ]; then whole_old=$((whole_old+1)); else bad=$((bad+1)); fi
  done
  echo "SIG$sig: $RUNS creates stopped; ended by the signal: $killed; new set whole: $whole_new; old set whole: $whole_old; mixed: $bad; note left: $notes; other files left: $extra"
done
kill $xvfb; rm -rf $w "$(dirname "$shim")"
