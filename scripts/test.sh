#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a short bounded fuzz run, then the test suites.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/test.sh
  Installs what is missing (sudo), builds, runs a short fuzz pass, then every test suite.
USAGE
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/env.sh"
"$here/build.sh"
"$here/test-only-functions.py"
"$here/check-changes.py"
if [ -x "$here/fuzz.sh" ]; then
  "$here/fuzz.sh"
fi
# The suites run last so that their summary closes the output.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
