#!/usr/bin/env bash
# Installs what is missing, builds the terminal and the dev server, starts the server and opens the terminal on it.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/run.sh
  Installs what is missing (sudo), builds the terminal and the dev server, starts the dev server and opens the
  terminal on its sign-in card with the dev server chosen. The dev server starts empty on every run: the
  positions, orders, history, balance and saved chart settings of the last run are gone.
  ONDEL_DEV_SEED: the accounts seed file; ONDEL_DEV_PORT: the server's port (default 8443, the terminal's default).
USAGE
  exit 0
fi
# Before the set-up and the build: without a display nothing they make could be used.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display: the terminal's window needs one (run this in a desktop session, or under xvfb-run)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/env.sh"
# Only what runs here is built.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target ondel-terminal ondel-devserver
echo "the dev server starts empty on every run: positions, orders, history, balance and saved chart settings of the last run are gone"
# The terminal runs until its window is closed; the dev server stops with it.
exec "$here/dev-server.sh" "$build_dir/src/app/ondel-terminal"
