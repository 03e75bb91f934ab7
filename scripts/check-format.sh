#!/usr/bin/env bash
# Fails when a C++ or Rust source is not formatted (clang-format, rustfmt).
# Both checks run, so one report shows every file to reformat.
set -uo pipefail
cd "$(dirname "$0")/.." || exit

unformatted=()
mapfile -t cxx < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^src/unicode/tables.cpp$' || true)
if [ ${#cxx[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${cxx[@]}" || unformatted+=("C++ (clang-format -i the files above)")
fi
if [ -f rust/Cargo.toml ]; then
  (cd rust && cargo fmt --all --check) || unformatted+=("Rust (cd rust && cargo fmt --all)")
fi
if [ ${#unformatted[@]} -gt 0 ]; then
  joined=$(printf '; %s' "${unformatted[@]}")
  echo "error: not formatted: ${joined#; }" >&2
  exit 1
fi
echo "format: ok"
