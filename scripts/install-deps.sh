#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, run and test.
# Safe to run again: only missing packages are installed.
#   scripts/install-deps.sh           what building and testing need
#   scripts/install-deps.sh --bench   and the PDF libraries bench_kqdrp11r weighs the writer against
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libpugixml-dev libgif-dev libsqlite3-dev
  # the PDF writer: font files, font subsetting and page compression
  libfontconfig-dev libharfbuzz-dev libdeflate-dev
  # Qt's own dialogs in the user's language (zh_TW in the demo)
  qt6-translations-l10n
  # fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' runtime
  clang-14 libclang-rt-14-dev
  # the application server: a session bus that starts it (tests run a private one)
  dbus-daemon
  # tests and benchmarks
  libgtest-dev libbenchmark-dev python3 python3-xlrd poppler-utils postgresql qpdf
  # a virtual display for looking at the windows (xvfb-run)
  xvfb xauth
  # real readers the export tests open their files with
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-draw-nogui
  # fonts the reports print with
  fonts-arphic-uming fonts-dejavu-core
)

# Only the benchmarks use these (bench/daily_income): libharu and PoDoFo.
if [ "${1:-}" = "--bench" ]; then
  packages+=(libhpdf-dev libpodofo-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
