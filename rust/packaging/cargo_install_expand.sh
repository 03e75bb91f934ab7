#!/usr/bin/env bash
# Installs velmora-expand the Rust way into a temporary root, offline, and
# runs the installed binary: its version, and one expansion through the core.
set -euo pipefail
rust_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cargo install --offline --path "$rust_dir/velmora_expand" --root "$work/root" \
  --target-dir "$work/target"
tool="$work/root/bin/velmora-expand"
"$tool" --version | grep -x 'velmora-expand [0-9][0-9.]*'
printf 'pub struct Pair { a: u32, b: u32 }\n' >"$work/pair.rs"
"$tool" --macro derive --no-format "$work/pair.rs" | grep -q 'impl velmora_env_common::Compare<Pair> for crate::Host'
echo "installed velmora-expand runs"
