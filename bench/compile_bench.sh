#!/usr/bin/env bash
# compile_bench.sh [--cold-only | --rustc-only | --ide-only] [N] [RUNS]: what
# the macros cost inside the compiler. With --cold-only, step 3 alone (RUNS
# as the second argument); with --rustc-only, step 2 alone; with --ide-only,
# step 5 alone.
#
#  1. `cargo check` of a generated crate (N structs, N/4 enums, N/10 impl
#     blocks; N=1000 by default), only that crate (its dependencies built
#     beforehand), without incremental compilation, in two forms, the pairs
#     interleaved, medians of RUNS runs (5 by default): (a) with the macros,
#     (b) with their expansion written out as source by velmora-expand. The
#     overhead of the macros is a - b.
#  2. With a nightly toolchain (skipped otherwise), the cost of the macros
#     inside rustc above the expanded source, beside the same cost of the
#     crate written on bench/syn_yardstick's macros, as a ratio to it: by
#     rustc's own timings of its parse and expansion passes (medians of RUNS
#     interleaved runs of the three crates on the CPUs RUSTC_CPUS, 0,1 by
#     default), then by instructions inside those passes (callgrind, one run
#     of each).
#  3. A cold `cargo build` of the adapter crate (C++ core included) beside
#     one of bench/syn_yardstick, the same macros on syn, quote and
#     proc-macro2: release and dev, on two CPUs (COLD_CPUS, 0,1 by default;
#     -j 2) and on eight (COLD_CPUS_8, 0-7 by default; -j 8), a fresh target
#     folder each run, RUNS interleaved pairs, medians of the wall and CPU
#     (user + system) times.
#  4. Peak memory of `velmora-expand --tokens` on 10 MB inputs.
#  5. In the IDE's proc-macro server (the ide_server test, skipped where the
#     toolchain has none), one expansion of the example host's `impl Math`
#     beside the same with bench/syn_yardstick's macro, both built as cargo
#     builds them for an IDE (the dev profile), and their ratio.
#
# Everything it writes goes to build/compile_bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=all
case ${1:-} in
  --cold-only) mode=cold && shift ;;
  --rustc-only) mode=rustc && shift ;;
  --ide-only) mode=ide && shift ;;
esac
n=${1:-1000}
runs=${2:-5}
work=$root/build/compile_bench
expand_tool=$root/build/bench/tools/expand/velmora-expand
rustc_cpus=${RUSTC_CPUS:-0,1}
export CARGO_TARGET_DIR=$work/target
export CARGO_INCREMENTAL=0

# Every step sets the macros beside the yardstick, whose crates come from
# Debian's packaged sources; without them cargo's failure would be hidden in
# a step's discarded output.
registry=$(sed -n 's/^directory = "\(.*\)"$/\1/p' "$root/bench/syn_yardstick/.cargo/config.toml")
if ! compgen -G "$registry/syn-1.*" >/dev/null; then
  echo "compile_bench: the yardstick needs syn 1, quote and proc-macro2 in $registry:" >&2
  echo "  apt-get install librust-syn-dev librust-quote-dev librust-proc-macro2-dev" >&2
  exit 1
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# cold_build DIR PROFILE CPUS JOBS ARGS...: "WALL CPU" of one `cargo build` in
# DIR on the CPUs CPUS (a taskset list) with -j JOBS and an empty target folder.
cold_build() {
  local dir=$1 profile=$2 cpus=$3 jobs=$4 target
  shift 4
  target=$(mktemp -d)
  (cd "$dir" && CARGO_TARGET_DIR=$target /usr/bin/time -f '%e %U %S' taskset -c "$cpus" \
    cargo build --offline -q -j "$jobs" --profile "$profile" "$@" 2>&1 >/dev/null) |
    tail -1 | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }'
  rm -rf "$target"
}
# cold_row PROFILE NAME SAMPLES...: the medians of wall and CPU, then the runs.
cold_row() {
  local profile=$1 name=$2
  shift 2
  printf '%-8s %-14s %7.2f %7.2f   [%s]\n' "$profile" "$name" \
    "$(printf '%s\n' "$@" | cut -d' ' -f1 | median)" "$(printf '%s\n' "$@" | cut -d' ' -f2 | median)" \
    "$(printf '%s\n' "$@" | tr ' \n' '/ ' | sed 's/ $//')"
}

