#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs them.
#   scripts/fuzz.sh --smoke              every target ~20 s from its seed corpus (CI)
#   scripts/fuzz.sh [--time S] [--jobs N] [TARGET...]
#                                        every (or each named) target S seconds
#                                        (default 3600), N processes per target
# Builds into build-fuzz/ (only the targets and the units they link). Inputs
# found along the way collect in build-fuzz/corpus/TARGET, findings (crashing,
# leaking or invariant-breaking inputs) in build-fuzz/findings/. Fails when a
# target reports a finding. Prints the executions each target ran.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=3600
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) seconds=20 ;;
    --time) seconds=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

"$top/scripts/install-deps.sh"
clang=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$clang" ] || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh installs clang-14)" >&2; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOX_FUZZ=ON -DMOX_TESTS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target mox_fuzzers -j"$(nproc)"

if [ ${#targets[@]} -eq 0 ]; then
  for f in "$top"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
# Qt keeps process-wide caches (fonts, meta-types, the platform plug-in) until
# exit; their leak reports are suppressed, ours are findings.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
failed=()
summary=()
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  [ -x "$exe" ] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
  work="$build/corpus/$target"
  mkdir -p "$work"
  log="$build/findings/$target.log"
  echo "+ $target for ${seconds}s"
  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096
           -artifact_prefix="$build/findings/$target-")
  [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
  if "$exe" "${options[@]}" "$work" "$top/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed+=("$target")
    tail -n 60 "$log" >&2
  fi
  if [ "$jobs" -gt 1 ]; then
    # -fork prints no final stats: its last status line counts every job's executions.
    runs=$( (grep -oE '^#[0-9]+:' "$log" || true) | tail -n 1 | tr -d '#:')
  else
    runs=$( (grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" || true) | awk '{ s += $2 } END { print s + 0 }')
  fi
  summary+=("$(printf '%-22s %12s executions  %s' "$target" "$runs" "$status")")
done
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
