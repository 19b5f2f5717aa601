#!/usr/bin/env bash
# Times the programs as a user meets them, each job against its floor or the fastest peer program
# doing the same job, and measures peak memory. Prints each figure with its target and exits 1 when one
# does not hold. Built exactly as users build (scripts/build: RelWithDebInfo, the hot code at -O3).
#
#   bench/compare.sh
#
# Every comparison runs its commands interleaved (bench/interleave: A B A B ..., started without a
# shell), so that a change of load falls on all of them alike; each figure is the ratio of medians,
# with the ratio of minimums beside it. Everything runs on PIN processors (default: the 8 that were
# most idle when the script started, of those it may use), and the two-processor figures on the 2
# most idle of those.
#
# Environment: BUILD_DIR (default build-bench), RUNS (runs per command, default 30), WORK (scratch
# folder, default a new one under /tmp), CONVERT (ImageMagick, default /usr/bin/convert), PLATFORM
# for the window figures: offscreen (default) or xvfb, SETTLE (seconds a window runs before its memory
# is read, default 3), MEMORY_RUNS (default 5; the median is taken), PLAYBACK_FRAMES (periods of
# playback measured, default 256), PIN (processors, as taskset -c takes them), PART (window: the window's
# figures alone), BEFORE (the build folder of another tree, whose window is timed beside this one's in
# the start-up with the largest file: a change's before and after in one interleaved run).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$here/build-bench}
runs=${RUNS:-30}
convert=${CONVERT:-/usr/bin/convert}  # Debian's ImageMagick
platform=${PLATFORM:-offscreen}
settle=${SETTLE:-3}
memory_runs=${MEMORY_RUNS:-5}
playback_frames=${PLAYBACK_FRAMES:-256}
part=${PART:-all}
before=${BEFORE:-}
work=${WORK:-$(mktemp -d /tmp/tarvin-compare.XXXXXX)}
mkdir -p "$work"

"$here/scripts/install-deps" bench
BUILD_DIR=$dir "$here/scripts/build" -DTARVIN_BENCH=ON
echo "build: $(bash "$here/bench/build-flags" "$dir")"
cli=$dir/src/cli/tarvin-cli
window=$dir/src/app/tarvin
probe=$dir/bench/libfirst_paint_probe.so
floor_process=$dir/bench/floor_process
interleave=$dir/bench/interleave
export QT_QPA_PLATFORM=offscreen
# The window's settings and recent lists of these runs stay in the work folder, not the user's.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# shellcheck source=bench/cpus.sh
source "$here/bench/cpus.sh"
pin=${PIN:-$(most_idle_cpus 8)}
two=$(most_idle_cpus 2 "$pin")
echo "processors: $pin (two-processor runs: $two), load average $(cut -d ' ' -f 1-3 /proc/loadavg)"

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
info_line() { report+=("$(printf '%-62s %10s %-4s (no target%s)' "$1" "$2" "$3" "${4:+: $4}")"); }

# timed CSV [--prepare CMD] COMMAND...: the commands interleaved on the pinned processors.
timed() {
    local csv=$1
    shift
    taskset -c "$pin" "$interleave" --runs "${TIMED_RUNS:-$runs}" --warmup 3 --csv "$csv" "$@"
}
# column CSV N: column N of the commands' lines, in the order given (2 min, 3 median, 4 CPU, 5 peak kB).
column() { awk -F, -v c="$2" 'NR > 1 { printf "%s ", $c } END { print "" }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }
# fastest NAME=SECONDS...: prints "NAME SECONDS" of the smallest.
fastest() { printf '%s\n' "$@" | awk -F= 'NR == 1 || $2 < best { best = $2; name = $1 } END { print name, best }'; }
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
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

if [[ $part != window ]]; then
echo "== tarvin-cli info, loop, delete and thumbnail, against a process that links what the tool links (no Qt)"
# The second floor also replaces a file of the animation's size as durably as loop and delete do
# (temporary, fsync, rename, fsync of the folder): what the disk makes them wait for in any program.
# The thumbnail of the moving figure is what a folder of animations holds; the noise frame is the
# worst case for PNG.
timed "$work/commands.csv" \
    "$floor_process" \
    "$floor_process write $work/floor-write.sba $(stat -c %s "$work/small.sba")" \
    "$cli info $work/info.sba" \
    "$cli loop $work/small.sba off -o $work/small-loop.sba" \
    "$cli delete $work/small.sba 1 -o $work/small-delete.sba" \
    "$cli thumbnail $work/export.sba $work/thumbnail.png --size 256" \
    "$cli thumbnail $work/info.sba $work/thumbnail-noise.png --size 256"
read -r floor durable info loop delete thumbnail noise < <(column "$work/commands.csv" 3)
read -r floor_min durable_min info_min loop_min delete_min thumbnail_min noise_min < <(column "$work/commands.csv" 2)
read -r floor_cpu durable_cpu info_cpu loop_cpu delete_cpu thumbnail_cpu noise_cpu < <(column "$work/commands.csv" 4)
for job in info loop delete thumbnail noise; do
    median_var=$job min_var=${job}_min cpu_var=${job}_cpu
    case $job in
    info) name="tarvin-cli info (256 frames)" ;;
    loop) name="tarvin-cli loop -o (9 frames)" ;;
    delete) name="tarvin-cli delete -o (9 frames)" ;;
    thumbnail) name="tarvin-cli thumbnail --size 256" ;;
    noise) name="tarvin-cli thumbnail --size 256 of a noise frame" ;;
    esac
    verdict "$name / no-Qt process" "$(ratio "${!median_var}" "$floor")" 1.15 "x" \
        "(min $(ratio "${!min_var}" "$floor_min") x; $(ms "${!median_var}") / $(ms "$floor") ms)"
    info_line "$name CPU / no-Qt process CPU" "$(ratio "${!cpu_var}" "$floor_cpu")" "x" "CPU time"
