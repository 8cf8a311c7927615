#!/usr/bin/env bash
# Renders the shared UI showcase (every control in its own frame, states labelled) in the dark and
# the light theme under Xvfb, writes controls-dark.png and controls-light.png, and compares them with
# the reviewed references in tests/shared_ui/reference (ONDEL_UPDATE_REFERENCE=1 replaces those).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-ui.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build-ui, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$root/scripts/make-dev-certs.sh"
build=${ONDEL_BUILD_DIR:-$root/build-ui}
out=${1:-$build/screenshots}
if [ "${ONDEL_SHOTS_BUILT:-}" != 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target ondel_tests_shared_ui
fi
mkdir -p "$out"
ONDEL_SCREENSHOT_DIR=$(cd "$out" && pwd) xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/ondel_tests_shared_ui" --gtest_filter='Showcase.*:UiFonts.*'
ls -1 "$out"/controls-*.png
