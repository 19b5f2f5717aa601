#!/usr/bin/env bash
# Times the programs against their floors and against ImageMagick, with hyperfine, and measures the
# window's peak resident memory against a bare Qt window's. Prints each figure with its target and
# exits 1 when one does not hold.
#
#   bench/compare.sh
#
# Environment: BUILD_DIR (default build-bench, Release), RUNS (hyperfine runs per command, default 30),
# WORK (scratch folder, default a new one under /tmp), CONVERT (default /usr/bin/convert),
# PLATFORM for the memory figure: offscreen (default) or xvfb, SETTLE (seconds a window runs before
# its memory is read, default 3), MEMORY_RUNS (default 5; the median is taken).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
runs=${RUNS:-30}
convert=${CONVERT:-/usr/bin/convert}
platform=${PLATFORM:-offscreen}
settle=${SETTLE:-3}
memory_runs=${MEMORY_RUNS:-5}
work=${WORK:-$(mktemp -d /tmp/tarvin-compare.XXXXXX)}
mkdir -p "$work"

"$here/scripts/install-deps"

cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIN_BENCH=ON -DTARVIN_WERROR=ON >/dev/null
cmake --build "$dir" --target tarvin_bench_fixtures qt_floor_process qt_floor_window tarvin_no_fsync >/dev/null
# The programs measured; a missing one leaves its figures out (and fails the run).
cli=$dir/src/cli/tarvin-cli
window=$dir/src/app/tarvin
cmake --build "$dir" --target tarvin-cli >/dev/null 2>&1 || echo "tarvin-cli does not build" >&2
cmake --build "$dir" --target tarvin >/dev/null 2>&1 || echo "tarvin does not build" >&2

