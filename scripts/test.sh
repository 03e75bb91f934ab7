#!/usr/bin/env bash
# Runs every test, stage by stage: the formatting check; the core's unit
# tests, the tool's golden tests and the tests that drive rustc through cargo
# (default preset); the corpus of real crates; the crates built and tested
# with Debian's older rustc and cargo for the minimum Rust version (skipped
# where those cannot be installed); then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with a 30-second smoke run
# of each fuzz harness (fuzz preset, clang); last the thread test under
# ThreadSanitizer.
#
# Every stage runs even when an earlier one failed. A stage starts with a
# `== stage: NAME` line and its output is kept in build/test-logs/NAME.log
# too. Tests count one by one, the cargo tests among them (doctests
# included) rather than the one ctest test that runs them. The end lists
# what failed; the last line is `N passed, M failed` (`, K skipped` added
# when tests were skipped), and the exit status is non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
source scripts/require.sh

logs=build/test-logs
passed=0 failed=0 skipped=0
failures=()

# tally < RECORDS: adds records of the form `passed N`, `skipped N` or
# `failed N WHAT` (N failures, described by WHAT) to the totals.
tally() {
  local kind count what
  while read -r kind count what; do
    case $kind in
      passed) passed=$((passed + count)) ;;
      skipped) skipped=$((skipped + count)) ;;
      failed) failed=$((failed + count)) failures+=("$what") ;;
    esac
  done
}

# run_logged STAGE COMMAND...: runs COMMAND with its output shown and added
# to the stage's log; returns COMMAND's exit status.
run_logged() {
  local log=$logs/$1.log
  shift
  "$@" 2>&1 | tee -a "$log"
  return "${PIPESTATUS[0]}"
}

# in_stage NAME BODY...: runs the stage function BODY under a header and
# reports the stage's own totals after it. A stage whose body fails without
# recording a failure counts one.
in_stage() {
  local name=$1 status=0
  shift
  local before=("$passed" "$failed" "$skipped" "$SECONDS")
  echo "== stage: $name"
  : >"$logs/$name.log"
  "$@" || status=$?
  if [ "$status" -ne 0 ] && [ "$failed" -eq "${before[1]}" ]; then
    tally <<<"failed 1 $name: exited with status $status (see $logs/$name.log)"
  fi
  echo "== end of stage $name: $((passed - before[0])) passed," \
    "$((failed - before[1])) failed, $((skipped - before[2])) skipped" \
    "in $((SECONDS - before[3])) s"
}

# check_stage NAME COMMAND...: a stage that passes or fails as a whole (a
# failure is described by its last line), unless that line reads
# `N passed, M failed[, K skipped]`, which then counts.
check_stage() {
  in_stage "$1" run_check "$@"
}

run_check() {
  local name=$1 status=0
  shift
  run_logged "$name" "$@" || status=$?
  local totals='^([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$' last_line
  last_line=$(tail -n 1 "$logs/$name.log")
  if [[ $last_line =~ $totals ]]; then
    tally <<<"passed ${BASH_REMATCH[1]}
skipped ${BASH_REMATCH[4]:-0}"
    [ "${BASH_REMATCH[2]}" -gt 0 ] &&
      tally <<<"failed ${BASH_REMATCH[2]} $name: ${BASH_REMATCH[2]} failed (see $logs/$name.log)"
  elif [ "$status" -eq 0 ]; then
    tally <<<"passed 1"
  else
    tally <<<"failed 1 $name: ${last_line:-no output} (see $logs/$name.log)"
  fi
  return "$status"
}

# preset_stage PRESET [BUILD_ARG... [-- CTEST_ARG...]]: configures and builds
# the CMake preset and runs its ctest. A configure or build that fails counts
# as one failure, and its tests are not run.
preset_stage() {
  in_stage "$1" run_preset "$@"
}

run_preset() {
  local preset=$1 build_args=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    build_args+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  local log=$logs/$preset.log
  if ! cmake --preset "$preset" >>"$log" 2>&1; then
    tail -n 20 "$log"
    tally <<<"failed 1 $preset: configure failed (see $log)"
    return 1
  fi
  if ! run_logged "$preset" cmake --build --preset "$preset" "${build_args[@]}"; then
    local first_error
    first_error=$(sed -n 's/^FAILED: //p' "$log" | head -n 1)
    tally <<<"failed 1 $preset: build failed at ${first_error:-an unknown step} (see $log)"
    return 1
  fi
  local status=0
  run_logged "$preset" ctest --preset "$preset" --no-tests=error "$@" || status=$?
  local ctest_log=build/$preset/Testing/Temporary/LastTest.log
  [ -f "$ctest_log" ] || ctest_log=/dev/null
  tally < <(ctest_records "$preset" "$ctest_log" "$log")
  return "$status"
}

