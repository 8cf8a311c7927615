#!/usr/bin/env bash
# Chart zoom beside the peer's: QCustomPlot 2.1 on Qt 5 (Debian's libqcustomplot-dev) draws the scene of
# bench/peers/PeerScene.h, and our chart draws it through its own renderer (bench/ChartZoomPeersBench.cpp).
# Installs the peer's packages when they are missing, builds the peer program on its own (build-peers/, never part of
# the product's build) and our benchmark, then prints each side's time per zoom (median / p99, wall and thread CPU;
# rounds in turns, so that a changing load falls on both alike) and instructions per zoom under callgrind (the zoom
# loop only, every thread), with the ratio ours / peer's. Without the peer's packages, the peer's instructions are
# the recorded 17.11 M.
# usage: scripts/bench-peers.sh [rounds]   (ONDEL_PEER_ZOOMS=n zooms a round; run it under taskset -c 2-14)
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: scripts/bench-peers.sh [rounds]   (default 3; ONDEL_PEER_ZOOMS=n zooms a timed round, ONDEL_PEER_CG_ZOOMS=n"
  echo "       under callgrind, ONDEL_PEER_BUILD_DIR the peer's build folder, default build-peers)"
  exit 0
fi
source "$(dirname "$0")/env.sh"
rounds=${1:-3}
zooms=${ONDEL_PEER_ZOOMS:-200}
cg_zooms=${ONDEL_PEER_CG_ZOOMS:-50}
peer_dir=${ONDEL_PEER_BUILD_DIR:-$root/build-peers}
recorded_peer_ir=17110000

if ! dpkg -s libqcustomplot-dev qtbase5-dev >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libqcustomplot-dev qtbase5-dev >/dev/null 2>&1 || true
  fi
fi
peer=""
if dpkg -s libqcustomplot-dev qtbase5-dev >/dev/null 2>&1; then
  cmake -S "$root/bench/peers" -B "$peer_dir" -G Ninja >/dev/null
  cmake --build "$peer_dir" -j3 >/dev/null
  peer=$peer_dir/qcustomplot_zoom
else
  echo "QCustomPlot's packages cannot be installed here: the peer's instructions are the recorded $recorded_peer_ir"
fi
cmake --build "$build_dir" -j3 --target ondel_bench_ChartZoomPeersBench >/dev/null
ours=$build_dir/bench/ondel_bench_ChartZoomPeersBench
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= rounds; r++)); do
  ONDEL_PEER_ZOOMS=$zooms "$ours" 2>/dev/null
  [ -n "$peer" ] && ONDEL_PEER_ZOOMS=$zooms "$peer" 2>/dev/null
done

# Instructions of one zoom: the zoom loop's totals over its zoom count.
cg=$(mktemp -d)
instructions() {   # name program
  ONDEL_PEER_ZOOMS=$cg_zooms valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$cg/$1.out" "$2" \
    >"$cg/$1.log" 2>&1
  awk -v n="$cg_zooms" '/^totals:/ { printf "%.0f\n", $2 / n }' "$cg/$1.out"
}
ours_ir=$(instructions ours "$ours")
if [ -n "$peer" ]; then peer_ir=$(instructions peer "$peer"); peer_from="measured"; else peer_ir=$recorded_peer_ir; peer_from="recorded"; fi
awk -v o="$ours_ir" -v p="$peer_ir" -v from="$peer_from" 'BEGIN {
  printf "instructions per zoom: ours %.2f M, QCustomPlot %.2f M (%s) | ratio %.3fx (goal <= 0.33x)\n", o / 1e6, p / 1e6, from, o / p }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$cg"
