"""Colour reduction against its peers on the set of bench/colour_set.py (run by bench/convert_compare.sh).

Every program reduces the same fitted frames (our fit, through tarvin_colour_tool fit) into the same colours:
the 254 opaque 8-bit colours, the 32 levels a channel of 16-bit, or for MC60 one table of 256 stored (4-bit)
colours for all frames of an item, each peer with its own table rounded to 4 bits before it dithers. Figures:
PSNR, blurred PSNR (Gaussian sigma 1), SSIM (Gaussian window sigma 1.5, mean of the channels), mean CIEDE2000,
the file size of the result coded as .sba, and for animations the share of still pixels that change."""

import glob
import itertools
import json
import os
import subprocess
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
import colour_set  # noqa: E402

# The programs and scratch folder (set by main, or by a script that imports this one).
tool, cli, work = (sys.argv[1:4] + [""] * 3)[:3]
IM = "/usr/bin/convert"


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout


def load(path):
    return np.asarray(Image.open(path).convert("RGBA"))


def kernel(sigma):
    r = max(1, int(np.ceil(3 * sigma)))
    k = np.exp(-np.arange(-r, r + 1) ** 2 / (2 * sigma * sigma))
    return k / k.sum()


def blur(a, sigma):
    k = kernel(sigma)
    r = len(k) // 2
    p = np.pad(a, ((r, r), (0, 0), (0, 0)), mode="edge")
    a = sum(k[i] * p[i:i + a.shape[0]] for i in range(len(k)))
    p = np.pad(a, ((0, 0), (r, r), (0, 0)), mode="edge")
    return sum(k[i] * p[:, i:i + a.shape[1]] for i in range(len(k)))


def psnr_of(mse):
    return float("inf") if mse <= 0 else 10 * np.log10(255 * 255 / mse)


def ssim(a, b):
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    ma, mb = blur(a, 1.5), blur(b, 1.5)
    va, vb, cov = blur(a * a, 1.5) - ma * ma, blur(b * b, 1.5) - mb * mb, blur(a * b, 1.5) - ma * mb
    return float(np.mean(((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))))


def lab(a):
    c = a / 255.0
    c = np.where(c > 0.04045, ((c + 0.055) / 1.055) ** 2.4, c / 12.92)
    m = np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]])
    xyz = c @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > 216 / 24389, np.cbrt(xyz), (24389 / 27 * xyz + 16) / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def ciede2000(a, b):
    l1, a1, b1 = np.moveaxis(lab(a), -1, 0)
    l2, a2, b2 = np.moveaxis(lab(b), -1, 0)
    c1, c2 = np.hypot(a1, b1), np.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - np.sqrt(cm**7 / (cm**7 + 25**7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p, h2p = np.degrees(np.arctan2(b1, a1p)) % 360, np.degrees(np.arctan2(b2, a2p)) % 360
    dl, dc = l2 - l1, c2p - c1p
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(c1p * c2p == 0, 0, dh)
    dH = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    lm, cmp_ = (l1 + l2) / 2, (c1p + c2p) / 2
    hs = h1p + h2p
    hm = np.where(c1p * c2p == 0, hs, np.where(np.abs(h1p - h2p) > 180, np.where(hs < 360, hs + 360, hs - 360), hs) / 2)
    t = (1 - 0.17 * np.cos(np.radians(hm - 30)) + 0.24 * np.cos(np.radians(2 * hm))
         + 0.32 * np.cos(np.radians(3 * hm + 6)) - 0.20 * np.cos(np.radians(4 * hm - 63)))
    sl = 1 + 0.015 * (lm - 50) ** 2 / np.sqrt(20 + (lm - 50) ** 2)
    sc, sh = 1 + 0.045 * cmp_, 1 + 0.015 * cmp_ * t
    rt = -2 * np.sqrt(cmp_**7 / (cmp_**7 + 25**7)) * np.sin(np.radians(60 * np.exp(-(((hm - 275) / 25) ** 2))))
    return float(np.mean(np.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))))


def figures(source, shown):
    """source: the fitted RGBA frames; shown: RGB(A) frames. Transparent source pixels count as black in both."""
    mse = bl = ss = de = 0.0
    changed = still = 0
    for k, (s, o) in enumerate(zip(source, shown)):
        mask = s[..., 3] < 128
        a = s[..., :3].astype(float)
        b = o[..., :3].astype(float)
        a[mask] = 0
        b[mask] = 0
        mse += np.mean((a - b) ** 2)
        bl += np.mean((blur(a, 1) - blur(b, 1)) ** 2)
        ss += ssim(a, b)
        de += ciede2000(a, b)
        if k > 0:
            same = np.all(source[k - 1] == s, -1) & ~mask
            still += int(same.sum())
            changed += int((same & np.any(shown[k - 1][..., :3] != o[..., :3], -1)).sum())
    n = len(source)
    return {"psnr": psnr_of(mse / n), "blurred": psnr_of(bl / n), "ssim": ss / n, "de": de / n,
            "still": changed / still if still else None}


