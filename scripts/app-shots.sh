# Sourced by the app's screenshot scripts: builds the app's test program and runs the shot tests named by
# $1 (a gtest filter) under Xvfb into $out, which the caller sets; extra environment comes from $shot_env.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# The shots sign in to a dev server, which needs its certificates.
"$root/scripts/make-dev-certs.sh"
build=${ONDEL_BUILD_DIR:-$root/build}
run_app_shots() {
  local filter=$1
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target ondel_tests_app
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  env ONDEL_SCREENSHOT_DIR="$out" ${shot_env:-} xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$build/tests/ondel_tests_app" --gtest_filter="$filter"
}
