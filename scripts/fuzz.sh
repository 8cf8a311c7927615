#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time over its seed corpus.
# Fails on any crash, hang, leak or sanitizer report.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: scripts/fuzz.sh
  Builds the fuzz targets with clang into $ONDEL_FUZZ_BUILD_DIR (default build-fuzz/) and runs them
  for $ONDEL_FUZZ_SECONDS in all (default 60), from the seed $ONDEL_FUZZ_SEED (default 1) so that a run can be
  repeated; pick another seed (or 0 for a random one) to explore further.
USAGE
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
fuzz_dir=${ONDEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
total_seconds=${ONDEL_FUZZ_SECONDS:-60}
targets=(ondel_fuzz_records ondel_fuzz_streams ondel_fuzz_symbolcsv)

# The fuzz targets set their own sanitizer and coverage flags on the sources they compile.
cmake -S "$root" -B "$fuzz_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS= \
  -DONDEL_FUZZ=ON -DONDEL_BUILD_TESTS=OFF -DONDEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$fuzz_dir" --target "${targets[@]}"

per_target=$(( total_seconds / ${#targets[@]} ))
for target in "${targets[@]}"; do
  name=${target#ondel_fuzz_}
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  work=$(mktemp -d)
  artifacts="$fuzz_dir/artifacts/$name/"
  mkdir -p "$artifacts"
  echo "fuzzing $name for ${per_target}s"
  # The fuzzer's progress lines go to a log; on failure its end is shown, on success the final stats.
  log="$fuzz_dir/fuzz-$name.log"
  if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ASAN_OPTIONS=detect_leaks=1 \
       "$fuzz_dir/fuzz/$target" -seed="${ONDEL_FUZZ_SEED:-1}" -max_total_time="$per_target" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
         -print_final_stats=1 -dict="$root/fuzz/$name.dict" -artifact_prefix="$artifacts" "$work" \
         "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 80 "$log"
    rm -rf "$work"
    echo "fuzzing $name failed; inputs are in $artifacts" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  rm -rf "$work"
done
echo "fuzzing found no crash, hang or leak"
