#!/usr/bin/env bash
# Configures and builds everything into build/ (ONDEL_BUILD_DIR overrides).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/build.sh [CMAKE_OPTION...]
  Configures and builds everything into $ONDEL_BUILD_DIR (default build/); options go to cmake.
USAGE
  exit 0
fi
source "$(dirname "$0")/env.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir"
