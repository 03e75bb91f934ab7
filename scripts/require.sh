# Checks for what the build needs and says how to get what is missing.
# Sourced by the scripts in this folder.

require_tools() {
  local missing=()
  local tool
  for tool in cmake ninja g++ cargo rustc clang-format rustfmt; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ! -f /usr/include/gtest/gtest.h ]; then missing+=("googletest"); fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "error: missing: ${missing[*]}" >&2
    echo "  on Debian: apt-get install cmake ninja-build g++ clang-format libgtest-dev" >&2
    echo "  Rust 1.95 with rustfmt: rustup toolchain install 1.95 --component rustfmt" >&2
    exit 1
  fi
}
