#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/targets.txt with clang, libFuzzer and the sanitizers, from the
# same CMake description as tpedit. Usage: fuzz/build.sh [OUT_DIR]   (default build-fuzz)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-fuzz}"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DTPEDIT_FUZZ=ON >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}" --target fuzzers
echo "fuzz targets in $out"
