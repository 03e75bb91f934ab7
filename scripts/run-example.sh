#!/usr/bin/env bash
# The main job: builds the macros (C++ core included) and the example host,
# then calls the example contracts by name and prints what each call gives.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require.sh
require c++ ar cargo rustc

cd rust
exec cargo run --offline --quiet --bin velmora-example
