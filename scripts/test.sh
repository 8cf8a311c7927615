#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a short bounded fuzz run, then the test suites.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/env.sh"
"$here/build.sh"
if [ -x "$here/fuzz.sh" ]; then
  "$here/fuzz.sh"
fi
# The suites run last so that their summary closes the output.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