# ctest_records PRESET CTEST_LOG STAGE_LOG: tally records for the tests that
# ctest's result lines in STAGE_LOG report. A test whose output in
# CTEST_LOG has cargo's `test result:` lines counts as the tests cargo ran.
ctest_records() {
  awk -v preset="$1" '
    # CTEST_LOG: the output of each test follows `N/M Test: NAME`.
    FILENAME == ARGV[1] && /^[0-9]+\/[0-9]+ Test: / {
      test = substr($0, index($0, "Test: ") + 6)
      next
    }
    FILENAME == ARGV[1] && /^ +Running .*\(.*\)$/ {
      binary = $0
      sub(/.*\//, "", binary)
      sub(/-[0-9a-f]+\)$/, "", binary)
      next
    }
    FILENAME == ARGV[1] && /^ +Doc-tests / { binary = $2 " doctests"; next }
    FILENAME == ARGV[1] && /^test result: / {
      cargo[test] = 1
      for (i = 1; i < NF; i++) {
        if ($(i + 1) ~ /^passed;/) cargo_passed[test] += $i
        if ($(i + 1) ~ /^ignored;/) cargo_ignored[test] += $i
      }
      next
    }
    FILENAME == ARGV[1] && /^test .* \.\.\. FAILED$/ {
      name = $0
      sub(/^test /, "", name)
      sub(/ \.\.\. FAILED$/, "", name)
      failed_tests[test] = failed_tests[test] "\n" binary ": " name
      next
    }
    FILENAME == ARGV[1] && /^error: (could not compile|test failed)/ {
      cargo[test] = 1
      errors[test] = errors[test] (errors[test] == "" ? "" : "; ") substr($0, 8)
      next
    }
    FILENAME == ARGV[1] { next }

    # STAGE_LOG: `N/M Test #K: NAME ....   STATUS   T sec`.
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
      line = $0
      sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", line)
      # Names may hold spaces and dots; ctest pads them with " ...".
      status = line
      sub(/.* \.\.\.+/, "", status)
      name = substr(line, 1, length(line) - length(status))
      sub(/ \.\.\.+$/, "", name)
      sub(/^ *(\*\*\*)?/, "", status)
      sub(/ +[0-9.]+ sec$/, "", status)
      if (name in cargo) {
        print "passed", cargo_passed[name] + 0
        print "skipped", cargo_ignored[name] + 0
        n = split(substr(failed_tests[name], 2), names, "\n")
        for (i = 1; i <= n; i++) print "failed", 1, preset ": " name ": " names[i]
        if (status != "Passed" && n == 0)
          print "failed", 1, preset ": " name " (" status "): " \
            (errors[name] != "" ? errors[name] : "no test failed; see the log")
      } else if (status == "Passed") {
        print "passed", 1
      } else if (status ~ /^Skipped|Disabled/) {
        print "skipped", 1
      } else {
        print "failed", 1, preset ": " name " (" status ")"
      }
    }
  ' "$2" "$3"
}

summarize() {
  echo
  echo "== summary"
  if [ ${#failures[@]} -gt 0 ]; then
    echo "failed:"
    printf '  %s\n' "${failures[@]}"
  fi
  local totals="$passed passed, $failed failed"
  [ "$skipped" -gt 0 ] && totals+=", $skipped skipped"
  echo "$totals"
  [ "$failed" -eq 0 ]
}

mkdir -p "$logs"
if ! (require cmake ninja g++ clang++ ar cargo rustc clang-format rustfmt gtest); then
  tally <<<"failed 1 tools: missing what is named above"
  summarize
  exit
fi

# The stages, one line each: check_stage for a command (a script that ends
# with `N passed, M failed` counts as that), preset_stage for a CMake preset,
# whose stage counts every test registered in its ctest.
check_stage format scripts/check-format.sh
preset_stage default
check_stage corpus scripts/corpus-test.sh build/default/tools/expand/velmora-expand
check_stage msrv scripts/msrv-test.sh
preset_stage fuzz
preset_stage tsan --target threads_test -- -R '^Threads\.'

summarize
