#!/usr/bin/env bash
# The web page: built with Debian's emscripten and tested in Debian's headless chromium through
# playwright-core (from npm, pointed at that chromium; no browser is downloaded).
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
./scripts/setup.sh scripts/packages/web/build.txt scripts/packages/web/test.txt
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends npm
fi
# The reference the page is compared with comes from the native build, and so does the
# command line whose exports the page's are compared with.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTPEDIT_WERROR=ON >/dev/null
timeout 600 cmake --build build -j "$(nproc)" --target web_reference tpedit
timeout 600 make -f src/hosts/web/web.mk -j "$(nproc)"
cd tests/web
timeout 300 npm ci --no-audit --no-fund
timeout 300 node --test --test-reporter=spec
