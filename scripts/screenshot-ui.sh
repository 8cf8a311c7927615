#!/usr/bin/env bash
# Renders the shared UI controls in the dark and the light theme under Xvfb and writes
# controls-dark.png and controls-light.png (default folder: build-ui/screenshots).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build=${ONDEL_BUILD_DIR:-$root/build-ui}
out=${1:-$build/screenshots}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ondel_tests_shared_ui
mkdir -p "$out"
ONDEL_SCREENSHOT_DIR=$(cd "$out" && pwd) xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/ondel_tests_shared_ui" --gtest_filter='Showcase.*'
ls -1 "$out"/controls-*.png
