#!/usr/bin/env bash
# Renders the chart settings window (every section page, a colour flyout, the template menu over a refused
# margin), the indicator settings window (RSI, VOL) and the drawing settings window (Fibonacci, rectangle, position
# tool, its colour picker, the text, coordinates and visibility tabs) in the dark and the light theme at scales 1
# and 2 under Xvfb, and writes chart-settings-*.png, indicator-settings-*.png and drawing-settings-*.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-chart-dialogs.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots/chart-dialogs)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$root/scripts/make-dev-certs.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/chart-dialogs}
if [ "${ONDEL_SHOTS_BUILT:-}" != 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target ondel_shots_shared_ui
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
for scale in 1 2; do
  mkdir -p "$out/s$scale"
  env ONDEL_SCREENSHOT_DIR="$out/s$scale" QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 2600x1600x24" \
    "$build/tests/ondel_shots_shared_ui" --gtest_filter='ChartSettingsWindowFixture.Screens:DrawingSettingsWindowTest.Screens'
done
ls -1 "$out"/s*/*-settings-*.png
