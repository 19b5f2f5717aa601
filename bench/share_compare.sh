#!/usr/bin/env bash
# Exports a 256-frame animation as an animated GIF, an animated WebP and a sprite sheet with
# tarvin-cli, each interleaved (bench/interleave: A B A B ...) with the fastest peer programs making
# the same file from the same frames: ffmpeg for the GIF (one palette of all frames, no dither, as the
# export's colours are exact), img2webp and ffmpeg for the lossless WebP (at the export's settings,
# method 1, quality 25), ffmpeg's tile filter for the sheet (one row, as the export's default), and
# ffmpeg's PNG encoder for the PNG frames (from the frames' BMPs). Last, the window's event loop during
# its long exports, which run on a worker.
# ImageMagick, far slower at all three, is left out (PEERS_MAGICK=1 times it too). Prints each figure
# with its target and exits 1 when one does not hold. Built exactly as users build (scripts/build).
#
#   bench/share_compare.sh
#
# Environment: BUILD_DIR (default build-bench), RUNS (runs per command, default 15), WORK (scratch
# folder, default a new one under /tmp), PIN (processors, default the 8 most idle), PEERS_MAGICK.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
runs=${RUNS:-15}
work=${WORK:-$(mktemp -d /tmp/tarvin-share.XXXXXX)}
mkdir -p "$work"

"$here/scripts/install-deps" bench
BUILD_DIR=$dir "$here/scripts/build" -DTARVIN_BENCH=ON
echo "build: $(bash "$here/bench/build-flags" "$dir")"
cli=$dir/src/cli/tarvin-cli
# shellcheck source=bench/cpus.sh
source "$here/bench/cpus.sh"
pin=${PIN:-$(most_idle_cpus 8)}
echo "processors: $pin, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"

