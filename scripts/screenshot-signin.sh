#!/usr/bin/env bash
# Renders the sign-in card (plain, error, two-factor, forgotten password, busy, the last run's unexpected end,
# saved-account list open, switch with the update prompt) over the dev server in the dark and the light theme under Xvfb and writes
# signin-<state>-{dark,light}.png.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/screenshot-signin.sh [output folder]   (default: \$ONDEL_BUILD_DIR or build, /screenshots)"
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/app-shots.sh"
out=${1:-$build/screenshots}
run_app_shots 'SignInShots.*'
ls -1 "$out"/signin-*.png
