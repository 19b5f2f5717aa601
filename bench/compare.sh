#!/usr/bin/env bash
# Times the programs as a user meets them, each job against its floor or the fastest peer program
# for the same job, and measures peak memory. Prints each figure with its target and exits 1 when one
# does not hold. Built exactly as users build (scripts/build: RelWithDebInfo, the hot code at -O3).
#
#   bench/compare.sh
#
# Environment: BUILD_DIR (default build-bench), RUNS (hyperfine runs per command, default 30),
# WORK (scratch folder, default a new one under /tmp), CONVERT (ImageMagick, default convert on the
# PATH), PLATFORM for the window figures: offscreen (default) or xvfb, SETTLE (seconds a window runs
# before its memory is read, default 3), MEMORY_RUNS (default 5; the median is taken),
# PLAYBACK_FRAMES (periods of playback measured, default 256).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
runs=${RUNS:-30}
convert=${CONVERT:-$(command -v convert)}
platform=${PLATFORM:-offscreen}
settle=${SETTLE:-3}
memory_runs=${MEMORY_RUNS:-5}
playback_frames=${PLAYBACK_FRAMES:-256}
work=${WORK:-$(mktemp -d /tmp/tarvin-compare.XXXXXX)}
mkdir -p "$work"

"$here/scripts/install-deps" bench
BUILD_DIR=$dir "$here/scripts/build" -DTARVIN_BENCH=ON
echo "build: $(bash "$here/bench/build-flags" "$dir")"
cli=$dir/src/cli/tarvin-cli
window=$dir/src/app/tarvin
probe=$dir/bench/libfirst_paint_probe.so
export QT_QPA_PLATFORM=offscreen