done
for job in loop delete; do
    info_line "tarvin-cli $job -o / no-Qt process + durable write" "$(ratio "${!job}" "$durable")" "x"
done
info_line "thumbnail PNG at 256, moving figure / noise frame" \
    "$(stat -c %s "$work/thumbnail.png")/$(stat -c %s "$work/thumbnail-noise.png")" "B"

echo "== peak memory of info, loop, delete and thumbnail on the largest file, against the no-Qt process"
# The floor holds the file too: a process that reads it whole.
largest=$work/largest.sba
size_kb=$(file_kb "$largest")
TIMED_RUNS=$memory_runs timed "$work/memory.csv" \
    "$floor_process" \
    "$cli info $largest" \
    "$cli loop $largest on -o $work/largest-loop.sba" \
    "$cli delete $largest 1 -o $work/largest-delete.sba" \
    "$cli thumbnail $largest $work/largest.png --size 256"
read -r floor_kb info_kb loop_kb delete_kb thumbnail_kb < <(column "$work/memory.csv" 5)
echo "   no-Qt process $floor_kb kB, file $size_kb kB"
for job in info loop delete thumbnail; do
    kb_var=${job}_kb
    verdict "tarvin-cli $job peak - file - no-Qt process peak" \
        "$(awk -v a="${!kb_var}" -v f="$size_kb" -v b="$floor_kb" 'BEGIN { printf "%.2f", (a - f - b) / 1024 }')" 2 "MiB" \
        "(${!kb_var} kB)"
done

# The 256 frames split into pictures: tarvin-cli export of the animation, the peers from the GIF
# (ffmpeg to BMPs, gifsicle to one GIF per frame), each into a folder of its own. ImageMagick, far
# slower at this, is timed a few runs apart so that the choice of peer shows.
split_commands=(
    "$cli export $work/export.sba --out-dir $work/out-tarvin"
    "ffmpeg -loglevel error -y -i $work/export.gif $work/out-ffmpeg/frame-%03d.bmp"
    "gifsicle --explode $work/export.gif -o $work/out-gifsicle/frame"
)
split_folders=("$work"/out-{tarvin,magick,ffmpeg,gifsicle})
for target in empty overwritten; do
    if [[ $target == empty ]]; then
        printf 'rm -rf %s\nmkdir -p %s\n' "${split_folders[*]}" "${split_folders[*]}" >"$work/prepare-split.sh"
    else
        # The folders keep what the run before wrote (the warm-up runs write it first).
        printf 'mkdir -p %s\n' "${split_folders[*]}" >"$work/prepare-split.sh"
    fi
    echo "== splitting 256 frames into pictures, into $target folders"
    timed "$work/split-$target.csv" --prepare "bash $work/prepare-split.sh" "${split_commands[@]}"
    read -r exported ffmpeg gifsicle < <(column "$work/split-$target.csv" 3)
    read -r exported_min ffmpeg_min gifsicle_min < <(column "$work/split-$target.csv" 2)
    read -r peer best < <(fastest "ffmpeg=$ffmpeg" "gifsicle=$gifsicle")
    best_min_var=${peer}_min
    verdict "tarvin-cli export, $target folder / fastest peer" "$(ratio "$exported" "$best")" 0.25 "x" \
        "($peer; min $(ratio "$exported_min" "${!best_min_var}") x; $(ms "$exported") / $(ms "$best") ms)"
    # The same on 2 processors (as CI has), where the export writes from 2 threads.
    TIMED_RUNS=$runs taskset -c "$two" "$interleave" --runs "$runs" --warmup 2 --csv "$work/split-$target-2cpu.csv" \
        --prepare "bash $work/prepare-split.sh" "${split_commands[0]}" "${split_commands[2]}" >/dev/null
    read -r exported2 gifsicle2 < <(column "$work/split-$target-2cpu.csv" 3)
    info_line "tarvin-cli export, $target folder, 2 processors / gifsicle" "$(ratio "$exported2" "$gifsicle2")" "x" \
        "processors $two; $(ms "$exported2") / $(ms "$gifsicle2") ms"
done
TIMED_RUNS=3 timed "$work/split-magick.csv" --prepare "bash $work/prepare-split.sh" \
    "$convert $work/export.gif $work/out-magick/frame-%03d.bmp" "${split_commands[2]}" >/dev/null
