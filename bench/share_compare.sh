#!/usr/bin/env bash
# Exports a 256-frame animation as an animated GIF and as an animated WebP with tarvin-cli, side by side
# in one hyperfine run with ImageMagick assembling a GIF from the same frames' BMPs, and compares the
# file sizes. Prints each figure with its target and exits 1 when one does not hold.
#
#   bench/share_compare.sh
#
# Environment: BUILD_DIR (default build-share-bench, Release), RUNS (hyperfine runs per command,
# default 5: ImageMagick takes seconds), WORK (scratch folder, default a new one under /tmp),
# CONVERT (default /usr/bin/convert).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-share-bench}
runs=${RUNS:-5}
convert=${CONVERT:-/usr/bin/convert}
work=${WORK:-$(mktemp -d /tmp/tarvin-share.XXXXXX)}
mkdir -p "$work"

"$here/scripts/install-deps"

# Release, as users run it; warnings are not errors here, so that a compiler's false alarm at -O3
# cannot hide the figures.
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIN_BENCH=ON -DTARVIN_TESTS=OFF >/dev/null
cmake --build "$dir" --target tarvin_bench_fixtures tarvin-cli >/dev/null
cli=$dir/src/cli/tarvin-cli

# export.sba: 256 frames of a moving 128 x 128 figure (16-bit codes); export-bmp/: the same frames as
# shown, as 24-bit BMPs.
"$dir/bench/tarvin_bench_fixtures" "$work"
bmps=("$work"/export-bmp/*.bmp)
[[ ${#bmps[@]} -eq 256 ]] || { echo "expected 256 BMPs in $work/export-bmp" >&2; exit 1; }

echo "== 256 frames to an animated GIF and WebP, against ImageMagick's GIF of the same frames (one run)"
hyperfine -N --warmup 1 --runs "$runs" --export-csv "$work/share.csv" --style basic \
    -n "tarvin-cli export --format gif" -n "tarvin-cli export --format webp" \
    -n "convert -delay 15 -loop 0 export-bmp/*.bmp magick.gif" \
    "$cli export $work/export.sba --format gif -o $work/tarvin.gif" \
    "$cli export $work/export.sba --format webp -o $work/tarvin.webp" \
    "$convert -delay 15 -loop 0 ${bmps[*]} $work/magick.gif"
read -r gif webp magick < <(awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/share.csv")

failed=0
report=()
verdict() {
    local name=$1 value=$2 target=$3 unit=$4 holds
    holds=$(awk -v v="$value" -v t="$target" 'BEGIN { print (v <= t) ? "yes" : "NO" }')
    [[ $holds == yes ]] || failed=1
    report+=("$(printf '%-50s %10s %-3s  target <= %-6s %s' "$name" "$value" "$unit" "$target" "$holds")")
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
size() { stat -c %s "$1"; }

echo "   median: tarvin GIF $(ms "$gif") ms, tarvin WebP $(ms "$webp") ms, ImageMagick GIF $(ms "$magick") ms"
echo "   sizes: tarvin GIF $(size "$work/tarvin.gif") B, tarvin WebP $(size "$work/tarvin.webp") B," \
    "ImageMagick GIF $(size "$work/magick.gif") B"
verdict "tarvin-cli GIF time / ImageMagick GIF time" "$(ratio "$gif" "$magick")" 0.2 "x"
verdict "tarvin-cli WebP time / ImageMagick GIF time" "$(ratio "$webp" "$magick")" 0.2 "x"
verdict "tarvin-cli GIF size / ImageMagick GIF size" \
    "$(ratio "$(size "$work/tarvin.gif")" "$(size "$work/magick.gif")")" 1 "x"
report+=("$(printf '%-50s %10s %-3s' "tarvin-cli WebP size / ImageMagick GIF size" \
    "$(ratio "$(size "$work/tarvin.webp")" "$(size "$work/magick.gif")")" "x")")

echo
printf '%s\n' "${report[@]}"
echo "(all figures from this one run; the machine may be loaded by other work)"
exit "$failed"
