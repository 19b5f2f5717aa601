#!/usr/bin/env bash
# A stroke at 8x on a full 128 x 128 frame through the real window (bench/drawing_bench.cpp): each
# mouse event's time to the repainted picture beside the same repaint alone, interleaved event by
# event, for each coding, on the offscreen platform and on X (xcb under Xvfb). Built exactly as users
# build (scripts/build: RelWithDebInfo). The target: every event repaints within one display frame,
# 16.7 ms, at the 99th percentile.
#
# Environment: BUILD_DIR (default build-bench), ROUNDS (strokes of each tool, default 30).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
rounds=${ROUNDS:-30}
"$here/scripts/install-deps" bench
BUILD_DIR=$dir "$here/scripts/build" -DTARVIN_BENCH=ON
echo "build: $(bash "$here/bench/build-flags" "$dir")"
for coding in 8bit 16bit palette; do
  QT_QPA_PLATFORM=offscreen "$dir/bench/drawing_bench" "$rounds" "$coding"
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1600x1400x24" \
    "$dir/bench/drawing_bench" "$rounds" "$coding"
done 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
