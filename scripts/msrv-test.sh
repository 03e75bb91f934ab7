#!/usr/bin/env bash
# Builds and tests the crates that claim the minimum Rust version with
# Debian's rustc and cargo packages, which install an older toolchain beside
# rustup's: the macros crate with its doc examples (the minimal host among
# them), velmora_env_common, the example host's library, binary and example
# test, velmora-expand and the build script's tests. Installs the
# packages with apt-get (as root) the first time. Where they cannot be had
# (no apt-get, not root, no network), or Debian's rustc is older than the
# claim, the stage is skipped with the reason, not failed.
#
# The example host's unit tests are left out: they feed the macros syntax
# that only newer compilers accept (labelled blocks, identifiers of recent
# Unicode versions), and the claim is for the crates, not for those inputs.
#
# Ends with `N passed, M failed[, K skipped]`, each cargo test counted.
set -uo pipefail
cd "$(dirname "$0")/../rust" || exit

debian_cargo=/usr/bin/cargo
debian_rustc=/usr/bin/rustc
debian_rustdoc=/usr/bin/rustdoc

skip() {
  echo "msrv-test: skipped: $*"
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
}

install_debian_toolchain() {
  dpkg -s rustc cargo >/dev/null 2>&1 && return
  if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
    skip "Debian's rustc and cargo packages are not installed, and this is not a Debian machine"
  fi
  [ "$(id -u)" -eq 0 ] || skip "run as root to install Debian's rustc and cargo (apt-get install rustc cargo)"
  echo "msrv-test: installing Debian's rustc and cargo"
  # Bounded, so that an unreachable archive ends in a skip rather than a hang.
  if ! timeout 300 apt-get update -qq >/dev/null 2>&1 ||
    ! DEBIAN_FRONTEND=noninteractive timeout 900 \
      apt-get install -y -qq --no-install-recommends rustc cargo >/dev/null 2>&1; then
    skip "apt-get could not install Debian's rustc and cargo (is Debian's archive reachable?)"
  fi
}

install_debian_toolchain
claimed=$(sed -n 's/^rust-version = "\(.*\)"$/\1/p' velmora_builtin_sdk_macros/Cargo.toml)
# rust-version may leave out the patch number; rustc never does.
[[ $claimed =~ ^[0-9]+\.[0-9]+$ ]] && claimed+=.0
debian=$("$debian_rustc" --version | awk '{ print $2 }')
lowest=$(printf '%s\n%s\n' "$claimed" "$debian" | sort -V | head -n 1)
if [ "$debian" != "$claimed" ] && [ "$lowest" = "$debian" ]; then
  skip "Debian's rustc $debian is older than the claimed Rust $claimed"
fi
echo "msrv-test: Debian's rustc $debian and $("$debian_cargo" --version), for the claimed Rust $claimed"
[ "$debian" = "$claimed" ] ||
  echo "msrv-test: note: Debian's rustc is newer than the claim, so this shows only that $debian builds the crates"

export RUSTC=$debian_rustc RUSTDOC=$debian_rustdoc
export CARGO_TARGET_DIR=$PWD/../build/msrv/target
passed=0 failed=0

# check CARGO_ARGS...: runs Debian's cargo offline and counts its tests (a
# command without tests counts as one); a failure without a failed test
# counts as one.
check() {
  local log status=0 ok bad
  log=$("$debian_cargo" "$1" --offline "${@:2}" 2>&1) || status=$?
  echo "$log"
  ok=$(awk '/^test result: / { n += $4 } END { print n + 0 }' <<<"$log")
  bad=$(awk '/^test result: / { n += $6 } END { print n + 0 }' <<<"$log")
  grep -q '^test result: ' <<<"$log" || ok=$((status == 0))
  [ "$status" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1 && echo "msrv-test: FAILED: cargo $*"
  passed=$((passed + ok)) failed=$((failed + bad))
}

check test -p velmora_env_common
check test -p velmora_builtin_sdk_macros --doc
check test -p velmora_host --bins --test example
check build -p velmora_expand
check test -p velmora_cxx_build_check

echo "$passed passed, $failed failed"
