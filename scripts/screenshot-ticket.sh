#!/usr/bin/env bash
# Renders the order ticket panel and the order and position cards in the dark and the light theme
# under Xvfb and writes ticket-panel-*.png, new-order-*.png, modify-position-*.png, modify-order-*.png
# modify-all-*.png and symbol-spec-*.png, and the docked ticket's states in the window (ticket-*.png).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-ticket.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_tests 'TicketScreens.*:TicketsInWindow.TabIntoStopLoss*:TicketsInWindow.AWrongSideStopLoss*:TicketsInWindow.Refusals*:TicketsInWindow.AnUnreadableLeg*'
ls -1 "$out"/ticket-*.png "$out"/new-order-*.png "$out"/modify-*.png "$out"/symbol-spec-*.png
