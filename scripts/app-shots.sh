#!/usr/bin/env bash
# Sourced by the app's screenshot scripts: builds a program and runs the tests named by a gtest filter under Xvfb
# into $out, which the caller sets; extra environment comes from $shot_env. run_app_shots runs the shot program
# (pictures only, no test), run_app_tests the app's tests that also save what they check.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  cat <<'USAGE'
usage: source scripts/app-shots.sh   (from a screenshot script, after setting out and optionally shot_env)
  Not a command: the scripts/screenshot-*.sh of the app source it. It makes the dev certificates, then gives
  run_app_shots FILTER (the shot program) and run_app_tests FILTER (the app's tests), run under Xvfb into $out.
  ONDEL_SHOTS_BUILT=1: the programs are built already (the test run's own check of these scripts).
USAGE
  [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ] && exit 0
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# The shots sign in to a dev server, which needs its certificates.
"$root/scripts/make-dev-certs.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
run_app_program() {
  local program=$1 filter=$2
  if [ "${ONDEL_SHOTS_BUILT:-}" != 1 ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target "$program"
  fi
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  env ONDEL_SCREENSHOT_DIR="$out" ${shot_env:-} xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$build/tests/$program" --gtest_filter="$filter"
}
run_app_shots() { run_app_program ondel_shots_app "$1"; }
run_app_tests() { run_app_program ondel_tests_app "$1"; }
