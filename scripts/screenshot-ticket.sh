#!/usr/bin/env bash
# Renders the order ticket panel and the order and position cards in the dark and the light theme
# under Xvfb and writes ticket-panel-*.png, new-order-*.png, modify-position-*.png, modify-order-*.png
# modify-all-*.png and symbol-spec-*.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-ticket.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ondel_tests_app
mkdir -p "$out"
ONDEL_SCREENSHOT_DIR=$(cd "$out" && pwd) xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/ondel_tests_app" --gtest_filter='TicketScreens.*'
ls -1 "$out"/ticket-panel-*.png "$out"/new-order-*.png "$out"/modify-*.png "$out"/symbol-spec-*.png
