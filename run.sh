#!/usr/bin/env bash
# Sets up, builds and starts labdesk on the sample course.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-debian.sh --run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target labdesk
exec build/course/labdesk
