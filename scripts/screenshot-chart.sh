#!/usr/bin/env bash
# Renders the candle chart (studies and trading overlays, every drawing kind, a chart background of the
# other brightness, the chart control driven by the mouse: a stop-loss drag and a trend line being placed, the
# drawing toolbar with its flyout open, the style bar over a selected drawing, the object list, the context
# menu, the style bar of a drawing in the default style, red lines over the live candle and the history gap, the
# time axis over a weekend and over crowded days, a pending order's line mid-drag, the market-closed countdown plate
# under a red line, the price plates with the last price at the plot's bottom and at its top, with an entry above
# the ask, with the ask above the plot, with an order under the last price at the bottom, and trading lines just
# below the plot) in the dark and the
# light theme at scales 1 and 2 under Xvfb, and writes chart-*.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-chart.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$root/scripts/make-dev-certs.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots}
if [ "${ONDEL_SHOTS_BUILT:-}" != 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target ondel_shots_shared_ui
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
for scale in 1 2; do
  env ONDEL_SCREENSHOT_DIR="$out" QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 2600x1600x24" \
    "$build/tests/ondel_shots_shared_ui" --gtest_filter='ChartScreens.*:DrawingViewScreens.*:TimeAxisScreens.*'
done
ls -1 "$out"/chart-*.png
