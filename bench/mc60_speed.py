"""255 frames into one MC60 file (fit, one colour table, every frame reduced to it) against ffmpeg doing the same
job (scale and cut to 101 x 80, one palette over all frames, every frame mapped to it, written as one GIF), each
dither class against ffmpeg's of that class, timed interleaved (A B A B ...) in one run: min and median.

    python3 bench/mc60_speed.py TARVIN_CLI WORK [RUNS]"""

import os
import statistics
import subprocess
import sys
import time

cli, work = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
frames = os.path.join(work, "frames")
os.makedirs(frames, exist_ok=True)
# 255 frames of 320 x 240 from ffmpeg's generators (a frame holds at most 255 beside a colour table).
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "255",
                os.path.join(frames, "f%03d.png")], check=True)
names = sorted(os.path.join(frames, f) for f in os.listdir(frames))
fit = "scale=101:80:force_original_aspect_ratio=increase:flags=area,crop=101:80"


def ours(dither):
    return [cli, "convert", *names, "--mc60", "--all-frames", "--dither", dither, "-o", os.path.join(work, "out.sba")]


def ffmpeg(dither):
    return ["ffmpeg", "-v", "error", "-y", "-framerate", "25", "-i", os.path.join(frames, "f%03d.png"), "-lavfi",
            fit + ",split[a][b];[a]palettegen=max_colors=256:stats_mode=full[p];[b][p]paletteuse=dither=" + dither,
            os.path.join(work, "out.gif")]


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


print("| job | ours min / median s | ffmpeg min / median s | ratio of medians (target <= 0.5) |")
print("|---|---|---|---|")
for mine, theirs in [("none", "none"), ("ordered", "bayer"), ("diffuse", "floyd_steinberg"), ("diffuse", "sierra2_4a")]:
    a, b = [], []
    timed(ours(mine))
    timed(ffmpeg(theirs))
    for _ in range(runs):
        a.append(timed(ours(mine)))
        b.append(timed(ffmpeg(theirs)))
    print("| %s / %s | %.3f / %.3f | %.3f / %.3f | %.3f |" % (mine, theirs, min(a), statistics.median(a), min(b),
                                                             statistics.median(b),
                                                             statistics.median(a) / statistics.median(b)))
