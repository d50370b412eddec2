#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo company (SQLite) and
# produces the daily income report headless as files in out/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build=$("$top/scripts/build.sh" | tail -n 1)
out="$top/out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
"$build/bin/moxdemo" --out "$out/demo" --lines 2000 --seed 1
"$build/bin/moxhost" --install "$out/demo" --program KQDRP11 --batch --pdf "$out/kqdrp11.pdf"
echo "The daily income report: $out/kqdrp11.pdf"
