#!/usr/bin/env bash
# Renders the positions dock (every tab, plus the flat view in a narrow window with the stream offline) in
# the dark and the light theme under Xvfb and writes dock-<tab>-<theme>.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-dock.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ondel_tests_app
mkdir -p "$out"
ONDEL_SCREENSHOT_DIR=$(cd "$out" && pwd) xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/ondel_tests_app" --gtest_filter='DockScreens.*'
ls -1 "$out"/dock-*.png
