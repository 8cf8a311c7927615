#!/usr/bin/env bash
# Screenshots of the terminal under Xvfb: the sign-in card over the signed-out window, and the live window with
# positions, pending orders and history beside the economic calendar and the ping, dark and light, the live chart
# panel fed as a 2x2 grid and with its correlated pane (app-live-grid-*, app-live-correlated-*), the chart panel's
# parts (strip and toast, the legend below the strip, grid with a margin banner, the fed grid, indicator flyout,
# drawing menu, correlated split, and at 1280 x 800 the fitted legend and the scrolled toolbar of the correlated split)
# and the chart dialogs over it (chart, drawing and indicator settings, the colour flyout); the chart's ask plate
# after ticks, position tags stacked beside a take profit (chart-tags-beside-a-take-profit-*), a row's part close card
# naming the lots it closes (chart-partial-close-card-*), the right column with
# the limit ticket's result line (right-column-limit-result-*), the account panel sized shorter than its rows, at
# its top and scrolled to its end (right-column-account-*), the ticket refusing an unreadable stop-loss, the watch
# and tape on a stale feed, the action line on an unreadable answer, the signed-out window restoring its chart and
# the live window on the software renderer (app-software-live-*). Writes app-*.png, chart-*.png, chartdlg-*.png,
# ticket-*.png, panels-*.png, right-column-*.png and dock-*.png into the given folder (default build/screenshots).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-app.sh [FOLDER]"
  exit 0
fi
source "$(dirname "$0")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_shots 'TerminalEndToEnd.AppShots:ChartDialogShots.*'
run_app_tests 'ChartPanelInWindowTest.*:ChartPanelView.*:TicketsInWindow.AnUnreadableLeg*:SidePanelsInWindow.TheWatchAndTheTape*:DockInWindow.AnUnreadableSuccess*:MainWindowTest.TheChartComesBack*:TextFitInWindow.ALimitTicketsResultLine*:MainWindowTest.AnAccountPanelShorter*'
# In a process of its own: the scene graph is chosen before the first window, and the tests above made windows.
run_app_tests 'SoftwareRenderingInWindow.*'
echo "screenshots in $out"
