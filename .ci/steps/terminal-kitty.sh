#!/usr/bin/env bash
# tpedit --keys in kitty under Xvfb, driven by xdotool: left and right Shift told apart. The
# packages are large and optional: when they do not install, the step says so and passes.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DEBIAN_FRONTEND=noninteractive
missing=()
for package in kitty xvfb xdotool libgl1-mesa-dri; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! { timeout 300 apt-get update -qq && timeout 600 apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
      >/dev/null 2>&1; then
    echo "kitty test skipped: ${missing[*]} did not install"
    exit 0
  fi
fi
timeout 120 build/tests/tpedit_tests --gtest_filter='TerminalHostInKittyTest.*' --gtest_brief=1