# export.sba: 256 frames of a moving 128 x 128 figure (16-bit codes); export-bmp/: the same frames as
# shown, as 24-bit BMPs; ppm/: the same again for img2webp, which reads no BMP (made once, not timed).
"$dir/bench/tarvin_bench_fixtures" "$work"
bmps=("$work"/export-bmp/*.bmp)
[[ ${#bmps[@]} -eq 256 ]] || { echo "expected 256 BMPs in $work/export-bmp" >&2; exit 1; }
mkdir -p "$work/ppm"
ffmpeg -loglevel error -y -i "$work/export-bmp/%03d.bmp" "$work/ppm/%03d.ppm"
ppms=("$work"/ppm/*.ppm)

failed=0
report=()
verdict() {
    local name=$1 value=$2 target=$3 unit=$4 note=${5:-} holds
    holds=$(awk -v v="$value" -v t="$target" 'BEGIN { print (v <= t) ? "yes" : "NO" }')
    [[ $holds == yes ]] || failed=1
    report+=("$(printf '%-46s %8s %-2s target <= %-5s %-3s %s' "$name" "$value" "$unit" "$target" "$holds" "$note")")
}
column() { awk -F, -v c="$2" 'NR > 1 { printf "%s ", $c } END { print "" }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
size() { stat -c %s "$1"; }
fastest() { printf '%s\n' "$@" | awk -F= 'NR == 1 || $2 < best { best = $2; name = $1 } END { print name, best }'; }
timed() {
    local csv=$1
    shift
    taskset -c "$pin" "$dir/bench/interleave" --runs "$runs" --warmup 2 --csv "$csv" "$@"
}
in=$work/export-bmp/%03d.bmp
rate=1000/150

echo "== GIF"
gif_peers=("ffmpeg -loglevel error -y -framerate $rate -i $in -filter_complex split[a][b];[a]palettegen=max_colors=256:stats_mode=full:reserve_transparent=0[p];[b][p]paletteuse=dither=none -loop 0 $work/ffmpeg.gif")
[[ -n ${PEERS_MAGICK:-} ]] && gif_peers+=("convert -delay 15 -loop 0 ${bmps[*]} $work/magick.gif")
timed "$work/gif.csv" "$cli export $work/export.sba --format gif -o $work/tarvin.gif" "${gif_peers[@]}"
read -r gif ffmpeg_gif magick_gif < <(column "$work/gif.csv" 3)
read -r gif_min ffmpeg_gif_min _ < <(column "$work/gif.csv" 2)
verdict "GIF / ffmpeg" "$(ratio "$gif" "$ffmpeg_gif")" 0.5 x \
    "(min $(ratio "$gif_min" "$ffmpeg_gif_min") x; $(ms "$gif") / $(ms "$ffmpeg_gif") ms)"
report+=("$(printf '%-46s %8s B  ffmpeg %s B%s' "GIF size" "$(size "$work/tarvin.gif")" "$(size "$work/ffmpeg.gif")" \
    "${magick_gif:+, ImageMagick $(size "$work/magick.gif") B in $(ms "$magick_gif") ms}")")

echo "== WebP"
webp_peers=("img2webp -loop 0 -d 150 -lossless -q 25 -m 1 ${ppms[*]} -o $work/img2webp.webp"
    "ffmpeg -loglevel error -y -framerate $rate -i $in -c:v libwebp_anim -lossless 1 -compression_level 1 -q:v 25 -loop 0 $work/ffmpeg.webp")
timed "$work/webp.csv" "$cli export $work/export.sba --format webp -o $work/tarvin.webp" "${webp_peers[@]}"
read -r webp img2webp ffmpeg_webp < <(column "$work/webp.csv" 3)
read -r webp_min img2webp_min ffmpeg_webp_min < <(column "$work/webp.csv" 2)
read -r peer best < <(fastest "img2webp=$img2webp" "ffmpeg=$ffmpeg_webp")
best_min=$([[ $peer == img2webp ]] && echo "$img2webp_min" || echo "$ffmpeg_webp_min")
verdict "WebP / fastest peer" "$(ratio "$webp" "$best")" 0.5 x \
    "($peer; min $(ratio "$webp_min" "$best_min") x; $(ms "$webp") / $(ms "$best") ms)"
report+=("$(printf '%-46s %8s B  img2webp %s B, ffmpeg %s B' "WebP size" "$(size "$work/tarvin.webp")" \
    "$(size "$work/img2webp.webp")" "$(size "$work/ffmpeg.webp")")")

echo "== sprite sheet"
timed "$work/sheet.csv" "$cli export $work/export.sba --format sheet -o $work/tarvin-sheet.png" \
    "ffmpeg -loglevel error -y -i $in -vf tile=256x1 -frames:v 1 $work/ffmpeg-sheet.png"
read -r sheet ffmpeg_sheet < <(column "$work/sheet.csv" 3)
read -r sheet_min ffmpeg_sheet_min < <(column "$work/sheet.csv" 2)
verdict "sheet / ffmpeg" "$(ratio "$sheet" "$ffmpeg_sheet")" 0.5 x \
    "(min $(ratio "$sheet_min" "$ffmpeg_sheet_min") x; $(ms "$sheet") / $(ms "$ffmpeg_sheet") ms)"
report+=("$(printf '%-46s %8s B  ffmpeg %s B' "sheet PNG size" "$(size "$work/tarvin-sheet.png")" "$(size "$work/ffmpeg-sheet.png")")")

echo "== PNG frames"
# Every frame a PNG picture, at 1x and 4x, against ffmpeg making PNGs of the same frames' BMPs (those at
# 4x made by the export beforehand, not timed): at ffmpeg's defaults (zlib's default level, as the
# export's) and at zlib's fastest level. Each run overwrites the files of the run before.
for scale in 1 4; do
    png=$work/png-x$scale
    mkdir -p "$png"/{bmp,tarvin,ffmpeg,ffmpeg1}
    frames_in=$in
    if [[ $scale != 1 ]]; then
        "$cli" export "$work/export.sba" --format bmp --scale "$scale" --out-dir "$png/bmp" >/dev/null
        frames_in="$png/bmp/export[%d].bmp"
    fi
    timed "$png/png.csv" "$cli export $work/export.sba --format png --scale $scale --out-dir $png/tarvin" \
        "ffmpeg -loglevel error -y -i $frames_in $png/ffmpeg/%03d.png" \
        "ffmpeg -loglevel error -y -i $frames_in -compression_level 1 $png/ffmpeg1/%03d.png"
    read -r frames ffmpeg_png ffmpeg_fast < <(column "$png/png.csv" 3)
    read -r frames_min ffmpeg_png_min ffmpeg_fast_min < <(column "$png/png.csv" 2)
    read -r peer best < <(fastest "ffmpeg=$ffmpeg_png" "ffmpeg-level-1=$ffmpeg_fast")
    best_min=$([[ $peer == ffmpeg ]] && echo "$ffmpeg_png_min" || echo "$ffmpeg_fast_min")
    verdict "PNG frames ${scale}x / fastest ffmpeg" "$(ratio "$frames" "$best")" 0.5 x \
        "($peer; min $(ratio "$frames_min" "$best_min") x; $(ms "$frames") / $(ms "$best") ms)"
    report+=("$(printf '%-46s %8s B  ffmpeg %s B, at level 1 %s B' "PNG frames ${scale}x, all sizes" \
        "$(du -cb "$png"/tarvin/*.png | tail -n 1 | cut -f 1)" "$(du -cb "$png"/ffmpeg/*.png | tail -n 1 | cut -f 1)" \
        "$(du -cb "$png"/ffmpeg1/*.png | tail -n 1 | cut -f 1)")")
done

echo "== the window during long exports"
# "Export animation" in the window at 16x while a 5 ms timer ticks on its thread: the longest wait of
# the window's events, from the command's start to its end, for WebP (the longest), GIF and PNG frames.
for job in "2 gap.webp WebP" "1 gap.gif GIF" "4 gap.png PNG-frames"; do
    read -r filter target name <<<"$job"
    rm -rf "$work/gap" && mkdir -p "$work/gap"
    read -r seconds gap ticks < <(QT_QPA_PLATFORM=offscreen taskset -c "$pin" "$dir/bench/window_bench" export-gap \
        "$work/export.sba" "$filter" 16 "$work/gap/$target" 2>/dev/null)
    verdict "window: longest event wait, $name 16x" "$gap" 50 ms "(export ${seconds} s, $ticks ticks)"
done

echo
printf '%s\n' "${report[@]}"
echo "(all figures from this one run, interleaved; the machine may be loaded by other work)"
exit "$failed"
