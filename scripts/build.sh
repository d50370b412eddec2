#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh [--sanitize] [extra cmake -D options]
# Builds into build/ (build-asan/ with --sanitize).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
opts=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build="$top/build-asan"
  opts+=(-DMOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${generator[@]}" "${opts[@]}" "$@"
else
  cmake -S "$top" -B "$build" "${opts[@]}" "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
echo "$build"
