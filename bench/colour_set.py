"""The colour benchmark's own test set, drawn here at bench time: stills (photo-like renders, gradients, flat
areas, a dark scene, icons with alpha, pixel art, text, patterns) and animations (GIFs with a palette of each
frame's own and transparency, animated WebPs, a clip from ffmpeg's generators)."""

import math
import os
import subprocess

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

rng = np.random.default_rng(26)


def smooth_noise(h, w, scale, octaves=4):
    out = np.zeros((h, w))
    for o in range(octaves):
        s = max(1, int(scale / 2**o))
        g = rng.random((h // s + 2, w // s + 2))
        img = Image.fromarray((g * 255).astype(np.uint8)).resize((w + 2 * s, h + 2 * s), Image.BICUBIC)
        out += np.asarray(img, dtype=float)[s:s + h, s:s + w] / 255 / 2**o
    return out / out.max()


def rgb(a):
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "RGB")


def sphere_scene(w=320, h=240):
    y, x = np.mgrid[0:h, 0:w]
    sky = np.stack([80 + 100 * y / h, 120 + 90 * y / h, 220 - 40 * y / h], -1)
    d = np.hypot(x - w * 0.55, y - h * 0.5) / (h * 0.35)
    inside = d < 1
    z = np.sqrt(np.clip(1 - d**2, 0, 1))
    light = np.clip(0.2 + 0.8 * (z * 0.7 + (w * 0.4 - x) / w * 0.6), 0, 1)
    ball = np.stack([230 * light, 90 * light + 20, 60 * light + 10], -1)
    out = np.where(inside[..., None], ball, sky)
    return rgb(out + rng.normal(0, 2, out.shape))


def landscape(w=320, h=240):
    y, x = np.mgrid[0:h, 0:w]
    sky = np.stack([250 - 120 * y / h, 180 - 60 * y / h, 120 + 100 * y / h], -1)
    hill = h * 0.55 + 25 * np.sin(x / 37) + 12 * np.sin(x / 11)
    n = smooth_noise(h, w, 24)
    grass = np.stack([40 + 60 * n, 90 + 90 * n, 30 + 30 * n], -1)
    out = np.where((y > hill)[..., None], grass, sky)
    sun = np.hypot(x - 60, y - 50) < 22
    out[sun] = [255, 240, 200]
    return rgb(out)


def portrait(w=240, h=320):
    y, x = np.mgrid[0:h, 0:w]
    bg = np.stack([60 + 0 * x, 70 + 40 * x / w, 90 + 0 * x], -1).astype(float)
    d = np.hypot((x - w / 2) / (w * 0.3), (y - h * 0.45) / (h * 0.32))
    shade = np.clip(1.1 - 0.5 * d - 0.3 * (x - w / 2) / w, 0, 1)
    face = np.stack([235 * shade, 180 * shade, 150 * shade], -1)
    out = np.where((d < 1)[..., None], face, bg)
    return rgb(out + rng.normal(0, 1.5, out.shape))


def grey_ramp(w=256, h=64):
    return rgb(np.repeat(np.repeat(np.linspace(0, 255, w)[None, :, None], h, 0), 3, 2))


def hue_ramp(w=256, h=128):
    y, x = np.mgrid[0:h, 0:w]
    hue = x / w * 2 * math.pi
    out = np.stack([128 + 127 * np.cos(hue), 128 + 127 * np.cos(hue - 2.09), 128 + 127 * np.cos(hue + 2.09)], -1)
    return rgb(out * (0.4 + 0.6 * y / h)[..., None])


def radial(w=200, h=200):
    y, x = np.mgrid[0:h, 0:w]
    d = np.hypot(x - w / 2, y - h / 2) / (w / 2)
    return rgb(np.stack([255 * (1 - d) + 30, 200 * (1 - d) + 40, 120 + 100 * d], -1))


def flat_ui(w=256, h=192):
    im = Image.new("RGB", (w, h), (190, 190, 190))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, w, 24], fill=(40, 90, 160))
    d.rectangle([16, 40, 120, 100], fill=(250, 250, 250), outline=(120, 120, 120))
    d.rectangle([136, 40, 240, 100], fill=(230, 200, 120))
    d.ellipse([30, 120, 90, 180], fill=(200, 60, 60))
    d.rectangle([120, 130, 240, 170], fill=(100, 170, 110))
    return im


