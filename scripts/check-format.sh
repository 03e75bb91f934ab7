#!/usr/bin/env bash
# Fails when a C++ or Rust source is not formatted (clang-format, rustfmt).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t cxx < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^src/unicode/tables.cpp$' || true)
if [ ${#cxx[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${cxx[@]}"
fi
if [ -f rust/Cargo.toml ]; then
  (cd rust && cargo fmt --all --check)
fi
echo "format: ok"
