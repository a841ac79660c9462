#!/bin/sh
# Runs a command on a virtual X server whose keyboard has the German layout from the start.
# setxkbmap cannot give it one: this Xvfb (21.1.7-3+deb12u13) leaves its keymap as it is on
# every change, whether setxkbmap asks for it or xkbcomp uploads one. So the server gets a copy
# of the XKB data in which the layout it starts with, us, is the German one.
set -eu
xkb=$(mktemp -d)
trap 'rm -rf "$xkb"' EXIT
cp -r /usr/share/X11/xkb/. "$xkb"
printf 'default partial alphanumeric_keys modifier_keys\nxkb_symbols "basic" {\n    include "de(basic)"\n};\n' \
  >"$xkb/symbols/us"
xvfb-run -a -s "-screen 0 1024x768x24 -xkbdir $xkb" "$@"
