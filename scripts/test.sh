#!/usr/bin/env bash
# Runs every test: the formatting check, the C++ core's unit tests and the
# tests that drive rustc through cargo, all from ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require.sh
require cmake ninja g++ ar cargo rustc clang-format rustfmt gtest

scripts/check-format.sh

preset=${VELMORA_PRESET:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
