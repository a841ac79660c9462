#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer:
# the editor core, the emulated PC and the hosts the targets drive, compiled here with clang
# (the main build uses g++). Usage: fuzz/build.sh [OUT_DIR]   (default build-fuzz)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-fuzz}"
mkdir -p "$out/obj"
CXX="${CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all
  -I"$root/src" -I"$root/fuzz" -Wall -Wextra)
# As in the main build: the core has neither exceptions nor RTTI but keeps unwind tables, so
# that the scripted host can end a run from inside it.
core_flags=(-fno-exceptions -fno-rtti -funwind-tables)

core=()
while read -r folder; do core+=("$root/$folder"/*.cpp); done < "$root/src/core/folders.txt"
rest=("$root"/src/pc/machine.cpp "$root"/src/pc/dosfiles.cpp "$root"/src/pc/keyboard.cpp "$root"/src/pc/display.cpp "$root"/src/text/cp437.cpp "$root"/src/text/colour.cpp "$root"/src/hosts/recovery.cpp
  "$root"/src/hosts/editorentry.cpp "$root"/src/files/durable.cpp
  "$root"/src/hosts/scripted/*.cpp "$root"/fuzz/fuzz_support.cpp)
# The text-art readers and writers (not the files, the PNG or the commands, which need libpng
# and FreeType): a target for each importer and one for SAUCE.
formats=()
for name in page sauce bin xbin ansi text; do formats+=("$root/src/formats/$name.cpp"); done
# The terminal host, whose decoder has a target of its own once it exists.
terminal=()
for source in "$root"/src/hosts/terminal/*.cpp; do
  [ -e "$source" ] && terminal+=("$source")
done

compile() {  # source object extra-flags...
  local source="$1" object="$2"
  shift 2
  if [ ! -e "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$root/src" "$root/fuzz" -name '*.h' -newer "$object" -print -quit)" ]; then
    "$CXX" "${flags[@]}" "$@" -c "$source" -o "$object"
  fi
}
objects=()
pids=()
start_compile() {  # source extra-flags...
  local source="$1"
  shift
  local object="$out/obj/$(echo "${source#"$root"/}" | tr / _).o"
  objects+=("$object")
  compile "$source" "$object" "$@" &
  pids+=($!)
}
# Coverage guides the fuzzer through the code under test, not through the harness.
for source in "${core[@]}"; do start_compile "$source" -fsanitize=fuzzer-no-link "${core_flags[@]}"; done
for source in "${rest[@]}" "${terminal[@]}"; do
  case "$source" in
    "$root"/src/pc/* | "$root"/src/hosts/terminal/*) start_compile "$source" -fsanitize=fuzzer-no-link ;;
    *) start_compile "$source" ;;
  esac
done
formats_start=${#objects[@]}
for source in "${formats[@]}"; do start_compile "$source" -fsanitize=fuzzer-no-link; done
for pid in "${pids[@]}"; do wait "$pid"; done
formats_objects=("${objects[@]:formats_start}")
objects=("${objects[@]:0:formats_start}")

link() {  # target objects...
  local target="$1"
  shift
  "$CXX" "${flags[@]}" -c "$root/fuzz/$target.cpp" -o "$out/obj/$target.o"
  "$CXX" "${flags[@]}" -fsanitize=fuzzer "$out/obj/$target.o" "$@" -lpthread -o "$out/$target"
}
common=()
for object in "${objects[@]}"; do
  case "$object" in *src_hosts_terminal_*) ;; *) common+=("$object") ;; esac
done
link editing_fuzzer "${common[@]}"
[ -e "$root/fuzz/names_fuzzer.cpp" ] && link names_fuzzer "${common[@]}"
if [ -e "$root/src/hosts/terminal/decoder.cpp" ]; then
  link terminal_fuzzer "${objects[@]}"
fi
# The format targets need the CP437 table, the terminal's colour names and the palette.
format_support=()
for object in "${objects[@]}"; do
  case "$object" in *src_text_cp437.cpp.o | *src_text_colour.cpp.o | *src_pc_display.cpp.o) format_support+=("$object") ;; esac
done
for target in ansi bin xbin sauce; do
  link "${target}_fuzzer" "${formats_objects[@]}" "${format_support[@]}"
done
echo "fuzz targets in $out"
