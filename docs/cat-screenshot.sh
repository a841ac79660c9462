#!/usr/bin/env bash
# Makes docs/tpedit-cat.png: tpedit cat on the sample page in an xterm on a virtual X server.
# Needs xterm, xvfb and imagemagick. Usage: docs/cat-screenshot.sh [BUILD_DIR]   (default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tpedit="$(cd "${1:-$root/build}" && pwd)/tpedit"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/samples/DEMO.NFO" "$work/"
cat > "$work/shot.sh" <<SHOT
cd "$work"
xterm -u8 -geometry 46x21+0+0 -bg black -fg grey -fa Monospace -fs 11 -e bash -c \
  'printf "\\\$ tpedit cat DEMO\n"; COLORTERM=truecolor "$tpedit" cat DEMO --color always; printf "\\\$ "; sleep 4' &
sleep 2.5
size=\$(xwininfo -root -tree | awk '/xterm/ {print \$(NF-1); exit}' | sed 's/+0+0//')
import -window root -crop "\$size+0+0" "$root/docs/tpedit-cat.png"
wait
SHOT
timeout 60 xvfb-run -a -s "-screen 0 800x600x24" bash "$work/shot.sh"
