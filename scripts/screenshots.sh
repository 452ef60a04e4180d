#!/usr/bin/env bash
# Regenerates the README's pictures (docs/screenshots/*.png) from the sample course:
# builds labdesk, starts it in a private Xvfb with openbox and takes the main window,
# the viewer and the About box with the end-to-end harness.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target labdesk labdesk_screenshots
build/tests/labdesk_screenshots docs/screenshots
