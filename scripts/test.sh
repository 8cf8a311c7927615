#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/env.sh"
"$here/build.sh"
jobs=$(nproc)
# Tests that need a secret store run inside their own private D-Bus session (see the test fixtures).
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
if [ -x "$here/fuzz.sh" ]; then
  "$here/fuzz.sh"
fi
