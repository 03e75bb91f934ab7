#!/usr/bin/env bash
# smoke.sh HARNESS SEED_DIR SECONDS: runs a libFuzzer harness from its seed
# corpus for SECONDS. New inputs go to a scratch folder, so the committed
# corpus only changes when someone merges into it on purpose.
set -euo pipefail
harness=$1 seeds=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$harness" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
  -artifact_prefix="$scratch/" "$scratch" "$seeds"
