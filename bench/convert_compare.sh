#!/usr/bin/env bash
# The conversion's figures against its peers, in one run, on the users' build (RelWithDebInfo, scripts/build):
#   1. bench/colour_compare.py: every target (CF62 8-bit, 16-bit, MC60) and dither class, the defaults among
#      them, against ffmpeg's palettegen + paletteuse (every dither), pngquant --posterize 4, ImageMagick
#      (-remap onto the exact colours, -ordered-dither o8x8, FS, Riemersma, -colors 256) and Pillow, on a set
#      drawn at bench time (bench/colour_set.py); and nine very different pictures in one MC60 table.
#   2. bench/mc60_speed.py: 255 frames into MC60 against ffmpeg doing the same job, interleaved.
#   3. The older figures against ImageMagick on the nine pictures of bench/convert_pictures.cpp:
# quality (PSNR and PSNR after a 1-pixel Gaussian blur, on the saved file decoded again, against the fitted
# source), flicker, coded size, time per frame, libimagequant beside our quantizer, and the time of a
# 100-frame 480 x 270 GIF into a 9-frame MC60 file against ImageMagick's coalesce, resize and shared remap.
#
#   bench/convert_compare.sh
#
# Environment: BUILD_DIR (default build-bench, built as scripts/build builds), WORK (scratch folder, default a new one under /tmp),
# CONVERT (default /usr/bin/convert), RUNS (hyperfine runs of the GIF timing, default 5).
# Other builds and tests on the machine disturb the times: compare figures of one run only.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
work=${WORK:-$(mktemp -d /tmp/tarvin-convert.XXXXXX)}
convert=${CONVERT:-/usr/bin/convert}
runs=${RUNS:-5}

# The peers, and libimagequant-dev, which is measured here and linked into no program.
"$here/scripts/install-deps" bench

BUILD_DIR=$dir "$here/scripts/build" -DTARVIN_BENCH=ON >/dev/null
bench=$dir/bench/tarvin_convert_bench
cli=$dir/src/cli/tarvin-cli

mkdir -p "$work/colour" "$work/speed"
/usr/bin/python3 "$here/bench/colour_compare.py" "$dir/bench/tarvin_colour_tool" "$cli" "$work/colour"
/usr/bin/python3 "$here/bench/mc60_speed.py" "$cli" "$work/speed" "$runs"

"$bench" fixtures "$work"
cd "$work"
names=(photo portrait gradient pixelart text pattern sky chart foliage)

# ImageMagick's reductions of the same fitted pictures.
for n in "${names[@]}"; do
  "$convert" "fit/$n.cf62.png" -dither FloydSteinberg -remap colours8.png "PNG24:im/$n.fs8.png"
  "$convert" "fit/$n.cf62.png" +dither -remap colours8.png "PNG24:im/$n.none8.png"
done
for s in a b; do
  "$convert" "fit/noise.cf62.$s.png" -dither FloydSteinberg -remap colours8.png "PNG24:im/noise.fs8.$s.png"
done
mc60=()
for n in "${names[@]}"; do mc60+=("fit/$n.mc60.png"); done
# One palette of 256 for all frames: ImageMagick's -colors over the frames side by side (+remap alone keeps
# every colour, and -colors before it reduces each frame on its own), then each frame remapped to it.
"$convert" "${mc60[@]}" +append +dither -colors 256 -unique-colors im/palette256.png
for i in "${!names[@]}"; do
  "$convert" "${mc60[$i]}" +dither -remap im/palette256.png "PNG24:im/mc60.none-$i.png"
  "$convert" "${mc60[$i]}" -dither FloydSteinberg -remap im/palette256.png "PNG24:im/mc60.fs-$i.png"
done
echo "ImageMagick's shared palette: $("$convert" im/palette256.png -format %k info:) colours"

"$bench" measure "$work"

# ImageMagick's outputs of the timings below, thrown away.
scratch=$(mktemp -d /tmp/tarvin-convert-scratch.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Time per frame of ImageMagick's reductions (one process per picture, as a user runs it).
start=$(date +%s.%N)
for n in "${names[@]}"; do "$convert" "fit/$n.cf62.png" -dither FloydSteinberg -remap colours8.png "PNG24:$scratch/out.png"; done
end=$(date +%s.%N)
echo
echo "ImageMagick -remap FS, 8-bit: $(echo "($end - $start) * 1000 / ${#names[@]}" | bc -l | xargs printf '%.1f') ms/frame (a process each)"
start=$(date +%s.%N)
"$convert" "${mc60[@]}" +append +dither -colors 256 -unique-colors "$scratch/palette.png"
for m in "${mc60[@]}"; do "$convert" "$m" +dither -remap "$scratch/palette.png" "PNG24:$scratch/out.png"; done
end=$(date +%s.%N)
echo "ImageMagick shared palette and remap: $(echo "($end - $start) * 1000 / ${#names[@]}" | bc -l | xargs printf '%.1f') ms/frame"

# The long GIF: 100 frames of 40 ms (4 s), into 9 MC60 frames; ImageMagick coalescing, fitting and
# remapping it to one palette is its nearest command for the same job.
"$convert" -delay 4 -loop 0 long/frame*.png long.gif
hyperfine --runs "$runs" --warmup 1 --export-json ours.json "$cli convert long.gif --mc60 -o long.sba" >/dev/null
hyperfine --runs "$runs" --export-json theirs.json \
  "$convert long.gif -coalesce -resize '101x80^' -gravity center -extent 101x80 +dither +remap theirs.gif" >/dev/null
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][0]['mean'])" "$1"; }
ours=$(mean ours.json)
theirs=$(mean theirs.json)
echo
echo "100-frame 480x270 GIF -> 9-frame MC60: tarvin-cli $(printf '%.3f' "$ours") s, ImageMagick $(printf '%.3f' "$theirs") s," \
  "ratio $(echo "$ours / $theirs" | bc -l | xargs printf '%.4f') (target <= 0.05)"
"$cli" info long.sba | head -4
echo "work folder: $work"