read -r magick gifsicle3 < <(column "$work/split-magick.csv" 3)
info_line "ImageMagick splitting the GIF / gifsicle (3 runs)" "$(ratio "$magick" "$gifsicle3")" "x"

echo "== a new animation from 9 BMPs, against ffmpeg and ImageMagick building a 9-frame GIF of them"
# The peers write their GIF without waiting for the disk; the animation is saved durably. The no-Qt
# process writing a file of the animation's size as durably shows what of the time is that wait.
[[ -f $work/new.sba ]] || "$cli" new --cf62 --loop -o "$work/new.sba" "${new_pictures[@]}"
timed "$work/new.csv" \
    "$cli new --cf62 --loop -o $work/new.sba ${new_pictures[*]}" \
    "ffmpeg -loglevel error -y -framerate 7 -i $work/new/%d.bmp $work/new-ffmpeg.gif" \
    "$convert ${new_pictures[*]} $work/new-magick.gif" \
    "$floor_process write $work/floor-new.sba $(stat -c %s "$work/new.sba")"
read -r built ffmpeg magick new_durable < <(column "$work/new.csv" 3)
read -r built_cpu _ _ new_durable_cpu < <(column "$work/new.csv" 4)
read -r peer best < <(fastest "ffmpeg=$ffmpeg" "ImageMagick=$magick")
verdict "tarvin-cli new / fastest peer" "$(ratio "$built" "$best")" 0.1 "x" "($peer; $(ms "$built") / $(ms "$best") ms)"
info_line "tarvin-cli new / no-Qt process + durable write" "$(ratio "$built" "$new_durable")" "x" \
    "$(ms "$built") / $(ms "$new_durable") ms; CPU $(ms "$built_cpu") / $(ms "$new_durable_cpu") ms"

fi

echo "== the window's \"New MC60\" (scripted dialog) against tarvin-cli new --mc60, 9 pictures that overflow the palette"
# The window's command is timed inside its program, the tool as a whole process: rounds of each in
# turn, five runs a round, and the median of the rounds' medians.
window_rounds=()
cli_rounds=()
for ((round = 0; round < (runs + 4) / 5; ++round)); do
    taskset -c "$pin" "$interleave" --runs 5 --warmup 1 --csv "$work/new-mc60.csv" \
        "$cli new --mc60 -o $work/new-mc60.sba ${mc60_pictures[*]}" >/dev/null
    cli_rounds+=("$(ms "$(column "$work/new-mc60.csv" 3)")")
    window_rounds+=("$(taskset -c "$pin" "$dir/bench/window_bench" new-mc60 5 "${mc60_pictures[@]}")")
done
cli_mc60=$(printf '%s\n' "${cli_rounds[@]}" | median)
window_ms=$(printf '%s\n' "${window_rounds[@]}" | median)
verdict "window New MC60 / tarvin-cli new --mc60" "$(ratio "$window_ms" "$cli_mc60")" 1.35 "x" \
    "($window_ms / $cli_mc60 ms)"

echo "== playback of 256 frames in a loop ($playback_frames periods)"
read -r mean largest cpu < <("$dir/bench/window_bench" playback "$work/export.sba" "$playback_frames")
echo "   mean period $mean ms, largest $largest ms, CPU $cpu % of a core"
verdict "playback: mean period - 150 ms, either way" "$(awk -v m="$mean" 'BEGIN { d = m - 150; printf "%.3f", d < 0 ? -d : d }')" 0.5 "ms"
verdict "playback: largest period" "$largest" 155 "ms"
verdict "playback: CPU while playing" "$cpu" 1 "%"

echo "== window start-up to first paint, against a Qt window with a menu, labels and buttons ($platform)"
startup_commands=("env LD_PRELOAD=$probe $dir/bench/qt_floor_window" "env LD_PRELOAD=$probe $window"
    "env LD_PRELOAD=$probe $window $work/largest.sba")
[[ -z $before ]] || startup_commands+=("env LD_PRELOAD=$probe $before/src/app/tarvin $work/largest.sba")
if [[ $platform == xvfb ]]; then
    xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb taskset -c "$pin" "$interleave" \
        --runs "$runs" --warmup 3 --csv "$work/startup.csv" "${startup_commands[@]}"
else
    timed "$work/startup.csv" "${startup_commands[@]}"
fi
read -r floor started opened opened_before < <(column "$work/startup.csv" 3)
read -r floor_min started_min opened_min opened_before_min < <(column "$work/startup.csv" 2)
verdict "tarvin start-up to first paint / Qt window with text" "$(ratio "$started" "$floor")" 1.15 "x" \
    "(min $(ratio "$started_min" "$floor_min") x; $(ms "$started") / $(ms "$floor") ms)"
verdict "tarvin with the largest file, to first paint / Qt window" "$(ratio "$opened" "$floor")" 1.15 "x" \
    "(min $(ratio "$opened_min" "$floor_min") x; $(ms "$opened") ms)"
[[ -z $before ]] || info_line "the same, the build in $before / Qt window" "$(ratio "$opened_before" "$floor")" "x" \
    "min $(ratio "$opened_before_min" "$floor_min") x; $(ms "$opened_before") ms"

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
