#!/usr/bin/env bash
# Renders the update-required card (downloading, and unreachable with Retry) over a window and the status bar's
# update prompt with an update ready, in the dark and the light theme under Xvfb: update-required-downloading-*,
# update-required-unreachable-* and update-prompt-{dark,light}.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-update.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_shots 'UpdateShots.*'
ls -1 "$out"/update-required-*.png "$out"/update-prompt-*.png
