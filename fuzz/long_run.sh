#!/usr/bin/env bash
# A long fuzzing session: one target in parallel jobs for a while, then the total of fuzzed
# actions the jobs played. Usage: fuzz/long_run.sh TARGET JOBS SECONDS [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="$1" jobs="$2" seconds="$3"
out="${4:-$root/build-fuzz}"
"$root/fuzz/build.sh" "$out" >/dev/null
# The target's max_len in fuzz/targets.txt, else 4096.
max_len=$(grep "^$target " "$root/fuzz/targets.txt" | grep -o 'max_len=[0-9]*' | cut -d= -f2)
run="$out/long-$target"
mkdir -p "$run/corpus"
extra=()
[ -e "$root/fuzz/$target.dict" ] && extra+=("-dict=$root/fuzz/$target.dict")
start=$(date +%s)
status=0
(cd "$run" && "$out/${target}_fuzzer" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -timeout=20 \
  -rss_limit_mb=4096 -max_len="${max_len:-4096}" -artifact_prefix="$run/finding-" "${extra[@]}" corpus "$root/fuzz/corpus/$target") \
  >"$run/driver.log" 2>&1 || status=$?
end=$(date +%s)
# Each job prints its running total; the last line of each log is its final count.
total=0
for log in "$run"/fuzz-*.log; do
  count=$(grep -o 'tpedit-fuzz: [0-9]* actions' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  total=$((total + count))
done
findings=$(find "$run" -maxdepth 1 -name 'finding-*' | wc -l)
echo "$target: $total actions in $((end - start)) s over $jobs jobs, $findings findings, exit $status"
[ "$findings" -eq 0 ] && [ "$status" -eq 0 ]
