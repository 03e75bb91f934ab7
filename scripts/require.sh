# shellcheck shell=bash
# Checks for what a script needs and says how to get what is missing.
# Sourced by the scripts in this folder.

# rustup's toolchain goes first where it is installed: the minimum-version
# stage installs Debian's older rustc and cargo in /usr/bin, which must not
# stand in for it wherever PATH lists /usr/bin earlier.
if [ -x "$HOME/.cargo/bin/cargo" ]; then
  PATH="$HOME/.cargo/bin:$PATH"
fi

# require TOOL...: every TOOL must be on PATH; `gtest` stands for the
# GoogleTest headers.
require() {
  local missing=() tool
  for tool in "$@"; do
    case "$tool" in
      gtest) [ -f /usr/include/gtest/gtest.h ] || missing+=("GoogleTest (libgtest-dev)") ;;
      *) command -v "$tool" >/dev/null 2>&1 || missing+=("$tool") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "error: missing: ${missing[*]}" >&2
  echo "  Debian packages: apt-get install cmake ninja-build g++ clang clang-format libgtest-dev" >&2
  echo "  Rust 1.95 with rustfmt: rustup toolchain install 1.95 --component rustfmt" >&2
  exit 1
}
