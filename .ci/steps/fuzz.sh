#!/usr/bin/env bash
# CI: each fuzz target for a bounded time (FUZZ_SECONDS, 60 by default), starting from the seed
# corpus kept in fuzz/corpus/; any finding, crash, leak or stalled input fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup.sh
out="${FUZZ_BUILD:-build-fuzz}"
fuzz/build.sh "$out"
seconds="${FUZZ_SECONDS:-60}"
for target in editing names terminal; do
  binary="$out/${target}_fuzzer"
  [ -x "$binary" ] || continue
  work="$out/corpus-$target"
  mkdir -p "$work"
  extra=()
  [ -e "fuzz/$target.dict" ] && extra+=("-dict=fuzz/$target.dict")
  echo "== fuzzing $target for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/finding-$target-" "${extra[@]}" "$work" "fuzz/corpus/$target"
done
