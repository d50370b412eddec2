#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo company (SQLite) and
# produces the daily income report headless as files in out/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The build's own output goes to the terminal; its last line names the build folder.
build_log=$(mktemp)
"$top/scripts/build.sh"  | tee "$build_log"
build=$(tail -n 1 "$build_log")
rm -f "$build_log"
out="$top/out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
"$build/bin/moxdemo" --out "$out/demo" --lines 2000 --seed 1
"$build/bin/moxhost" --install "$out/demo" --program KQDRP11 --batch --pdf "$out/kqdrp11.pdf"
echo "The daily income report: $out/kqdrp11.pdf"
