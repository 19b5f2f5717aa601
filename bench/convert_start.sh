#!/usr/bin/env bash
# tarvin-cli convert where starting up is most of the work, in one run with the programs interleaved
# (bench/interleave: A B A B ...) on the users' build (scripts/build, RelWithDebInfo), pinned to the
# most idle processors: min and median wall time, median CPU time and peak memory of each.
#
#   bench/convert_start.sh
#
# 1. A 16 x 16 GIF (10 frames at 100 ms) into MC60 beside gifsicle doing that job: the GIF read, its
#    middle 16 x 13 (what cover keeps of a square for 101 x 80) scaled to 101 x 80, at most 256 colours,
#    an animation written (gifsicle keeps its 10 frames at 100 ms, ours re-times them onto 7 at 150 ms);
#    and beside the no-Qt floor (bench/floor_process: a process that links what tarvin-cli links and
#    does nothing), which tells the start-up that is left.
# 2. An 8000 x 6000 JPEG (48 MP) into MC60 beside ImageMagick with -define jpeg:size (its decoder's
#    scaling, as ours), -resize ^ and -extent (cover) and -colors 256.
# Environment: WORK (scratch folder), RUNS (default 40 for the first, 9 for the JPEG), BEFORE (another
# build's tarvin-cli, timed in the first run too, for a before and after).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
work=${WORK:-$(mktemp -d /tmp/tarvin-start.XXXXXX)}
mkdir -p "$work"
"$here/scripts/install-deps" bench
BUILD_DIR=$dir bash "$here/scripts/build" -DTARVIN_BENCH=ON >/dev/null
echo "build: $(bash "$here/bench/build-flags" "$dir")"
cli=$dir/src/cli/tarvin-cli
interleave=$dir/bench/interleave
floor=$dir/bench/floor_process
convert=${CONVERT:-/usr/bin/convert}  # Debian's ImageMagick
# shellcheck source=bench/cpus.sh
source "$here/bench/cpus.sh"
pin=${PIN:-$(most_idle_cpus 4)}
echo "processors: $pin, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
cd "$work"

ff=(ffmpeg -loglevel error -y)
[[ -f small.gif ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=16x16:r=10" -frames:v 10 small.gif
[[ -f dot.png ]] || "$convert" -size 1x1 xc:red dot.png
[[ -f photo.jpg ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=8000x6000" -frames:v 1 -q:v 3 photo.jpg

# The floor, convert's start with next to no work (a 1 x 1 picture into a 1 x 1 frame), the GIF, gifsicle.
small=("$floor" "$cli convert dot.png --mc60 --size 1x1 -o dot.sba" "$cli convert small.gif --mc60 -o small.sba"
  "gifsicle --crop 0,2+16x13 --resize 101x80 --colors 256 small.gif -o small-gifsicle.gif")
[[ -n ${BEFORE:-} ]] && small+=("$BEFORE convert dot.png --mc60 --size 1x1 -o dot-before.sba"
  "$BEFORE convert small.gif --mc60 -o small-before.sba")
taskset -c "$pin" "$interleave" --runs "${RUNS:-40}" --warmup 3 --csv small.csv "${small[@]}"
taskset -c "$pin" "$interleave" --runs "${RUNS:-9}" --warmup 1 --csv jpeg.csv \
  "$cli convert photo.jpg --mc60 -o photo.sba" \
  "$convert -define jpeg:size=202x160 photo.jpg -resize 101x80^ -gravity center -extent 101x80 -colors 256 photo.gif"

# ratio CSV A B: the median wall time of command A over command B's (from 1, in the order given; the
# commands are quoted and may hold commas, so the figures are counted from the end of the line).
ratio() {
  awk -F, -v a="$2" -v b="$3" 'NR == a + 1 { x = $(NF - 2) } NR == b + 1 { y = $(NF - 2) }
    END { printf "%.2f", x / y }' "$1"
}
echo "16 x 16 GIF: ours / gifsicle $(ratio small.csv 3 4) (target <= 1.0)"
echo "convert's start: ours / the no-Qt floor $(ratio small.csv 2 1)"
echo "48 MP JPEG: ours / ImageMagick $(ratio jpeg.csv 1 2) (target <= 0.8)"
echo "(medians of interleaved runs; work folder $work)"
