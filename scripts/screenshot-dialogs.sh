#!/usr/bin/env bash
# Renders the terminal's dialog cards (settings, smart rules, price alerts, share card) and the share
# card images (a winning, a losing and a referral card) in the dark and the light theme under Xvfb.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-dialogs.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots/dialogs)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/dialogs}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ondel_tests_app
mkdir -p "$out"
out=$(cd "$out" && pwd)
ONDEL_SCREENSHOT_DIR=$out ONDEL_SHARE_PNG_DIR=$out xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/ondel_tests_app" --gtest_filter='DialogShots.*:ShareCardImage.*'
ls -1 "$out"/*.png
