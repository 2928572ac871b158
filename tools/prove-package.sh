#!/usr/bin/env bash
# Proves the Debian package on a clean Debian 12 root: debootstrap a minimal
# system, install build-deb/glyphsmith_*.deb with apt-get (which pulls what it
# needs), make the banks with the default font, start the window under Xvfb,
# read the manual page, remove the package and check it left nothing.
# Needs root, debootstrap and Xvfb on this machine, network access to the
# Debian archive this machine's apt uses, and a few minutes. Not a CI step.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build-deb/glyphsmith_*.deb | head -n 1)
[ -f "$deb" ] || { echo "no package: run tools/package.sh first" >&2; exit 2; }
for p in debootstrap xvfb x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
# The archive this machine's apt already uses.
mirror=$(grep -rhoE '^(deb|URIs:)[^#]*https?://[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d 2>/dev/null |
         grep -oE 'https?://[^ ]+' | grep -E '/debian/?$' | head -n 1 || true)
[ -n "$mirror" ] || { echo "no Debian archive in this machine's apt sources" >&2; exit 2; }

root=$(mktemp -d /tmp/glyphsmith-root-XXXXXX)
display=:$((90 + RANDOM % 9))
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  for m in tmp/.X11-unix dev/pts dev proc; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

echo "== debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" man-db >/dev/null
in_root dpkg -L glyphsmith > "$root/tmp/files"
in_root dpkg -s glyphsmith | grep -E '^(Status|Version)'

echo "== glyphsmith-cli make (the default font)"
in_root sh -c 'mkdir -p /tmp/banks && cd /tmp/banks && glyphsmith-cli make'
in_root sh -c 'ls -l /tmp/banks'

echo "== glyphsmith under Xvfb"
mkdir -p "$root/tmp/.X11-unix"
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
in_root env DISPLAY="$display" sh -c 'glyphsmith & echo $! > /tmp/gui.pid'
sleep 3
DISPLAY="$display" xwininfo -root -tree | grep -F '"Glyphsmith for Corvane"'
in_root sh -c 'kill $(cat /tmp/gui.pid)'

echo "== man glyphsmith-cli"
in_root sh -c 'MANWIDTH=80 man glyphsmith-cli | head -n 12'

echo "== apt-get remove glyphsmith"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq glyphsmith >/dev/null
left=0
while IFS= read -r f; do
  # Folders such as /usr/share/man belong to other packages too.
  if [ -e "$root$f" ] && [ ! -d "$root$f" ]; then echo "left behind: $f"; left=1; fi
done < "$root/tmp/files"
in_root dpkg -s glyphsmith 2>&1 | head -n 2 || true
[ "$left" -eq 0 ] && echo "removed: none of the package's files is left ($(wc -l < "$root/tmp/files") paths checked)"
exit "$left"
