#!/bin/bash
# bash bench/safety/hostile-inputs.sh CLI
# Inputs small on disk and large in time or memory, each run with one
# build: its status, time and peak memory, and what it left.
CLI=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
w=$(mktemp -d); cd $w
t() { # label, command...
  local label=$1; shift
  /usr/bin/time -f "%e s, %M KB" -o $w/time timeout 300 "$@" >$w/out 2>$w/err; local rc=$?
  printf '%-34s status %3s  %-22s %s\n' "$label" $rc "$(cat $w/time | tail -1)" "$(grep -v '^Command' $w/err | head -1 | cut -c1-110)"
}
# A note as a stopped run leaves it in DIR: TEMP staged for NAME, of SIZE
# bytes and the sum of FILE's bytes (0 without one), its own sum at its end.
write_note() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
def fnv(b):
    h = 0xcbf29ce484222325
    for c in b: h = ((h ^ c) * 0x100000001b3) & 0xffffffffffffffff
    return h
d, temp, name, size = sys.argv[1:5]
s = fnv(open(sys.argv[5], "rb").read()) if len(sys.argv) > 5 else 0
body = f"{temp}\t{name}\t{size}\t{s:016x}\n"
open(d + "/.glyphsmith-commit", "w").write(body + "end\t%016x\n" % fnv(body.encode()))
PY
}
$CLI make --font Unifont --height 16 --no-fallback -o set >/dev/null 2>&1
# 1. a 123-byte note naming a 3 GiB sparse staged bank
mkdir sparse; cp set/*.bin sparse/
tmp='.090unicode_font(all_skip).bin.tmp-1-AAAAAA'; truncate -s 3G "sparse/$tmp"
write_note sparse "$tmp" "090unicode_font(all_skip).bin" $((3 << 30))
echo "   note: $(stat -c %s sparse/.glyphsmith-commit) bytes"
t "note naming a 3 GiB sparse bank" $CLI export sparse -o sparse.bdf
# 2. a range of 40,000 and one of 120,000 dashes, in settings and --range
mkdir conf
for n in 40000 120000; do
  dashes=$(head -c $n /dev/zero | tr '\0' '-')
  printf '# Glyphsmith for Corvane: the choices a set of banks is made with\nfont=Unifont\nheight=-16\nrange=Basic Latin%s=Unifont\n' "$dashes" > conf/settings.conf
  t "settings range= of $n dashes" $CLI make --settings conf/settings.conf -o r1
  t "--range of $n dashes" $CLI make --font Unifont --height 16 --range "Basic Latin$dashes=Unifont" -o r2
done
# 3. a 63 MiB report.tsv of tabs beside banks
mkdir tabs; cp set/*.bin tabs/; { printf 'code unit\tcharacter\tsource\thinting\tclipped\tink\tlost stroke\n'; head -c 66060288 /dev/zero | tr '\0' '\t'; echo; } > tabs/report.tsv
t "63 MiB report.tsv of tabs" $CLI sample --banks tabs --text A -o tabs.png
# 4. an 18 MB BDF of 200,000 glyphs each declaring 500x131
/usr/bin/python3 - <<'PY'
with open("huge.bdf", "w") as f:
    f.write("STARTFONT 2.1\nFONT -x-huge-medium-r-normal--16-160-75-75-c-80-ISO10646-1\nSIZE 16 75 75\nFONTBOUNDINGBOX 500 131 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 14\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 200000\n")
    for i in range(200000):
        f.write("STARTCHAR g\nENCODING %d\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 500 131 0 0\nBITMAP\n00\nENDCHAR\n" % (0x4E00 + i % 20000))
    f.write("ENDFONT\n")
PY
t "18 MB BDF of 500x131 boxes" $CLI preview --font huge.bdf --height 16 -o huge.png
# 5. a 580 KB TTF whose 30,000-point glyph maps every code point
/usr/bin/python3 "$here/../../tests/fonts/dense_font.py" dense.ttf 30000 2>/dev/null
t "TTF of one 30,000-point glyph" $CLI make --font dense.ttf --height 16 --no-fallback -o dense
echo "   banks left: $(ls dense 2>/dev/null | wc -l); ink bytes in them: $(cat dense/*.bin 2>/dev/null | tr -d '\0' | wc -c)"
# 6. a .pcf.gz inflating to 1.9 GB in a font folder
mkdir -p fonts; cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts/
/usr/bin/python3 "$here/pcf_bomb.py" /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz fonts/bomb.pcf.gz 2040109465
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s/fonts</dir><cachedir>%s/cache</cachedir></fontconfig>\n' $w $w > fonts.conf
echo "   bomb: $(stat -c %s fonts/bomb.pcf.gz) bytes"
FONTCONFIG_FILE=$w/fonts.conf $CLI fonts >/dev/null 2>&1
export FONTCONFIG_FILE=$w/fonts.conf
t "fonts, 1.9 GB .pcf.gz in a folder" $CLI fonts
t "--font mistyped, same folder" $CLI make --font "DejaVu Snas" --height 13 -o typo
unset FONTCONFIG_FILE
# 7. --fallback 2,000 times
args=(); for i in $(seq 2000); do args+=(--fallback /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf); done
t "--fallback given 2,000 faces" $CLI make --font Unifont --height 16 "${args[@]}" -o fb
# 8. a note whose staged bank is a symlink to a file outside
mkdir link; cp set/*.bin link/; cp set/'091unicode_font(all_skip).bin' outside.bin
tmp='.092unicode_font(all_skip).bin.tmp-1-BBBBBB'; ln -s $w/outside.bin "link/$tmp"
write_note link "$tmp" "092unicode_font(all_skip).bin" $(stat -c %s outside.bin) outside.bin
t "note naming a symlinked stage" $CLI export link -o link.bdf
echo "   092 is a link now: $([ -L 'link/092unicode_font(all_skip).bin' ] && echo yes || echo no)"
t "then make into that folder" $CLI make --font Unifont --height 16 --no-fallback -o link
# 9. a closed output pipe
mkdir pipe; cp set/*.bin pipe/
bash -c "$CLI make --font Unifont --height 16 -o pipe | head -c1 >/dev/null"; echo "make | head -c1: files beside the banks: $(ls -A pipe | grep -v '^0' | tr '\n' ' ')"
cd /; rm -rf $w
