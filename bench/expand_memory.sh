#!/usr/bin/env bash
# expand_memory.sh [MB]: the peak memory of velmora-expand expanding one
# generated source file of about MB megabytes (100 by default), the crate of
# gen_bench_crate.py written as a single file, with --no-format and through
# rustfmt. Builds the tool with the bench preset; writes to
# build/expand_memory/.
#
# The tool's own peak is its VmHWM, read from /proc while it runs; the peak of
# the whole run (GNU time's maximum resident set size, the largest of the
# tool and the rustfmt runs it waits for) is printed beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-100}
work=$root/build/expand_memory
mkdir -p "$work"

cmake --preset bench >/dev/null
cmake --build --preset bench --target velmora-expand >/dev/null
tool=$root/build/bench/tools/expand/velmora-expand
input=$work/input.rs

python3 - "$root/bench" "$input" "$megabytes" <<'PY'
import pathlib, sys
sys.path.insert(0, sys.argv[1])
import gen_bench_crate
target = int(sys.argv[3]) * 1024 * 1024
# The source grows linearly with N; one small crate gives the rate.
per_item = len(gen_bench_crate.source(1000)) / 1000
pathlib.Path(sys.argv[2]).write_text(gen_bench_crate.source(int(target / per_item)))
PY

# run LABEL ARGS...: one expansion of the input with its output to a file.
run() {
  local label=$1
  shift
  local output=$work/output.rs start=$SECONDS
  /usr/bin/time -f '%M %x' -o "$work/time.txt" "$tool" "$@" "$input" >"$output" 2>"$work/stderr.txt" &
  local timer=$! tool_peak_kb=0 pid=""
  while kill -0 "$timer" 2>/dev/null; do
    [ -z "$pid" ] && pid=$(pgrep -P "$timer" -x velmora-expand || true)
    if [ -n "$pid" ]; then
      local hwm
      hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$hwm" ] && tool_peak_kb=$hwm
    fi
    sleep 0.1
  done
  wait "$timer" || true
  read -r run_peak_kb status <"$work/time.txt"
  awk -v label="$label" -v input="$(stat -c %s "$input")" -v output="$(stat -c %s "$output")" \
    -v tool="$tool_peak_kb" -v run="$run_peak_kb" -v status="$status" -v seconds=$((SECONDS - start)) 'BEGIN {
    printf "%-16s %6.1f MB input, %7.1f MB output, %4d s: velmora-expand peak %7.1f MB = %4.1fx the input; whole run %7.1f MB%s\n",
      label, input / 1048576, output / 1048576, seconds, tool / 1024, tool * 1024 / input, run / 1024,
      status == 0 ? "" : " FAILED (exit " status ")" }'
}

echo "== peak memory of velmora-expand on one file"
run "--no-format" --no-format
if command -v rustfmt >/dev/null; then
  run "through rustfmt"
else
  echo "through rustfmt: skipped, rustfmt is not on PATH"
fi
