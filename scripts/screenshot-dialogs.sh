#!/usr/bin/env bash
# Renders the terminal's dialog cards (settings, smart rules, price alerts, share card) and the share
# card images (a winning, a losing and a referral card), and the statement's save dialog with the CSV type
# picked (export-dialog-csv-*), in the dark and the light theme under Xvfb.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-dialogs.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots/dialogs)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots/dialogs}
mkdir -p "$out" && out=$(cd "$out" && pwd)
shot_env="ONDEL_SHARE_PNG_DIR=$out"
run_app_shots 'DialogShots.*'
run_app_tests 'ShareCardImage.*:ExportDialogTest.*'
ls -1 "$out"/*.png
