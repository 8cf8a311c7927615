#!/usr/bin/env bash
# Renders the order ticket as the staff use it for a client (at market, and a manual position with its open
# time) in the dark and the light theme under Xvfb and writes staff-ticket-*.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-staff-ticket.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_tests 'StaffTicketScreens.*'
ls -1 "$out"/staff-ticket-*.png
