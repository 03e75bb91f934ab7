#!/usr/bin/env bash
# Packages velmora_env_common and velmora_builtin_sdk_macros as a registry
# would receive them (cargo verifies that each builds from its .crate), checks
# what the macro crate carries, then builds a crate in a temporary folder that
# depends on the unpacked .crate files alone: the example host's sources and
# its example test, so the contracts are compiled and called.
set -euo pipefail
rust_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CARGO_TARGET_DIR="$work/target"

cd "$rust_dir"
list="$(cargo package --offline --allow-dirty --list -p velmora_builtin_sdk_macros)"
for wanted in build.rs cxx_build.rs core/abi/abi.h core/abi/abi.cpp core/lib/CMakeLists.txt; do
  grep -qx "$wanted" <<<"$list" || { echo "the package lacks $wanted"; exit 1; }
done
if grep -E '_test\.|_test_support\.|(^|/)(testing|tests|fuzz|bench)/' <<<"$list"; then
  echo "the package carries the files above, which belong to the tests"
  exit 1
fi
cargo package --offline --allow-dirty -p velmora_env_common -p velmora_builtin_sdk_macros

mkdir "$work/unpacked"
for crate in "$CARGO_TARGET_DIR"/package/*.crate; do
  tar -xzf "$crate" -C "$work/unpacked"
  echo "$(basename "$crate"): $(wc -c <"$crate") bytes, $(tar -tzf "$crate" | grep -vc '/$') files"
done

consumer="$work/consumer"
mkdir -p "$consumer/tests"
cp -r "$rust_dir/velmora_host/src" "$consumer/src"
cp "$rust_dir/velmora_host/tests/example.rs" "$consumer/tests/"
cat >"$consumer/Cargo.toml" <<TOML
[package]
name = "velmora_consumer"
version = "0.0.0"
edition = "2021"

[lib]
name = "velmora_host"

[dependencies]
velmora_env_common = { path = "$work/unpacked/velmora_env_common-0.1.0" }
velmora_builtin_sdk_macros = { path = "$work/unpacked/velmora_builtin_sdk_macros-0.1.0" }

[workspace]
TOML
cd "$consumer"
cargo test --offline --test example
cargo run --offline --quiet --bin velmora-example
