#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing labdesk need,
# when any is missing. As root it runs apt-get itself; otherwise it prints the exact
# command to run and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libjpeg62-turbo-dev libgtest-dev libbenchmark-dev
  fonts-liberation fonts-urw-base35
  # tests: the real X server, a window manager, input and window inspection, screenshots
  xvfb openbox xdotool wmctrl x11-utils x11-apps x11-xserver-utils imagemagick libjpeg-turbo-progs
  # the RTF reader's fuzzer, and the benchmark's peer
  clang libclang-rt-14-dev unrtf time python3
)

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
