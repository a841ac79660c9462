#!/usr/bin/env bash
# The DOS program: build TPEDIT.COM and the key feeder, then play every key script both on the
# emulated PC and in DOSBox and compare them (tests/dos). Each DOSBox run has its own time limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
make dos
./scripts/setup.sh scripts/packages/test-*.txt  # the comparison runs in the test binary
make build CMAKE_FLAGS="-DTPEDIT_WERROR=ON"
TPEDIT_DOS_BUILD="$PWD/build-dos" timeout 600 ctest --test-dir build -R '^(Scripts/DosDifferential|Readings/DosReplay)\.' \
  --output-on-failure --no-tests=error -j "$(nproc)"
