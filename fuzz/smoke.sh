#!/usr/bin/env bash
# smoke.sh HARNESS SEED_DIR SECONDS [DICT]: runs a libFuzzer harness from its
# seed corpus for SECONDS. New inputs go to a scratch folder, so the committed
# corpus only changes when someone merges into it on purpose; a crashing input
# is kept in the working directory as crash-<sha1> (or leak-, timeout-, oom-).
set -euo pipefail
harness=$1 seeds=$2 seconds=$3
options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$PWD/")
[ $# -ge 4 ] && options+=(-dict="$4")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$harness" "${options[@]}" "$scratch" "$seeds"