# cold_builds JOBS CPUS: step 3 on the CPUs CPUS with -j JOBS, the cold builds
# and their table.
cold_builds() {
  local jobs=$1 cpus=$2
  echo "== cold build of the adapter crate beside the syn yardstick (CPUs $cpus, -j $jobs, $runs pairs each, interleaved)"
  declare -A cold_runs
  for _ in $(seq "$runs"); do
    for profile in release dev; do
      cold_runs[$profile ours]+="$(cold_build "$root/rust" "$profile" "$cpus" "$jobs" -p velmora_builtin_sdk_macros);"
      cold_runs[$profile syn]+="$(cold_build "$root/bench/syn_yardstick" "$profile" "$cpus" "$jobs");"
    done
  done
  printf '%-8s %-14s %7s %7s   %s\n' profile crate 'wall s' 'cpu s' '[wall/cpu of each run]'
  local rows=()
  for profile in release dev; do
    IFS=';' read -ra ours <<<"${cold_runs[$profile ours]}"
    IFS=';' read -ra yardstick <<<"${cold_runs[$profile syn]}"
    rows+=("$(cold_row "$profile" adapter "${ours[@]}")" "$(cold_row "$profile" syn-yardstick "${yardstick[@]}")")
    printf '%s\n' "${rows[@]: -2}"
  done
  # The adapter's medians over the yardstick's, which carry over to a
  # machine of another speed better than seconds do.
  printf '%s\n' "${rows[@]}" | awk -v jobs="$jobs" '{ wall[$1, $2] = $3; cpu[$1, $2] = $4 }
    END { for (p = 1; p <= 2; p++) { profile = p == 1 ? "release" : "dev"
            printf "%-8s adapter/yardstick on %d CPUs: wall %.2fx, cpu %.2fx\n", profile, jobs,
              wall[profile, "adapter"] / wall[profile, "syn-yardstick"], cpu[profile, "adapter"] / cpu[profile, "syn-yardstick"] } }'
}

# Step 3 on two CPUs and on eight.
all_cold_builds() {
  cold_builds 2 "${COLD_CPUS:-0,1}"
  cold_builds 8 "${COLD_CPUS_8:-0-7}"
  echo "(target: on two CPUs, the adapter's wall at most 1.1x the yardstick's and its CPU at most 1.5x;"
  echo " on eight, its wall at most 0.8x the yardstick's)"
}

# ide_server_cost: step 5.
ide_server_cost() {
  echo "== one expansion of impl Math in the IDE's proc-macro server, beside the syn yardstick"
  (cd "$root/bench/syn_yardstick" && cargo build --offline -q)
  (cd "$root/rust" && env -u CARGO_TARGET_DIR VELMORA_IDE_YARDSTICK="$work/target/debug/libsyn_yardstick.so" \
    cargo test --offline -q -p velmora_ui_tests --test ide_server expansions_in_the_server_are_the_tools \
    -- --nocapture 2>&1) | grep -E '^(one expansion|the same with)|ignored' || true
}

if [[ $mode == cold ]]; then
  all_cold_builds
  exit
fi
if [[ $mode == ide ]]; then
  ide_server_cost
  exit
fi

echo "== building velmora-expand (preset bench)"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench --target velmora-expand >/dev/null)

python3 "$root/bench/gen_bench_crate.py" "$work" "$n"
"$expand_tool" --no-format "$work/with_macros/src/lib.rs" >"$work/expanded/src/lib.rs"
printf 'source: (a) %s bytes, (b) %s bytes\n' "$(stat -c %s "$work/with_macros/src/lib.rs")" \
  "$(stat -c %s "$work/expanded/src/lib.rs")"

elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f\n", e - s }'; }
# check CRATE: "WALL CPU", the seconds of one `cargo check` of CRATE alone,
# elapsed and on the processor (user + system, the compiler included). The
# processor time is the steadier figure on a busy machine.
check() {
  touch "$work/$1/src/lib.rs"
  (cd "$work" && /usr/bin/time -f '%e %U %S' cargo check --offline -q -p "bench_$1" 2>&1 >/dev/null) |
    tail -1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
# report NAME COLUMN: median and runs of one column of the a and b samples.
report() {
  local a b
  a=$(printf '%s\n' "${a_runs[@]}" | cut -d' ' -f"$2" | median)
  b=$(printf '%s\n' "${b_runs[@]}" | cut -d' ' -f"$2" | median)
  printf '%s (a) with macros:     %.3f s   [%s]\n' "$1" "$a" "$(printf '%s\n' "${a_runs[@]}" | cut -d' ' -f"$2" | tr '\n' ' ')"
  printf '%s (b) expanded source: %.3f s   [%s]\n' "$1" "$b" "$(printf '%s\n' "${b_runs[@]}" | cut -d' ' -f"$2" | tr '\n' ' ')"
  awk -v n="$1" -v a="$a" -v b="$b" 'BEGIN { printf "%s overhead a - b:      %.3f s = %.1f%% of b (target: at most 10%%)\n", n, a - b, 100 * (a - b) / b }'
}

# cargo_checks: step 1.
cargo_checks() {
  echo "== cargo check, N=$n ($runs runs each, interleaved)"
  check with_macros >/dev/null
  check expanded >/dev/null
  a_runs=() b_runs=()
  for _ in $(seq "$runs"); do
    a_runs+=("$(check with_macros)")
    b_runs+=("$(check expanded)")
  done
  report wall 1
  report cpu 2
}

# rustc_nightly CRATE ARGS...: `cargo +nightly rustc` of CRATE alone (its
# dependencies built beforehand) on the CPUs RUSTC_CPUS, with ARGS for rustc.
# proc-macro2 would take nightly's unstable span API, whose features it names
# as they were in its day; allowing only the one that still exists keeps it on
# the stable API that the yardstick is measured with everywhere else.
rustc_nightly() {
  local crate=$1
  shift
  touch "$work/$crate/src/lib.rs"
  (cd "$work" && CARGO_TARGET_DIR=$work/target-nightly RUSTFLAGS=-Zallow-features=proc_macro_span \
    taskset -c "$rustc_cpus" cargo +nightly rustc --offline -q -p "bench_$crate" --profile check -- "$@" 2>&1)
}
# cost_row NAME A B YARDSTICK: a figure of each crate, the costs of the macros
# and the yardstick above the expanded source, and their ratio.
cost_row() {
  awk -v n="$1" -v a="$2" -v b="$3" -v y="$4" 'BEGIN {
    printf "%-26s macros %s, expanded %s, yardstick %s: above the expanded source %.4g vs %.4g, ratio %.3f\n",
      n, a, b, y, a - b, y - b, (a - b) / (y - b) }'
}
# rustc_cost: step 2, the cost of the macros inside rustc above the expanded
# source, as a ratio to the yardstick's: by time (parse + expansion passes,
# medians of RUNS interleaved runs) and by instructions (callgrind, counting
# inside rustc's parse and expansion only).
rustc_cost() {
  if ! cargo +nightly --version >/dev/null 2>&1; then
    echo "== (no nightly toolchain: rustc's pass timings skipped)"
    return
  fi
  local crates=(with_macros expanded with_yardstick) crate
  echo "== inside rustc (+nightly -Z time-passes, CPUs $rustc_cpus, $runs runs each, interleaved)"
  for crate in "${crates[@]}"; do rustc_nightly "$crate" >/dev/null; done
  declare -A seconds
  for _ in $(seq "$runs"); do
    for crate in "${crates[@]}"; do
      seconds[$crate]+="$(rustc_nightly "$crate" -Z time-passes |
        awk '$1 == "time:" { t[$NF] = $2 + 0 } END { printf "%.3f\n", t["parse_crate"] + t["expand_crate"] }') "
    done
  done
  local medians=()
  for crate in "${crates[@]}"; do
    printf '%-15s parse + expand [%s]\n' "$crate" "${seconds[$crate]% }"
    medians+=("$(printf '%s\n' ${seconds[$crate]} | median)")
  done
  cost_row "seconds (medians):" "${medians[@]}"
  echo "(target: at most 0.4 times the yardstick's, aim 0.3)"
  if ! command -v valgrind >/dev/null; then
    echo "== (no valgrind: instruction counts skipped)"
    return
  fi
  # The wrapper runs the measured crate's rustc under callgrind and every
  # other rustc as it is.
  cat >"$work/callgrind-rustc.sh" <<'WRAPPER'
