#!/usr/bin/env bash
# Renders the positions dock (every tab, plus the flat view in a narrow window with the stream offline) in
# the dark and the light theme under Xvfb and writes dock-<tab>-<theme>.png; dock-grown-profit-<theme>.png is the
# smallest screen's dock after ticks gave its profits more digits.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-dock.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_tests 'DockScreens.*:TextFitInWindow.DockCells*'
ls -1 "$out"/dock-*.png
