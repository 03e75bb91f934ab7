#!/usr/bin/env bash
# long_runs.sh [SECONDS] [WORK_DIR]: runs every harness of the fuzz preset at
# once for SECONDS (600 by default), each growing its own corpus in
# WORK_DIR/corpus/<harness> (build/fuzz/long by default, kept between runs)
# from the committed seeds, then prints each corpus's size and any crashing
# inputs, which land in WORK_DIR/artifacts/<harness>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
work=${2:-$root/build/fuzz/long}
harnesses=(lexer contracttype derive contractimpl abi)

pids=()
for harness in "${harnesses[@]}"; do
  mkdir -p "$work/corpus/$harness" "$work/artifacts/$harness"
  dict=()
  [ "$harness" != abi ] && dict=(-dict="$root/fuzz/rust.dict")
  "$root/build/fuzz/fuzz/fuzz_$harness" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=20 "${dict[@]}" -artifact_prefix="$work/artifacts/$harness/" -print_final_stats=1 \
    "$work/corpus/$harness" "$root/fuzz/corpus/$harness" >"$work/$harness.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

printf '%-14s %9s %10s %12s %8s\n' harness inputs bytes executions crashes
for harness in "${harnesses[@]}"; do
  corpus=$work/corpus/$harness
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$harness.log" | grep -o '[0-9]*$' || echo "?")
  printf '%-14s %9s %10s %12s %8s\n' "$harness" "$(find "$corpus" -type f | wc -l)" \
    "$(du -sb "$corpus" | cut -f1)" "$runs" "$(find "$work/artifacts/$harness" -type f | wc -l)"
done
find "$work/artifacts" -type f
exit $status
