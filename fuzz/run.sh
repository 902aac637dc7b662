#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds, all at once (one
# core each), on a working corpus in the build folder that starts from the
# seeds in fuzz/corpus/. Prints each target's executions, corpus and coverage;
# non-zero when a target found a failing input (kept in the build folder).
#
#   fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
targets=(number_text settings_file)

pids=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzzer"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary not built" >&2
    exit 1
  fi
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/crashes"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict="$root/fuzz/$target.dict" -artifact_prefix="$work/crashes/" \
    "$work/corpus" "$root/fuzz/corpus/$target" > "$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work="$build/fuzz-work/$target"
  if ! wait "${pids[$i]}"; then
    status=1
    echo "fuzz: $target FAILED; input kept in $work/crashes/" >&2
    grep -E "property failed|ERROR:|SUMMARY:" "$work/log" | head -5 >&2
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | tail -1)
  coverage=$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\) corp: \([^ ]*\).*/cov \1, features \2, corpus \3/p' <<< "$done_line")
  echo "fuzz: $target: ${seconds} s, ${executions:-?} executions, ${coverage:-no summary}"
done
exit $status
