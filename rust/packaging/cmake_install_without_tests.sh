#!/usr/bin/env bash
# Configures the project with the tests off and GoogleTest unfindable, builds
# it, installs it into a temporary prefix and runs the installed
# velmora-expand.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli >/dev/null
cmake --build "$work/build" -j4 >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
"$work/prefix/bin/velmora-expand" --version | grep -x 'velmora-expand [0-9][0-9.]*'
echo "cmake --install without tests gives a running velmora-expand"