#!/usr/bin/env bash
rustc=$1
shift
case " $* " in
  *" --crate-name bench_"*) exec valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --collect-atstart=no '--toggle-collect=*parse_crate_from_file*' \
    '--toggle-collect=*MacroExpander*expand_crate*' "$rustc" "$@" ;;
esac
exec "$rustc" "$@"
WRAPPER
  chmod +x "$work/callgrind-rustc.sh"
  echo "== instructions inside rustc's parse and expansion (callgrind, -Z no-analysis)"
  local counts=()
  for crate in "${crates[@]}"; do
    counts+=("$(RUSTC_WRAPPER=$work/callgrind-rustc.sh rustc_nightly "$crate" -Z no-analysis |
      awk '/Collected :/ { print $NF }')")
  done
  cost_row "instructions:" "${counts[@]}"
  echo "(target: at most 0.45 times the yardstick's)"
}

if [[ $mode == all ]]; then
  cargo_checks
fi
rustc_cost
if [[ $mode == rustc ]]; then
  exit
fi
all_cold_builds

echo "== peak memory of velmora-expand --tokens on 10 MB inputs"
python3 - "$work" <<'PY'
import sys, pathlib
work = pathlib.Path(sys.argv[1])
size = 10 * 1024 * 1024
def write(name, head, line_of, tail="}\n"):
    lines, body = [], len(head)
    while body < size:
        line = line_of(len(lines))
        lines.append(line); body += len(line)
    (work / name).write_text(head + "".join(lines) + tail)
write("big_struct.rs", "pub struct Big {\n", lambda i: f"    pub field_{i:07}: u32,\n")
write("big_enum.rs", "pub enum Big {\n", lambda i: f"    V{i:07}(u64),\n")
write("big_impl.rs", "impl Big {\n",
      lambda i: f"    pub fn m{i:07}(host: &Host, a: u32) -> Result<u32, HostError> {{ Ok(a) }}\n")
PY
# Each run is capped at 16 GB of address space, so that a blow-up cannot take
# the machine down with it. Each input names its target, in multiples of the
# input: the enum's generated text alone is about 44 times its input.
for input in contracttype:big_struct:20 derive:big_struct:20 derive:big_enum:60 contractimpl:big_impl:20; do
  macro=${input%%:*} rest=${input#*:}
  name=${rest%%:*} target=${rest#*:}
  file=$work/$name.rs
  bytes=$(stat -c %s "$file")
  read -r peak_kb status < <(ulimit -v $((16 * 1024 * 1024)) &&
    /usr/bin/time -f '%M %x' "$expand_tool" --macro "$macro" --tokens "$file" 2>&1 >/dev/null | tail -1)
  awk -v m="$macro $name" -v kb="$peak_kb" -v bytes="$bytes" -v status="$status" -v target="$target" 'BEGIN {
    printf "%-24s %5.1f MB input, peak %7.1f MB = %6.1fx the input (target: at most %sx)%s\n", m,
      bytes / 1048576, kb / 1024, kb * 1024 / bytes, target, status == 0 ? "" : " FAILED (exit " status ")" }'
done
ide_server_cost
