#!/usr/bin/env bash
# Configures and builds everything into build/ (ONDEL_BUILD_DIR overrides).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir"
