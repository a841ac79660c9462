#!/usr/bin/env bash
# Installs the Debian packages that scripts/packages/*.txt list and that are not installed yet;
# given lists instead, those (run-*.txt for make run, test-*.txt for make test, the web page's in
# scripts/packages/web/). With --list first it only prints the packages the lists name.
set -euo pipefail
cd "$(dirname "$0")/.."
list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(scripts/packages/*.txt)
mapfile -t wanted < <(grep -hv '^\s*#' "${lists[@]}" | awk 'NF {print $1}' | sort -u)
if $list_only; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