"$dir/bench/tarvin_bench_fixtures" "$work"
# The same 256 pictures as one GIF, and the 9 pictures of a new animation: made once, not timed.
[[ -f $work/export.gif ]] || "$convert" "$work"/export-bmp/*.bmp "$work/export.gif"
new_pictures=("$work"/new/{1..9}.bmp)

failed=0
report=()
# verdict NAME VALUE TARGET UNIT [less-or-equal test by awk]
verdict() {
    local name=$1 value=$2 target=$3 unit=$4 holds
    holds=$(awk -v v="$value" -v t="$target" 'BEGIN { print (v <= t) ? "yes" : "NO" }')
    [[ $holds == yes ]] || failed=1
    report+=("$(printf '%-58s %10s %-3s  target <= %-6s %s' "$name" "$value" "$unit" "$target" "$holds")")
}
missing() {
    failed=1
    report+=("$(printf '%-58s %10s' "$1" "missing: $2")")
}

# The median of hyperfine's two commands, in seconds: prints "first second".
medians() {
    local csv=$1
    awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$csv"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }

echo "== tarvin-cli info on 256 frames, against a process that only loads the same Qt libraries"
if [[ -x $cli ]]; then
    hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/info.csv" \
        "$dir/bench/qt_floor_process" "$cli info $work/info.sba"
    read -r floor info < <(medians "$work/info.csv")
    echo "   floor $(ms "$floor") ms, info $(ms "$info") ms"
    verdict "tarvin-cli info / Qt process floor" "$(ratio "$info" "$floor")" 1.15 "x"
else
    missing "tarvin-cli info / Qt process floor" "$cli"
fi

echo "== tarvin-cli thumbnail at 256 of a 256-frame animation, against the same Qt process floor"
if [[ -x $cli ]]; then
    # The moving figure is what a folder of animations holds; the noise frame is the worst case for PNG.
    hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/thumbnail.csv" "$dir/bench/qt_floor_process" \
        "$cli thumbnail $work/export.sba $work/thumbnail.png --size 256" \
        "$cli thumbnail $work/info.sba $work/thumbnail-noise.png --size 256"
    read -r floor thumbnail noise < <(medians "$work/thumbnail.csv")
    echo "   floor $(ms "$floor") ms, thumbnail $(ms "$thumbnail") ms, of the noise frame $(ms "$noise") ms"
    verdict "tarvin-cli thumbnail / Qt process floor" "$(ratio "$thumbnail" "$floor")" 1.3 "x"
    verdict "tarvin-cli thumbnail of a noise frame / Qt process floor" "$(ratio "$noise" "$floor")" 1.3 "x"
    # For information: CPU time (user + system, means), which a busy machine's waiting leaves out.
    read -r floor_cpu thumbnail_cpu < <(awk -F, 'NR > 1 && NR <= 3 { printf "%s ", $5 + $6 } END { print "" }' "$work/thumbnail.csv")
    report+=("$(printf '%-58s %10s %-3s  (no target: CPU time)' "tarvin-cli thumbnail CPU / Qt process floor CPU" "$(ratio "$thumbnail_cpu" "$floor_cpu")" "x")")
else
    missing "tarvin-cli thumbnail / Qt process floor" "$cli"
fi

echo "== tarvin-cli export of 256 frames, against ImageMagick splitting a 256-frame GIF into BMPs"
if [[ -x $cli ]]; then
    printf 'rm -rf "%s" "%s"\nmkdir -p "%s" "%s"\n' "$work/out-cli" "$work/out-im" "$work/out-cli" "$work/out-im" \
        >"$work/prepare-export.sh"
    hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/export.csv" --prepare "bash $work/prepare-export.sh" \
        "$cli export $work/export.sba --out-dir $work/out-cli" \
        "$convert $work/export.gif $work/out-im/frame-%03d.bmp"
    read -r exported magick < <(medians "$work/export.csv")
    echo "   tarvin-cli $(ms "$exported") ms, ImageMagick $(ms "$magick") ms"
    verdict "tarvin-cli export / ImageMagick GIF to BMPs" "$(ratio "$exported" "$magick")" 0.25 "x"
    # For information: the same export with fsync made a no-op, to show what the synchronised writes cost.
    hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/export-nofsync.csv" --prepare "bash $work/prepare-export.sh" \
        "env LD_PRELOAD=$dir/bench/libtarvin_no_fsync.so $cli export $work/export.sba --out-dir $work/out-cli" >/dev/null
    read -r unsynced < <(medians "$work/export-nofsync.csv")
    echo "   without fsync: tarvin-cli $(ms "$unsynced") ms ($(ratio "$unsynced" "$magick") x ImageMagick)"
    report+=("$(printf '%-58s %10s %-3s  (no target: fsync made a no-op)' "tarvin-cli export without fsync / ImageMagick" "$(ratio "$unsynced" "$magick")" "x")")
else
    missing "tarvin-cli export / ImageMagick GIF to BMPs" "$cli"
fi

echo "== tarvin-cli new from 9 BMPs, against ImageMagick building a 9-frame GIF of them"
if [[ -x $cli ]]; then
    hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/new.csv" \
        "$cli new --cf62 --loop -o $work/new.sba ${new_pictures[*]}" \
        "$convert ${new_pictures[*]} $work/new.gif"
    read -r built magick < <(medians "$work/new.csv")
    echo "   tarvin-cli $(ms "$built") ms, ImageMagick $(ms "$magick") ms"
    verdict "tarvin-cli new / ImageMagick 9 BMPs to GIF" "$(ratio "$built" "$magick")" 0.1 "x"
else
    missing "tarvin-cli new / ImageMagick 9 BMPs to GIF" "$cli"
fi

# Peak resident memory (VmHWM, kB) of a window program once it has run SETTLE seconds; median of runs.
peak_kb() {
    local values=() pid kb
    for ((i = 0; i < memory_runs; ++i)); do
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep "$settle"
        kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        values+=("${kb:-0}")
    done
    printf '%s\n' "${values[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "== peak resident memory of tarvin with 256 largest 16-bit frames open, against a bare Qt window ($platform)"
if [[ -x $window ]]; then
    if [[ $platform == xvfb ]]; then
        # One X server for both windows, so that they pay the same.
        read -r floor_kb window_kb < <(xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
            bash -c "$(declare -f peak_kb); memory_runs=$memory_runs settle=$settle; \
                     echo \$(peak_kb '$dir/bench/qt_floor_window') \$(peak_kb '$window' '$work/info.sba')")
    else
        export QT_QPA_PLATFORM=offscreen
        floor_kb=$(peak_kb "$dir/bench/qt_floor_window")
        window_kb=$(peak_kb "$window" "$work/info.sba")
    fi
    echo "   bare window ${floor_kb} kB, tarvin ${window_kb} kB"
    verdict "tarvin peak RSS - bare Qt window peak RSS" \
        "$(awk -v a="$window_kb" -v b="$floor_kb" 'BEGIN { printf "%.2f", (a - b) / 1024 }')" 12 "MiB"
else
    missing "tarvin peak RSS - bare Qt window peak RSS" "$window"
fi

echo
printf '%s\n' "${report[@]}"
[[ $failed -eq 0 ]] && echo "all targets hold" || echo "SOME TARGETS DO NOT HOLD"
exit "$failed"
