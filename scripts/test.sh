#!/usr/bin/env bash
# Runs every test: the formatting check; the core's unit tests, the tool's
# golden tests and the tests that drive rustc through cargo (default preset);
# then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer with a 30-second smoke run of each fuzz harness
# (fuzz preset, clang); last the thread test under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require.sh
require cmake ninja g++ clang++ ar cargo rustc clang-format rustfmt gtest

scripts/check-format.sh

for preset in default fuzz; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== preset tsan (concurrent expansions)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target threads_test
ctest --preset tsan -R '^Threads\.'
