#!/usr/bin/env bash
# Installs the Debian 12 packages labdesk needs, when any is missing. As root it runs
# apt-get itself; otherwise it prints the exact command to run and stops.
#
#   scripts/setup-debian.sh          everything: building, running, tests, fuzzing, benchmarks
#   scripts/setup-debian.sh --run    only what building and running the program need
set -euo pipefail

# Building and running.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins libgl-dev libxcb1-dev libfontconfig-dev
  libjpeg62-turbo-dev
  # metric-compatible substitutes for the layouts' fonts, with Cyrillic
  fonts-liberation fonts-urw-base35
  # Qt's own dialogs (printing) in Russian
  qt6-translations-l10n
)
# Tests, fuzzing, benchmarks and packaging.
test_packages=(
  libgtest-dev libbenchmark-dev
  # the real X server, a window manager, input and window inspection, screenshots
  xvfb openbox xdotool wmctrl x11-utils x11-apps x11-xserver-utils x11-xkb-utils xkb-data
  imagemagick libjpeg-turbo-progs
  # the menu entries and the metainfo checked; the accessibility tree read
  desktop-file-utils appstream at-spi2-core dbus python3-pyatspi
  # the fuzzers and the sanitizer run (clang and its runtimes), the benchmark's peer
  clang libclang-rt-14-dev unrtf time python3
  # the start-up benchmark's instruction counts (bench/shell/startup.sh --breakdown)
  valgrind
  # printed PDFs read back (text and pages)
  poppler-utils
  # the .deb built, inspected and checked as Debian checks packages; what a run opens traced
  dpkg-dev file lintian strace
)

packages=("${run_packages[@]}")
case "${1:-}" in
  --run) ;;
  "") packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "labdesk needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
