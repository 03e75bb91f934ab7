#!/usr/bin/env bash
# Packages velmora_env_common and velmora_builtin_sdk_macros as a registry
# would receive them (cargo verifies that each builds from its .crate) and
# checks what they carry: the licence, and of the core only what building
# needs, no tests and no test data. Then, on the unpacked .crate files alone,
# runs each crate's doctests, whose examples bring their own host, and builds
# a crate in a temporary folder that depends on them: the example host's
# sources and its example test, so the contracts are compiled and called.
set -euo pipefail
rust_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CARGO_TARGET_DIR="$work/target"

cd "$rust_dir"
for crate in velmora_builtin_sdk_macros velmora_env_common; do
  list="$(cargo package --offline --allow-dirty --list -p "$crate")"
  [ "$crate" = velmora_builtin_sdk_macros ] && macros_list="$list"
  grep -qx LICENSE <<<"$list" || { echo "the package of $crate lacks LICENSE"; exit 1; }
  if grep -E '_test\.|_test_support\.|\.py$|xid_probe\.rs$|(^|/)(testing|testdata|tests|fuzz|bench)/' <<<"$list"; then
    echo "the package of $crate carries the files above, which belong to the tests or to the table generator"
    exit 1
  fi
done
for wanted in build.rs cxx_build.rs core/abi/abi.h core/abi/abi.cpp core/lib/CMakeLists.txt doc/minimal_host.rs; do
  grep -qx "$wanted" <<<"$macros_list" || { echo "the package of velmora_builtin_sdk_macros lacks $wanted"; exit 1; }
done
cargo package --offline --allow-dirty -p velmora_env_common -p velmora_builtin_sdk_macros

mkdir "$work/unpacked"
for crate in "$CARGO_TARGET_DIR"/package/*.crate; do
  tar -xzf "$crate" -C "$work/unpacked"
  echo "$(basename "$crate"): $(wc -c <"$crate") bytes, $(tar -tzf "$crate" | grep -vc '/$') files"
done

# The macros' doctests take velmora_env_common from the registry, as the
# packaged manifest says; here that is the unpacked package.
unpacked_common="$work/unpacked/velmora_env_common-0.1.0"
(cd "$unpacked_common" && cargo test --offline --doc)
(cd "$work/unpacked/velmora_builtin_sdk_macros-0.1.0" &&
  cargo test --offline --doc --config "patch.crates-io.velmora_env_common.path=\"$unpacked_common\"")

consumer="$work/consumer"
mkdir -p "$consumer/tests"
cp -r "$rust_dir/velmora_host/src" "$consumer/src"
# The consumer renames the macros' dependency, and the crate root restores
# the name that the generated paths use, as the crate's README says.
echo 'extern crate vm as velmora_builtin_sdk_macros;' >>"$consumer/src/lib.rs"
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
vm = { package = "velmora_builtin_sdk_macros", path = "$work/unpacked/velmora_builtin_sdk_macros-0.1.0" }

[workspace]
TOML
cd "$consumer"
cargo test --offline --test example
cargo run --offline --quiet --bin velmora-example