"$dir/bench/tarvin_bench_fixtures" "$work"
# The same 256 pictures as one GIF, and the pictures of new animations: made once, not timed.
[[ -f $work/export.gif ]] || "$convert" "$work"/export-bmp/*.bmp "$work/export.gif"
new_pictures=("$work"/new/{1..9}.bmp)
mc60_pictures=("$work"/new-mc60/{1..9}.bmp)

failed=0
report=()
# verdict NAME VALUE TARGET UNIT [NOTE]: holds when VALUE <= TARGET.
verdict() {
    local name=$1 value=$2 target=$3 unit=$4 note=${5:-} holds
    holds=$(awk -v v="$value" -v t="$target" 'BEGIN { print (v <= t) ? "yes" : "NO" }')
    [[ $holds == yes ]] || failed=1
    report+=("$(printf '%-62s %10s %-4s target <= %-7s %-3s %s' "$name" "$value" "$unit" "$target" "$holds" "$note")")
}

# The medians of hyperfine's commands in seconds, in the order given.
medians() { awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }
# fastest NAME=SECONDS...: prints "NAME SECONDS" of the smallest.
fastest() { printf '%s\n' "$@" | awk -F= 'NR == 1 || $2 < best { best = $2; name = $1 } END { print name, best }'; }
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Peak resident memory in kB of a command that ends by itself; the median of MEMORY_RUNS runs.
peak_of_command() {
    for ((i = 0; i < memory_runs; ++i)); do
        /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
    done | median
}
# Peak resident memory (VmHWM, kB) of a window program once it has run SETTLE seconds; median of runs.
peak_of_window() {
    local pid
    for ((i = 0; i < memory_runs; ++i)); do
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep "$settle"
        awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done | median
}
file_kb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%d", b / 1024 }'; }

echo "== tarvin-cli info, loop and delete, against a process that only loads Qt Core"
# The second floor also replaces a file of the animation's size as durably as loop and delete do
# (temporary, fsync, rename, fsync of the folder): what the disk makes them wait for in any program.
hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/core.csv" \
    "$dir/bench/qt_floor_core" \
    "$dir/bench/qt_floor_core write $work/floor-write.sba $(stat -c %s "$work/small.sba")" \
    "$cli info $work/info.sba" \
    "$cli loop $work/small.sba off -o $work/small-loop.sba" \
    "$cli delete $work/small.sba 1 -o $work/small-delete.sba"
read -r floor durable info loop delete < <(medians "$work/core.csv")
echo "   Qt Core floor $(ms "$floor") ms, with a durable write $(ms "$durable") ms, info $(ms "$info") ms, loop $(ms "$loop") ms, delete $(ms "$delete") ms"
verdict "tarvin-cli info (256 frames) / Qt Core process" "$(ratio "$info" "$floor")" 1.15 "x"
verdict "tarvin-cli loop -o (9 frames) / Qt Core process" "$(ratio "$loop" "$floor")" 1.15 "x"
verdict "tarvin-cli delete -o (9 frames) / Qt Core process" "$(ratio "$delete" "$floor")" 1.15 "x"
report+=("$(printf '%-62s %10s %-4s (no target)' "tarvin-cli loop -o / Qt Core process + durable write" "$(ratio "$loop" "$durable")" "x")")
report+=("$(printf '%-62s %10s %-4s (no target)' "tarvin-cli delete -o / Qt Core process + durable write" "$(ratio "$delete" "$durable")" "x")")
# CPU time (user + system, means), which leaves out the waiting for the disk.
read -r floor_cpu durable_cpu info_cpu loop_cpu delete_cpu < <(awk -F, 'NR > 1 { printf "%s ", $5 + $6 } END { print "" }' "$work/core.csv")
for job in info loop delete; do
    cpu_var=${job}_cpu
    report+=("$(printf '%-62s %10s %-4s (no target: CPU time)' "tarvin-cli $job CPU / Qt Core process CPU" "$(ratio "${!cpu_var}" "$floor_cpu")" "x")")
done

echo "== tarvin-cli thumbnail at 256 of a 256-frame animation, against a process that loads Qt Core and Gui"
# The moving figure is what a folder of animations holds; the noise frame is the worst case for PNG.
# The Qt Core process last, so that the CPU line below still reads the first two commands.
hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/thumbnail.csv" "$dir/bench/qt_floor_process" \
    "$cli thumbnail $work/export.sba $work/thumbnail.png --size 256" \
    "$cli thumbnail $work/info.sba $work/thumbnail-noise.png --size 256" \
    "$dir/bench/qt_floor_core"
read -r floor thumbnail noise core_floor < <(medians "$work/thumbnail.csv")
echo "   floor $(ms "$floor") ms, thumbnail $(ms "$thumbnail") ms, of the noise frame $(ms "$noise") ms," \
    "Qt Core floor $(ms "$core_floor") ms"
verdict "tarvin-cli thumbnail / Qt Gui process" "$(ratio "$thumbnail" "$floor")" 1.3 "x"
verdict "tarvin-cli thumbnail of a noise frame / Qt Gui process" "$(ratio "$noise" "$floor")" 1.3 "x"
# The thumbnail runs in the Qt Core program: how far it is from that floor, for information.
report+=("$(printf '%-62s %10s %-4s (no target)' "tarvin-cli thumbnail / Qt Core process" "$(ratio "$thumbnail" "$core_floor")" "x")")
report+=("$(printf '%-62s %10s %-4s (no target)' "tarvin-cli thumbnail of a noise frame / Qt Core process" "$(ratio "$noise" "$core_floor")" "x")")
report+=("$(printf '%-62s %10s %-4s (no target)' "thumbnail PNG at 256, moving figure / noise frame" "$(stat -c %s "$work/thumbnail.png")/$(stat -c %s "$work/thumbnail-noise.png")" "B")")
# For information: CPU time (user + system, means), which a busy machine's waiting leaves out.
read -r floor_cpu thumbnail_cpu < <(awk -F, 'NR > 1 && NR <= 3 { printf "%s ", $5 + $6 } END { print "" }' "$work/thumbnail.csv")
report+=("$(printf '%-62s %10s %-4s (no target: CPU time)' "tarvin-cli thumbnail CPU / Qt Gui process CPU" "$(ratio "$thumbnail_cpu" "$floor_cpu")" "x")")

# The 256 frames split into pictures: tarvin-cli export of the animation, the peers from the GIF
# (ImageMagick and ffmpeg to BMPs, gifsicle to one GIF per frame), each into a folder of its own.
split_commands=(
    "$cli export $work/export.sba --out-dir $work/out-tarvin"
    "$convert $work/export.gif $work/out-magick/frame-%03d.bmp"
    "ffmpeg -loglevel error -y -i $work/export.gif $work/out-ffmpeg/frame-%03d.bmp"
    "gifsicle --explode $work/export.gif -o $work/out-gifsicle/frame"
)
split_names=(ImageMagick ffmpeg gifsicle)
split_folders=("$work"/out-{tarvin,magick,ffmpeg,gifsicle})
for target in empty overwritten; do
    if [[ $target == empty ]]; then
        printf 'rm -rf %s\nmkdir -p %s\n' "${split_folders[*]}" "${split_folders[*]}" >"$work/prepare-split.sh"
    else
        # The folders keep what the run before wrote (the warm-up runs write it first).
        printf 'mkdir -p %s\n' "${split_folders[*]}" >"$work/prepare-split.sh"
    fi
    echo "== splitting 256 frames into pictures, into $target folders"
    hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/split-$target.csv" \
        --prepare "bash $work/prepare-split.sh" "${split_commands[@]}"
    read -r exported magick ffmpeg gifsicle < <(medians "$work/split-$target.csv")
    read -r peer best < <(fastest "ImageMagick=$magick" "ffmpeg=$ffmpeg" "gifsicle=$gifsicle")
    echo "   tarvin-cli $(ms "$exported") ms; ImageMagick $(ms "$magick"), ffmpeg $(ms "$ffmpeg"), gifsicle $(ms "$gifsicle") ms"
    verdict "tarvin-cli export, $target folder / fastest peer" "$(ratio "$exported" "$best")" 0.25 "x" "($peer)"
    # For information: the same on 2 processors (as CI has), where the export writes from 2 threads.
    hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/split-$target-2cpu.csv" \
        --prepare "bash $work/prepare-split.sh" "taskset -c 0-1 ${split_commands[0]}" "taskset -c 0-1 ${split_commands[3]}" >/dev/null
    read -r exported2 gifsicle2 < <(medians "$work/split-$target-2cpu.csv")
    echo "   on 2 processors: tarvin-cli $(ms "$exported2") ms, gifsicle $(ms "$gifsicle2") ms"
    report+=("$(printf '%-62s %10s %-4s (no target: 2 processors)' "tarvin-cli export, $target folder, 2 processors / gifsicle" "$(ratio "$exported2" "$gifsicle2")" "x")")
done

echo "== a new animation from 9 BMPs, against ffmpeg and ImageMagick building a 9-frame GIF of them"
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/new.csv" \
    "$cli new --cf62 --loop -o $work/new.sba ${new_pictures[*]}" \
    "ffmpeg -loglevel error -y -framerate 7 -i $work/new/%d.bmp $work/new-ffmpeg.gif" \
    "$convert ${new_pictures[*]} $work/new-magick.gif"
read -r built ffmpeg magick < <(medians "$work/new.csv")
read -r peer best < <(fastest "ffmpeg=$ffmpeg" "ImageMagick=$magick")
echo "   tarvin-cli $(ms "$built") ms; ffmpeg $(ms "$ffmpeg") ms, ImageMagick $(ms "$magick") ms"
verdict "tarvin-cli new / fastest peer" "$(ratio "$built" "$best")" 0.1 "x" "($peer)"

echo "== the window's \"New MC60\" (scripted dialog) against tarvin-cli new --mc60, 9 pictures that overflow the palette"
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/new-mc60.csv" \
    "$cli new --mc60 -o $work/new-mc60.sba ${mc60_pictures[*]}"
read -r cli_mc60 < <(medians "$work/new-mc60.csv")
window_ms=$("$dir/bench/window_bench" new-mc60 "$runs" "${mc60_pictures[@]}")
echo "   window $window_ms ms, tarvin-cli $(ms "$cli_mc60") ms"
verdict "window New MC60 / tarvin-cli new --mc60" "$(ratio "$window_ms" "$(ms "$cli_mc60")")" 1.5 "x"

echo "== playback of 256 frames in a loop ($playback_frames periods)"
read -r mean largest cpu < <("$dir/bench/window_bench" playback "$work/export.sba" "$playback_frames")
echo "   mean period $mean ms, largest $largest ms, CPU $cpu % of a core"
verdict "playback: mean period - 150 ms, either way" "$(awk -v m="$mean" 'BEGIN { d = m - 150; printf "%.3f", d < 0 ? -d : d }')" 0.5 "ms"
verdict "playback: largest period" "$largest" 155 "ms"
verdict "playback: CPU while playing" "$cpu" 1 "%"

echo "== window start-up to first paint, against a Qt window with a menu, labels and buttons ($platform)"
startup_commands=("env LD_PRELOAD=$probe $dir/bench/qt_floor_window" "env LD_PRELOAD=$probe $window")
if [[ $platform == xvfb ]]; then
    xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb hyperfine -N --warmup 3 --runs "$runs" \
        --export-csv "$work/startup.csv" "${startup_commands[@]}"
else
    hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/startup.csv" "${startup_commands[@]}"
fi
read -r floor started < <(medians "$work/startup.csv")
echo "   floor window $(ms "$floor") ms, tarvin $(ms "$started") ms"
verdict "tarvin start-up to first paint / Qt window with text" "$(ratio "$started" "$floor")" 1.15 "x"

echo "== peak memory of tarvin-cli loop on the largest file, against the Qt Core process"
floor_kb=$(peak_of_command "$dir/bench/qt_floor_core")
loop_kb=$(peak_of_command "$cli" loop "$work/largest.sba" on -o "$work/largest-loop.sba")
size_kb=$(file_kb "$work/largest.sba")
echo "   Qt Core process $floor_kb kB, file $size_kb kB, tarvin-cli loop $loop_kb kB"
verdict "tarvin-cli loop peak - file - Qt Core process peak" "$(awk -v a="$loop_kb" -v f="$size_kb" -v b="$floor_kb" 'BEGIN { printf "%.2f", (a - f - b) / 1024 }')" 2 "MiB"

echo "== peak memory of tarvin with 256 of the largest 16-bit frames open, against the Qt window ($platform)"
if [[ $platform == xvfb ]]; then
    read -r floor_kb window_kb empty_kb < <(xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
        bash -c "$(declare -f median peak_of_window); memory_runs=$memory_runs settle=$settle; \
                 echo \$(peak_of_window '$dir/bench/qt_floor_window') \$(peak_of_window '$window' '$work/info.sba') \
                      \$(peak_of_window '$window')")
else
    floor_kb=$(peak_of_window "$dir/bench/qt_floor_window")
    window_kb=$(peak_of_window "$window" "$work/info.sba")
    empty_kb=$(peak_of_window "$window")
fi
size_kb=$(file_kb "$work/info.sba")
echo "   Qt window $floor_kb kB, file $size_kb kB, tarvin $window_kb kB, tarvin without a file $empty_kb kB"
verdict "tarvin peak - file - Qt window peak" "$(awk -v a="$window_kb" -v f="$size_kb" -v b="$floor_kb" 'BEGIN { printf "%.2f", (a - f - b) / 1024 }')" 2 "MiB"
report+=("$(printf '%-62s %10s %-4s (no target)' "tarvin without a file - Qt window peak" "$(awk -v a="$empty_kb" -v b="$floor_kb" 'BEGIN { printf "%.2f", (a - b) / 1024 }')" "MiB")")

echo
printf '%s\n' "${report[@]}"
[[ $failed -eq 0 ]] && echo "all targets hold" || echo "SOME TARGETS DO NOT HOLD"
exit "$failed"
