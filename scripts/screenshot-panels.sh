#!/usr/bin/env bash
# Renders the side panels (market watch, account, calendar, status bar) and the chrome (top bar, tape, account
# details and switcher cards) with a fixed desk in the dark and the light theme under Xvfb and writes
# panels-{dark,light}.png and chrome-{dark,light}.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-panels.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_tests 'PanelShots.*'
ls -1 "$out"/panels-*.png "$out"/chrome-*.png
