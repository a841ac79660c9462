#!/usr/bin/env bash
# The Debian package: built with cpack, installed with apt-get, then checked from the installed
# files only (the program, its window and PNG modules, the manual page) in tmux, under Xvfb and
# by a PNG export, checked by lintian, and removed again.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
export DEBIAN_FRONTEND=noninteractive
./scripts/setup.sh
[ -f build/build.ninja ] || timeout 300 cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
timeout 900 cmake --build build -j "${JOBS:-8}"
rm -f build/tpedit_*.deb
(cd build && timeout 300 cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build/tpedit_*.deb)

apt=(apt-get -y -qq -o DPkg::Lock::Timeout=900)
work=$(mktemp -d /tmp/tpedit-package-XXXXXX)
socket="tpedit-package-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  timeout 300 "${apt[@]}" purge tpedit >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
timeout 300 "${apt[@]}" purge tpedit >/dev/null 2>&1 || true
timeout 600 "${apt[@]}" install --no-install-recommends "$deb" >/dev/null

fail() { echo "package: $*" >&2; exit 1; }
installed=/usr/bin/tpedit
[ "$(command -v tpedit)" = "$installed" ] || fail "tpedit is not $installed"
dpkg -L tpedit | grep -qx /usr/lib/tpedit/tpedit-window.so || fail "no window module in the package"
dpkg -L tpedit | grep -qx /usr/lib/tpedit/tpedit-png.so || fail "no PNG module in the package"
file /usr/share/pixmaps/tpedit.png | grep -q 'PNG image data, 306 x 306' || fail "no square icon drawn from the sample page"
grep -qx 'Exec=tpedit --window %f' /usr/share/applications/tpedit.desktop || fail "the desktop entry does not open a window"
version=$(grep -oP '^project\(tpedit VERSION \K[0-9.]+' CMakeLists.txt)
[ "$(tpedit --version)" = "tpedit $version" ] || fail "--version says: $(tpedit --version)"
tpedit --help | grep -q -- '--window' || fail "--help names no --window"
[ "$(man -w tpedit)" = /usr/share/man/man1/tpedit.1.gz ] || fail "man -w tpedit: $(man -w tpedit)"
warnings=$(MANWIDTH=80 man --warnings -l "$(man -w tpedit)" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
echo "installed: $(tpedit --version), $(man -w tpedit)"

# The sample page in a terminal, from the installed program and away from the build folder.
cp samples/DEMO.NFO "$work/DEMO.NFO"
cd "$work"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "$installed DEMO"
screen=""
for _ in $(seq 50); do
  screen=$(tmux -L "$socket" capture-pane -p)
  grep -q 'Title Page Editor' <<<"$screen" && grep -q 'DEMO' <<<"$screen" && break
  sleep 0.2
done
grep -q 'Title Page Editor' <<<"$screen" || fail "no editor screen in tmux: $screen"
grep -q 'DEMO' <<<"$screen" || fail "the status line names no DEMO: $screen"
tmux -L "$socket" send-keys Escape
for _ in $(seq 50); do tmux -L "$socket" has-session 2>/dev/null || break; sleep 0.2; done
! tmux -L "$socket" has-session 2>/dev/null || fail "Esc did not end the installed tpedit"
echo "tmux: the installed tpedit showed DEMO and ended on Esc"

# The PNG export through the installed module: the same picture as the build's.
tpedit export DEMO demo.png || fail "the installed tpedit cannot export a PNG"
"$root/build/tpedit" export DEMO built.png || fail "the build's tpedit cannot export a PNG"
cmp -s demo.png built.png || fail "the installed PNG export differs from the build's"
echo "png: the installed tpedit exported $(file -b demo.png)"

# The window under Xvfb: a frame of the sample page, with its colours, in a window named tpedit.
cat >"$work/window.sh" <<'WINDOW'
set -euo pipefail
SDL_AUDIODRIVER=dummy tpedit --window DEMO & pid=$!
# The window by its class; its geometry as WxH+X+Y on the screen.
geometry=""
for _ in $(seq 50); do
  geometry=$(xwininfo -root -tree | awk '/\("tpedit" "tpedit"\)/ {sub(/\+.*/, "", $(NF-1)); print $(NF-1) $NF; exit}')
  [ -n "$geometry" ] && break
  sleep 0.2
done
[ -n "$geometry" ] || { kill "$pid"; echo "no window"; exit 1; }
sleep 1
import -window root -crop "$geometry" +repage window.png
kill "$pid"
wait "$pid" || true
convert window.png -format '%k' info:
WINDOW
colours=$(timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/window.sh" 2>/dev/null | tail -1 || true)
# A blank or unpainted window has one colour; the sample page and the palettes have many.
[ "${colours:-0}" -ge 8 ] || fail "the window shows ${colours:-no} colours"
cp "$work/window.png" "$root/build/package-window.png"
echo "window: the installed tpedit --window drew a frame of $colours colours (build/package-window.png)"
cd - >/dev/null

lint=$(timeout 300 lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "lintian: ${lint:-clean}"
! grep -q '^E:' <<<"$lint" || fail "lintian reports errors"
timeout 300 "${apt[@]}" purge tpedit >/dev/null
[ ! -e "$installed" ] || fail "$installed is still there after the removal"
echo "package: removed again"