def frames_of(prefix):
    return sorted(glob.glob(prefix + "-*.png"))


def stack(frames):
    return np.concatenate(frames, 0)


def unstack(a, n):
    return np.split(a, n, 0)


def save(a, path):
    Image.fromarray(a.astype(np.uint8)).save(path)


def lattice_image(levels_rgb):
    cols = list(itertools.product(*levels_rgb))
    w = 256
    cols += [cols[-1]] * ((-len(cols)) % w)
    return np.array(cols, dtype=np.uint8).reshape(-1, w, 3)


def round4(a):
    return ((a.astype(int) + 8) // 17 * 17).astype(np.uint8)


TARGETS = {"cf62-8": ("cf62", "8"), "cf62-16": ("cf62", "16"), "mc60": ("mc60", "mc60")}
# The 8-bit colours as a frame shows them (its picture's table): red is 37 and 110 at levels 1 and 3.
red8 = [0, 37, 73, 110, 146, 182, 219, 255]
level8 = [0, 36, 73, 109, 146, 182, 219, 255]
colours8 = [c for c in itertools.product(red8, level8, [0, 85, 170, 255]) if c not in [(219, 0, 0), (0, 255, 0)]]
level16 = [v * 8 + v // 4 for v in range(32)]


def peers(target, opaque, tmp):
    """The peers' results as {method: (class, [RGB frames])}; opaque: the fitted frames on black."""
    n = len(opaque)
    mont = os.path.join(tmp, "mont.png")
    save(stack(opaque), mont)
    out = {}

    def back(path):
        return unstack(np.asarray(Image.open(path).convert("RGB")), n)

    def im(name, cls, *args, src=mont):
        p = os.path.join(tmp, name + ".png")
        run(IM, src, *args, "PNG24:" + p)
        out["ImageMagick " + name] = (cls, back(p))

    def ff(name, cls, palette, opts):
        p = os.path.join(tmp, name.replace(" ", "_") + ".png")
        run("ffmpeg", "-v", "error", "-y", "-i", mont, "-i", palette, "-lavfi", "paletteuse=" + opts, p)
        out["ffmpeg " + name] = (cls, back(p))

    def pil(name, cls, palette_colours, dither):
        pal = Image.new("P", (1, 1))
        flat = [v for c in palette_colours for v in c][:768]
        pal.putpalette(flat + flat[-3:] * (256 - len(flat) // 3))
        q = Image.fromarray(stack(opaque)).quantize(palette=pal, dither=dither)
        out["Pillow " + name] = (cls, unstack(np.asarray(q.convert("RGB")), n))

    if target == "mc60":
        # Each peer's own table for all frames, rounded to the stored colours, then its dithers with that table.
        p = os.path.join(tmp, "ffpal.png")
        run("ffmpeg", "-v", "error", "-y", "-i", mont, "-vf", "palettegen=max_colors=256:stats_mode=full:reserve_transparent=0", p)
        save(round4(np.asarray(Image.open(p).convert("RGB"))), p)
        ff("none", "none", p, "dither=none")
        for s in range(6):
            ff("bayer scale %d" % s, "ordered", p, "dither=bayer:bayer_scale=%d" % s)
        for d in ["floyd_steinberg", "sierra2", "sierra2_4a", "heckbert"]:
            ff(d, "diffuse", p, "dither=" + d)
        for fs, cls in [("--nofs", "none"), ("", "diffuse")]:
            q = os.path.join(tmp, "pq.png")
            run("pngquant", "--force", "--speed", "1", "--posterize", "4", *([fs] if fs else []), "-o", q, "256", mont)
            out["pngquant --posterize 4 " + (fs or "FS")] = (cls, back(q))
        pal = os.path.join(tmp, "impal.png")
        run(IM, mont, "+dither", "-colors", "256", "-unique-colors", "PNG24:" + pal)
        save(round4(np.asarray(Image.open(pal).convert("RGB"))), pal)
        im("-colors 256 +dither", "none", "+dither", "-remap", pal)
        im("-colors 256 FS", "diffuse", "-dither", "FloydSteinberg", "-remap", pal)
        im("-colors 256 Riemersma", "diffuse", "-dither", "Riemersma", "-remap", pal)
        q = Image.fromarray(stack(opaque)).quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE)
        pc = round4(np.array(q.getpalette()[:768]).reshape(-1, 3))
        pcs = [tuple(c) for c in pc]
        pil("libimagequant table, none", "none", pcs, Image.Dither.NONE)
        pil("libimagequant table, FS", "diffuse", pcs, Image.Dither.FLOYDSTEINBERG)
    elif target == "cf62-8":
        lat = os.path.join(tmp, "lat8.png")
        save(lattice_image([red8, level8, [0, 85, 170, 255]]), lat)
        im("+dither -remap", "none", "+dither", "-remap", lat)
        im("FS -remap", "diffuse", "-dither", "FloydSteinberg", "-remap", lat)
        im("Riemersma -remap", "diffuse", "-dither", "Riemersma", "-remap", lat)
        im("-ordered-dither o8x8,8,8,4", "ordered", "-ordered-dither", "o8x8,8,8,4")
        pal = os.path.join(tmp, "pal8.png")
        save(np.array(colours8 + colours8[-2:], dtype=np.uint8).reshape(16, 16, 3), pal)
        ff("none", "none", pal, "dither=none")
        for s in range(6):
            ff("bayer scale %d" % s, "ordered", pal, "dither=bayer:bayer_scale=%d" % s)
        for d in ["floyd_steinberg", "sierra2", "sierra2_4a", "heckbert"]:
            ff(d, "diffuse", pal, "dither=" + d)
        pil("none", "none", colours8, Image.Dither.NONE)
        pil("FS", "diffuse", colours8, Image.Dither.FLOYDSTEINBERG)
    else:
        lat = os.path.join(tmp, "lat16.png")
        save(lattice_image([level16, level16, level16]), lat)
        im("+dither -remap", "none", "+dither", "-remap", lat)
        im("FS -remap", "diffuse", "-dither", "FloydSteinberg", "-remap", lat)
        im("Riemersma -remap", "diffuse", "-dither", "Riemersma", "-remap", lat)
        im("-ordered-dither o8x8,32", "ordered", "-ordered-dither", "o8x8,32")
        # ffmpeg has no dither onto 5 bits a channel from RGB (swscale's sws_dither leaves RGB24 to RGB555 as a
        # plain cut), nor a palette of more than 256 colours: it has no method here.
    return out


def main():
    items = colour_set.make(os.path.join(work, "set"))
    results = {}  # (target, method) -> {item: figures}
    classes = {}
    # OURS_ONLY=1: the peers' figures of the last full run, ours afresh (for trying changes of ours).
    cache = os.path.join(work, "peers.json")
    ours_only = os.environ.get("OURS_ONLY") == "1"
    if ours_only:
        with open(cache) as f:
            saved = json.load(f)
        for key, value in saved["results"].items():
            target, method = key.split("|", 1)
            results[(target, method)] = value
        classes = saved["classes"]
    targets = os.environ.get("TARGETS", " ".join(TARGETS)).split()
    for target, (model, mode) in TARGETS.items():
        if target not in targets:
            continue
        for name, path in items.items():
            tmp = os.path.join(work, target, name)
            os.makedirs(tmp, exist_ok=True)
            run(tool, "fit", model, os.path.join(tmp, "fit"), path)
            fitted = frames_of(os.path.join(tmp, "fit"))
            source = [load(f) for f in fitted]
            alpha = [s[..., 3:] for s in source]
            opaque = [np.where(a < 128, 0, s[..., :3]).astype(np.uint8) for s, a in zip(source, alpha)]
            ours = {"ours default": "default", "ours none": "none", "ours ordered": "ordered", "ours diffuse": "diffuse"}
            for method, dither in ours.items():
                sba = os.path.join(tmp, method.replace(" ", "_") + ".sba")
                args = [cli, "convert", *fitted, "-o", sba, "--all-frames"]
                args += ["--mc60"] if model == "mc60" else ["--cf62", "--colours", "8bit" if mode == "8" else "16bit"]
                if dither != "default":
                    args += ["--dither", dither]
                run(*args)
                run(tool, "shown", sba, os.path.join(tmp, "shown-" + dither))
                shown = [load(f) for f in frames_of(os.path.join(tmp, "shown-" + dither))]
                f = figures(source, shown)
                f["size"] = os.path.getsize(sba)
                results.setdefault((target, method), {})[name] = f
                classes[method] = "default" if dither == "default" else dither
            for method, (cls, shown) in ({} if ours_only else peers(target, opaque, tmp)).items():
                files = []
                for k, (o, a) in enumerate(zip(shown, alpha)):
                    p = os.path.join(tmp, "peer-%03d.png" % k)
                    save(np.concatenate([o, np.where(a < 128, 0, 255).astype(np.uint8)], -1), p)
                    files.append(p)
                sba = os.path.join(tmp, "peer.sba")
                size = int(run(tool, "code", mode, sba, *files))
                run(tool, "shown", sba, os.path.join(tmp, "peershown"))
                coded = [load(f) for f in frames_of(os.path.join(tmp, "peershown"))]
                f = figures(source, coded)
                f["size"] = size
                results.setdefault((target, method), {})[name] = f
                classes[method] = cls
            print("done", target, name, file=sys.stderr)
    if not ours_only:
        with open(cache, "w") as f:
            json.dump({"results": {"%s|%s" % k: v for k, v in results.items() if not k[1].startswith("ours")},
                       "classes": classes}, f)
    with open(os.path.join(work, "results.json"), "w") as f:
        json.dump({"%s|%s" % k: v for k, v in results.items()}, f)
    report(results, classes, items, targets)
    if "mc60" in targets:
        heavy()


def mean(values):
    values = [v for v in values if v is not None]
    return sum(values) / len(values) if values else float("nan")


def report(results, classes, items, targets):
    anims = [n for n in items if n.endswith(("gif", "webp"))]
    for target in targets:
        print("\n### %s (%d items)\n" % (target, len(items)))
        print("| method | class | PSNR | blurred PSNR | SSIM | mean CIEDE2000 | .sba bytes | still pixels changed |")
        print("|---|---|---|---|---|---|---|---|")
        rows = {m: r for (t, m), r in results.items() if t == target}
        for m, r in rows.items():
            print("| %s | %s | %.2f | %.2f | %.4f | %.2f | %.0f | %s |" % (
                m, classes[m], mean(f["psnr"] for f in r.values()), mean(f["blurred"] for f in r.values()),
                mean(f["ssim"] for f in r.values()), mean(f["de"] for f in r.values()),
                mean(f["size"] for f in r.values()),
                "%.2f %% (max %.2f %%)" % (100 * mean(r[n]["still"] for n in anims),
                                           100 * max(r[n]["still"] or 0 for n in anims))))
        print()
        for cls, key, margin in [("none", "psnr", 0.0), ("ordered", "blurred", 0.3), ("diffuse", "blurred", 0.3),
                                 ("diffuse", "ssim", 0.0)]:
            peers_ = [m for m in rows if classes[m] == cls and not m.startswith("ours")]
            if not peers_:
                print("- %s %s: no peer of this class" % (cls, key))
                continue
            best = max(peers_, key=lambda m: mean(f[key] for f in rows[m].values()))
            ours = rows["ours " + cls]
            ob, pb = mean(f[key] for f in ours.values()), mean(f[key] for f in rows[best].values())
            tol = 0.05 if cls == "none" else 0.0
            behind = [n for n in items if ours[n][key] < rows[best][n][key] - tol]
            print("- %s, %s: ours %.4f, best peer %s %.4f, difference %+.4f (target %+.2f); %d items behind: %s" % (
                cls, key, ob, best, pb, ob - pb, margin, len(behind),
                ", ".join("%s %+.*f" % (n, 3 if key == "ssim" else 2, ours[n][key] - rows[best][n][key])
                          for n in behind)))


def heavy():
    """Nine very different pictures in one MC60 table, PSNR without dither against ImageMagick's -colors 256."""
    names = ["sphere", "landscape", "portrait", "hue-ramp", "flat-ui", "dark", "pixel-art", "pattern", "foliage"]
    tmp = os.path.join(work, "heavy")
    os.makedirs(tmp, exist_ok=True)
    files = []
    for i, n in enumerate(names):
        run(tool, "fit", "mc60", os.path.join(tmp, "fit%d" % i), os.path.join(work, "set", n + ".png"))
        files += frames_of(os.path.join(tmp, "fit%d" % i))
    source = [load(f) for f in files]
    sba = os.path.join(tmp, "ours.sba")
    run(cli, "convert", *files, "-o", sba, "--mc60", "--dither", "none", "--all-frames")
    run(tool, "shown", sba, os.path.join(tmp, "shown"))
    ours = figures(source, [load(f) for f in frames_of(os.path.join(tmp, "shown"))])
    mont = os.path.join(tmp, "mont.png")
    save(stack([s[..., :3] for s in source]), mont)
    pal = os.path.join(tmp, "pal.png")
    run(IM, mont, "+dither", "-colors", "256", "-unique-colors", "PNG24:" + pal)
    save(round4(np.asarray(Image.open(pal).convert("RGB"))), pal)
    run(IM, mont, "+dither", "-remap", pal, "PNG24:" + os.path.join(tmp, "im.png"))
    theirs = figures(source, unstack(np.asarray(Image.open(os.path.join(tmp, "im.png")).convert("RGBA")), 9))
    limit = figures(source, [np.concatenate([round4(s[..., :3]), s[..., 3:]], -1) for s in source])
    print("\n### MC60, nine very different pictures in one table, no dither\n")
    print("ours %.2f dB, ImageMagick -colors 256 (rounded to 4 bits) %.2f dB, difference %+.2f (target +0.5); "
          "limit (4096 colours) %.2f dB" % (ours["psnr"], theirs["psnr"], ours["psnr"] - theirs["psnr"], limit["psnr"]))


if __name__ == "__main__":
    main()