def dark_scene(w=320, h=240):
    y, x = np.mgrid[0:h, 0:w]
    n = smooth_noise(h, w, 30)
    out = np.stack([6 * n, 9 * n, 14 * n + 2], -1)
    moon = np.hypot(x - 240, y - 60) < 18
    out[moon] = [210, 210, 190]
    window = (x > 60) & (x < 90) & (y > 150) & (y < 190)
    out[window] = [120, 90, 30]
    out[y > 200] = 0
    return rgb(out + rng.normal(0, 0.8, out.shape))


def icon(w=64, h=64, soft=True):
    im = Image.new("RGBA", (w * 4, h * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse([20, 20, w * 4 - 20, h * 4 - 20], fill=(240, 160, 30, 255))
    d.ellipse([70, 60, 130, 120], fill=(255, 240, 200, 255))
    d.rectangle([60, 150, 196, 180], fill=(90, 40, 10, 255))
    im = im.resize((w, h), Image.LANCZOS)
    if soft:
        shadow = Image.new("RGBA", im.size, (0, 0, 0, 0))
        shadow.paste((0, 0, 0, 110), (0, 0, w, h), im.split()[3])
        shadow = shadow.filter(ImageFilter.GaussianBlur(3))
        out = Image.new("RGBA", im.size, (0, 0, 0, 0))
        out.alpha_composite(shadow, (3, 3))
        out.alpha_composite(im)
        return out
    return im


def halo(w=256, h=192):
    y, x = np.mgrid[0:h, 0:w]
    out = np.full((h, w, 3), 245.0)
    for cx, cy, col in [(70, 80, (255, 200, 220)), (170, 110, (200, 230, 255)), (120, 60, (240, 255, 210))]:
        d = np.hypot(x - cx, y - cy)
        g = np.exp(-(d / 40) ** 2)
        out = out * (1 - g[..., None]) + np.array(col) * g[..., None]
    return rgb(out)


def pixel_art(scale=8):
    art = ["................", "......XXXX......", "....XXooooXX....", "...XooooooooX...", "..XooWWooWWooX..",
           "..XooWKooWKooX..", ".XooooooooooooX.", ".XoooRRRRRRoooX.", ".XooooRRRRooooX.", "..XooooooooooX..",
           "..XXooooooooXX..", "...XXXooooXXX...", ".....XXXXXX.....", "....GG....GG....", "...GGG....GGG...",
           "................"]
    pal = {".": (40, 120, 200), "X": (20, 20, 20), "o": (250, 200, 40), "W": (255, 255, 255), "K": (0, 0, 0),
           "R": (200, 30, 60), "G": (30, 160, 50)}
    a = np.array([[pal[c] for c in row] for row in art], dtype=np.uint8)
    return Image.fromarray(a, "RGB").resize((16 * scale, 16 * scale), Image.NEAREST)


def text(w=256, h=128):
    im = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(im)
    for i, line in enumerate(["Colour reduction", "on pictures nobody", "here chose: 0123456789", "The quick brown fox"]):
        d.text((8, 8 + 28 * i), line, fill=(10, 10, 10) if i % 2 == 0 else (180, 20, 20))
    return im


def pattern(w=200, h=200):
    y, x = np.mgrid[0:h, 0:w]
    out = np.stack([128 + 127 * np.sin(x * 0.9), 128 + 127 * np.sin(y * 0.7), 128 + 127 * np.sin((x + y) * 0.3)], -1)
    return rgb(out)


def foliage(w=320, h=240):
    n = smooth_noise(h, w, 8, 5)
    m = smooth_noise(h, w, 40, 2)
    return rgb(np.stack([30 + 90 * n * m, 70 + 150 * n, 20 + 60 * m], -1))


def chart(w=256, h=192):
    im = Image.new("RGB", (w, h), (250, 250, 245))
    d = ImageDraw.Draw(im)
    cols = [(66, 133, 244), (219, 68, 55), (244, 180, 0), (15, 157, 88), (171, 71, 188)]
    for i in range(10):
        v = int(30 + 120 * abs(math.sin(i * 1.7)))
        d.rectangle([12 + 23 * i, h - 20 - v, 30 + 23 * i, h - 20], fill=cols[i % 5])
    d.line([(10, h - 20), (w - 10, h - 20)], fill=(0, 0, 0), width=1)
    d.line([(10, 60 + 30 * math.sin(i)) for i in range(0)] or [(10, 40), (120, 80), (250, 30)], fill=(50, 50, 50), width=2)
    return im


def stills():
    return {
        "sphere": sphere_scene(), "landscape": landscape(), "portrait": portrait(), "grey-ramp": grey_ramp(),
        "hue-ramp": hue_ramp(), "radial": radial(), "flat-ui": flat_ui(), "dark": dark_scene(),
        "icon-alpha": icon(), "icon-hard": icon(soft=False), "halo": halo(), "pixel-art": pixel_art(),
        "text": text(), "pattern": pattern(), "foliage": foliage(), "chart": chart(),
    }


def cradle_frames(n=12, w=200, h=150):
    """A pendulum swinging over a still background."""
    bg = np.asarray(landscape(w, h), dtype=float)
    frames = []
    for k in range(n):
        a = 0.7 * math.sin(2 * math.pi * k / n)
        im = rgb(bg)
        d = ImageDraw.Draw(im)
        px, py = w / 2 + 90 * math.sin(a), 10 + 90 * math.cos(a)
        d.line([(w / 2, 10), (px, py)], fill=(30, 30, 30), width=2)
        d.ellipse([px - 14, py - 14, px + 14, py + 14], fill=(180, 180, 200))
        frames.append(im)
    return frames


def sprite_frames(n=10, w=120, h=90):
    """A sprite moving across a transparent canvas."""
    frames = []
    for k in range(n):
        im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        im.alpha_composite(icon(32, 32, soft=False), (8 * k, 30 + int(10 * math.sin(k))))
        frames.append(im)
    return frames


def wheel_frames(n=10, w=160, h=120):
    """A turning colour wheel over a still photo-like background."""
    bg = sphere_scene(w, h)
    frames = []
    for k in range(n):
        im = bg.copy()
        d = ImageDraw.Draw(im)
        for s in range(6):
            col = [(255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255)][s]
            d.pieslice([10, 10, 70, 70], 60 * s + 12 * k, 60 * s + 60 + 12 * k, fill=col)
        frames.append(im)
    return frames


def make(folder):
    """Writes the set into folder; returns {name: [files]} (one file per item)."""
    os.makedirs(folder, exist_ok=True)
    items = {}
    for name, im in stills().items():
        path = os.path.join(folder, name + ".png")
        im.save(path)
        items[name] = path
    # GIFs: Pillow gives each frame its own palette; the sprite's has transparency.
    cradle = cradle_frames()
    p = os.path.join(folder, "cradle.gif")
    cradle[0].save(p, save_all=True, append_images=cradle[1:], duration=150, loop=0, optimize=False)
    items["cradle-gif"] = p
    sprite = sprite_frames()
    p = os.path.join(folder, "sprite.gif")
    sprite[0].save(p, save_all=True, append_images=sprite[1:], duration=150, loop=0, disposal=2, transparency=0)
    items["sprite-gif"] = p
    wheel = wheel_frames()
    p = os.path.join(folder, "wheel.webp")
    wheel[0].save(p, save_all=True, append_images=wheel[1:], duration=150, loop=0, lossless=True)
    items["wheel-webp"] = p
    p = os.path.join(folder, "cradle.webp")
    cradle[0].save(p, save_all=True, append_images=cradle[1:], duration=300, loop=0, quality=90)
    items["cradle-webp"] = p
    # A clip of ffmpeg's generators: every pixel moves (a zoom into a fractal) and a test card with a counter.
    p = os.path.join(folder, "mandel.gif")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "mandelbrot=size=200x150:rate=10", "-t", "1.2",
                    p], check=True)
    items["mandel-gif"] = p
    p = os.path.join(folder, "card.gif")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=200x150:rate=10", "-t", "1.2",
                    p], check=True)
    items["card-gif"] = p
    return items
