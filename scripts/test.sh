#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh [--sanitize]
# The PostgreSQL half of the end-to-end tests runs against a throwaway server
# started here on loopback and stopped afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The build's own output goes to the terminal; its last line names the build folder.
build_log=$(mktemp)
build_options=("$@")
# CI's plain build treats warnings as errors; the sanitizer build does not.
if [ "${CI:-}" = true ] && [ "${1:-}" != "--sanitize" ]; then build_options+=(-DMOX_WERROR=ON); fi
"$top/scripts/build.sh" "${build_options[@]}" | tee "$build_log"
build=$(tail -n 1 "$build_log")
rm -f "$build_log"

pg_env=""
cleanup() {
  if [ -n "$pg_env" ]; then "$top/scripts/pg-test-server.sh" stop "$pg_env" || true; fi
}
trap cleanup EXIT
if [ -x "$top/scripts/pg-test-server.sh" ]; then
  pg_env=$(mktemp -d)/pg.env
  if "$top/scripts/pg-test-server.sh" start "$pg_env"; then
    # shellcheck disable=SC1090
    set -a; . "$pg_env"; set +a
  else
    echo "warning: no PostgreSQL test server; its tests will be skipped" >&2
    pg_env=""
  fi
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
