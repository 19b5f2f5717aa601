#!/usr/bin/env bash
# tarvin-cli convert on the sources people bring, against the strongest peer for each job, in one run with
# the programs interleaved (A B A B ...), on the users' build (scripts/build, RelWithDebInfo): wall time
# and peak memory (the largest resident set, from /usr/bin/time) of each run, their medians printed.
#
#   bench/sources_compare.sh
#
# The jobs: a 256-frame 1280 x 960 GIF into 101 x 80 with every frame (ffmpeg's scale, crop, palettegen
# and paletteuse into a GIF); the 7 KB GIF of a 2000 x 2000 canvas and 256 one-pixel frames; a 10 s
# 640 x 480 MP4 into 9 frames and into every frame (ffmpeg at the phones' 150 ms step, the same chain); a
# 16 x 16 GIF into 101 x 80 (gifsicle --resize --colors 256); an 8000 x 6000 JPEG (ImageMagick with
# -define jpeg:size). The convert dialog on the 7 KB GIF (MC60, every frame, offscreen) beside the floor of
# any such dialog: a plain Qt window of the editor's make, started and closed. A time range late in a
# 2-minute clip (--from 110) against ffmpeg seeking its input (-ss before -i) to the same place.
# Environment: WORK (scratch folder), RUNS (default 7), JOBS (some of gif256 sparse dialog mp4first
# mp4all mp4late small jpeg; all by default), CLI (another tarvin-cli to measure, e.g. an older build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=${WORK:-$(mktemp -d /tmp/tarvin-sources.XXXXXX)}
mkdir -p "$work"
runs=${RUNS:-7}
"$here/scripts/install-deps" bench
bash "$here/scripts/build" >/dev/null
selected=" ${JOBS:-gif256 sparse dialog mp4first mp4all mp4late small jpeg} "
[[ $selected == *" dialog "* ]] && BUILD_DIR=$here/build-bench bash "$here/scripts/build" -DTARVIN_BENCH=ON >/dev/null
cli=${CLI:-$here/build/src/cli/tarvin-cli}
probe=$here/build-bench/bench/dialog_memory_probe
floor=$here/build-bench/bench/qt_floor_window
export QT_QPA_PLATFORM=offscreen
convert=/usr/bin/convert
cd "$work"

# The sources, made here.
ff=(ffmpeg -loglevel error -y)
[[ -f big.gif ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=1280x960:r=25" -frames:v 256 \
  -pix_fmt bgr8 big.gif
[[ -f clip.mp4 ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=640x480:r=30" -t 10 -c:v libx264 -pix_fmt yuv420p clip.mp4
[[ -f long.mp4 ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=640x480:r=30" -t 120 -c:v libx264 -pix_fmt yuv420p long.mp4
[[ -f small.gif ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=16x16:r=10" -frames:v 10 small.gif
[[ -f photo.jpg ]] || "${ff[@]}" -f lavfi -i "testsrc2=s=8000x6000" -frames:v 1 -q:v 3 photo.jpg
# 256 one-pixel frames over a 2000 x 2000 canvas, written byte by byte: 7 KB.
python3 - <<'PY'
import struct
out = bytearray(b"GIF89a" + struct.pack("<HHBBB", 2000, 2000, 0xF1, 0, 0))
out += bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255])
out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
for n in range(256):
    out += b"\x21\xf9\x04\x04\x0a\x00\x00\x00"
    out += b"\x2c" + struct.pack("<HHHHB", (n * 7) % 2000, (n * 13) % 2000, 1, 1, 0)
    codes = 4 | ((n % 4) << 3) | (5 << 6)  # clear, the index, end: 3 bits each
    out += bytes([2, 2, codes & 0xFF, codes >> 8, 0])
out += b"\x3b"
open("sparse.gif", "wb").write(out)
PY

# One measured run: "seconds peak-kB", the command's output thrown away.
measure() {
  /usr/bin/time -o "$work/.time" -f "%e %M" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  cat "$work/.time"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

fit='scale=101:80:force_original_aspect_ratio=increase,crop=101:80'
palette='split[a][b];[a]palettegen[p];[b][p]paletteuse'
declare -A jobs=(
  [gif256.ours]="$cli convert big.gif --mc60 --all-frames -o out.sba"
  [gif256.ffmpeg]="ffmpeg -loglevel error -y -i big.gif -vf $fit,$palette out.gif"
  [sparse.ours]="$cli convert sparse.gif --mc60 --all-frames -o out.sba"
  [sparse.ffmpeg]="ffmpeg -loglevel error -y -i sparse.gif -vf $fit,$palette out.gif"
  [mp4first.ours]="$cli convert clip.mp4 --mc60 -o out.sba"
  [mp4first.ffmpeg]="ffmpeg -loglevel error -y -t 1.35 -i clip.mp4 -vf fps=1000/150,$fit,$palette out.gif"
  [mp4all.ours]="$cli convert clip.mp4 --mc60 --all-frames -o out.sba"
  [mp4all.ffmpeg]="ffmpeg -loglevel error -y -i clip.mp4 -vf fps=1000/150,$fit,$palette out.gif"
  [mp4late.ours]="$cli convert long.mp4 --mc60 --from 110 -o out.sba"
  [mp4late.ffmpeg]="ffmpeg -loglevel error -y -ss 110 -t 1.35 -i long.mp4 -vf fps=1000/150,$fit,$palette out.gif"
  [small.ours]="$cli convert small.gif --mc60 -o out.sba"
  [small.gifsicle]="gifsicle --resize 101x80 --colors 256 small.gif -o out.gif"
  [jpeg.ours]="$cli convert photo.jpg --mc60 -o out.sba"
  [dialog.ours]="$probe sparse.gif"
  [dialog.floor]="$floor 1"
  [jpeg.imagemagick]="$convert -define jpeg:size=202x160 photo.jpg -resize 101x80^ -gravity center -extent 101x80 -colors 256 out.gif"
)
pairs=(gif256:ffmpeg sparse:ffmpeg dialog:floor mp4first:ffmpeg mp4all:ffmpeg mp4late:ffmpeg small:gifsicle
  jpeg:imagemagick)
for pair in "${pairs[@]}"; do
  job=${pair%%:*} peer=${pair#*:}
  [[ $selected == *" $job "* ]] || continue
  : >"$job.ours.txt"
  : >"$job.$peer.txt"
  # shellcheck disable=SC2086
  for ((i = 0; i < runs; i++)); do
    measure ${jobs[$job.ours]} >>"$job.ours.txt"
    measure ${jobs[$job.$peer]} >>"$job.$peer.txt"
  done
  ours_t=$(cut -d' ' -f1 "$job.ours.txt" | median) ours_m=$(cut -d' ' -f2 "$job.ours.txt" | median)
  peer_t=$(cut -d' ' -f1 "$job.$peer.txt" | median) peer_m=$(cut -d' ' -f2 "$job.$peer.txt" | median)
  awk -v j="$job" -v p="$peer" -v ot="$ours_t" -v om="$ours_m" -v pt="$peer_t" -v pm="$peer_m" 'BEGIN {
    printf "%-9s ours %6.3f s %8.1f MB   %-11s %6.3f s %8.1f MB   time %.2f  memory %.2f\n",
      j, ot, om / 1024, p, pt, pm / 1024, (pt > 0 ? ot / pt : 0), (pm > 0 ? om / pm : 0) }'
done
echo "(medians of $runs interleaved runs; ratios are ours / peer; work folder $work)"
