#!/usr/bin/env bash
# CI: each fuzz target of fuzz/targets.txt for a bounded time (FUZZ_SECONDS, 60 by default),
# starting from the seed corpus kept in fuzz/corpus/; any finding, crash, leak or stalled input
# fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup.sh scripts/packages/run-*.txt scripts/packages/fuzz.txt
out="${FUZZ_BUILD:-build-fuzz}"
fuzz/build.sh "$out"
seconds="${FUZZ_SECONDS:-60}"
# The format targets read small files with no state between runs: a short run covers them.
format_seconds="${FUZZ_FORMAT_SECONDS:-25}"
# The names target runs a dialog for each input: a path on through a file or a name with a
# backslash took it up to about a minute to find (nine runs), so it gets five.
names_seconds="${FUZZ_NAMES_SECONDS:-300}"
mapfile -t targets < <(grep '^[a-z]' fuzz/targets.txt)
for line in "${targets[@]}"; do
  read -r target kind rest <<<"$line"
  case "$target:$kind" in
    names:*) seconds_here="$names_seconds" ;;
    *:host) seconds_here="$seconds" ;;
    *) seconds_here="$format_seconds" ;;
  esac
  max_len=4096
  for field in $rest; do
    case "$field" in max_len=*) max_len="${field#max_len=}" ;; esac
  done
  binary="$out/${target}_fuzzer"
  work="$out/corpus-$target"
  mkdir -p "$work"
  extra=()
  [ -e "fuzz/$target.dict" ] && extra+=("-dict=fuzz/$target.dict")
  echo "== fuzzing $target for ${seconds_here}s"
  "$binary" -max_total_time="$seconds_here" -timeout=20 -rss_limit_mb=4096 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$out/finding-$target-" "${extra[@]}" "$work" "fuzz/corpus/$target"
done
