"""The colour benchmark's own test set, drawn here at bench time: stills (photo-like renders and noise fields with
natural spectra, gradients of grey, hue, skin tones and saturated colours, flat areas, dark scenes, icons and
pixel art with alpha, text and a window screenshot, patterns) and animations (GIFs with a palette of each frame's
own and transparency, animated WebPs, clips from ffmpeg's generators, a camera pan with grain)."""

import math
import os
import subprocess

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

rng = np.random.default_rng(26)
# The later kinds draw from a generator of their own, so that the first ones stay as they were.
rng2 = np.random.default_rng(2026)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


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


def natural_field(h, w, slope=2.0, seed_rng=None):
    """Noise with a photo's 1/f^slope power spectrum, scaled to 0..1."""
    r = seed_rng or rng2
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.rfftfreq(w)[None, :]
    f = np.hypot(fx, fy)
    f[0, 0] = 1
    spectrum = (r.normal(size=f.shape) + 1j * r.normal(size=f.shape)) / f ** (slope / 2)
    spectrum[0, 0] = 0
    a = np.fft.irfft2(spectrum, s=(h, w))
    return (a - a.min()) / (a.max() - a.min())


def photo_noise(w=320, h=240):
    """A photo-like field: luminance and two colour axes with natural spectra, a little sensor grain."""
    lum = natural_field(h, w, 2.2)
    u = natural_field(h, w, 2.6) - 0.5
    v = natural_field(h, w, 2.6) - 0.5
    y = 30 + 200 * lum
    out = np.stack([y + 90 * v, y - 30 * u - 40 * v, y + 110 * u], -1)
    return rgb(out + rng2.normal(0, 2.5, out.shape))


def skin(w=240, h=240):
    """Skin tones from pale to dark in soft shading, as close-ups of faces show them."""
    y, x = np.mgrid[0:h, 0:w]
    tones = np.array([[255, 224, 196], [234, 192, 160], [198, 144, 108], [141, 85, 56], [92, 56, 38]], float)
    t = x / (w - 1) * (len(tones) - 1)
    i = np.minimum(t.astype(int), len(tones) - 2)
    f = (t - i)[..., None]
    base = tones[i] * (1 - f) + tones[i + 1] * f
    shade = 0.65 + 0.35 * np.cos((y / h - 0.35) * math.pi)[..., None]
    blush = np.exp(-((x - w * 0.3) ** 2 + (y - h * 0.6) ** 2) / (2 * 30.0 ** 2))[..., None] * np.array([18, -8, -6])
    return rgb(base * shade + blush + rng2.normal(0, 1.2, base.shape))


def ui_shot(w=256, h=192):
    """A screenshot of a desktop window: title bar, anti-aliased text, buttons, a list with a selection."""
    im = Image.new("RGB", (w, h), (239, 239, 239))
    d = ImageDraw.Draw(im)
    small = ImageFont.truetype(FONT, 11)
    bold = ImageFont.truetype(FONT.replace("Sans.", "Sans-Bold."), 12)
    for yy in range(22):
        c = int(70 + 40 * yy / 22)
        d.line([(0, yy), (w, yy)], fill=(c // 2, c, 40 + c + 60))
    d.text((8, 4), "Settings - Display", font=bold, fill=(255, 255, 255))
    d.rectangle([8, 30, 150, 180], fill=(255, 255, 255), outline=(160, 160, 160))
    for i, line in enumerate(["Brightness", "Contrast", "Colour profile", "Night light", "Scale 125 %", "Refresh"]):
        if i == 2:
            d.rectangle([9, 34 + 22 * i, 149, 52 + 22 * i], fill=(48, 140, 198))
        d.text((14, 36 + 22 * i), line, font=small, fill=(255, 255, 255) if i == 2 else (30, 30, 30))
    for i, label in enumerate(["Apply", "Cancel"]):
        x0 = 162
        y0 = 130 + 28 * i
        d.rounded_rectangle([x0, y0, x0 + 84, y0 + 22], 4, fill=(225, 225, 225), outline=(140, 140, 140))
        d.text((x0 + 22, y0 + 4), label, font=small, fill=(20, 20, 20))
    d.rectangle([162, 34, 246, 44], fill=(200, 200, 200))
    d.rectangle([162, 34, 220, 44], fill=(80, 170, 90))
    d.ellipse([214, 30, 228, 48], fill=(250, 250, 250), outline=(120, 120, 120))
    return im


def pixel_alpha(scale=6):
    """Pixel art on transparency: a sprite with hard alpha and a half-transparent glow around it."""
    art = ["..........", "...RRRR...", "..RRRRRR..", ".RRWWRRRR.", ".RRWRRRRR.", ".RRRRRRRR.", "..RRRRRR..",
           "...RRRR...", "....GG....", "...GG.G..."]
    pal = {".": (0, 0, 0, 0), "R": (210, 40, 50, 255), "W": (255, 250, 240, 255), "G": (40, 150, 60, 255)}
    a = np.array([[pal[c] for c in row] for row in art], dtype=np.uint8)
    im = Image.fromarray(a, "RGBA").resize((10 * scale, 10 * scale), Image.NEAREST)
    glow = Image.new("RGBA", (10 * scale + 16, 10 * scale + 16), (0, 0, 0, 0))
    halo = Image.new("RGBA", glow.size, (0, 0, 0, 0))
    halo.paste((255, 220, 80, 160), (8, 8), im.split()[3])
    glow.alpha_composite(halo.filter(ImageFilter.GaussianBlur(4)))
    glow.alpha_composite(im, (8, 8))
    return glow


def night(w=320, h=240):
    """A dark scene with smooth low-light gradients: a night sky over a dim street, a few lights."""
    y, x = np.mgrid[0:h, 0:w]
    sky = np.stack([4 + 14 * y / h, 6 + 18 * y / h, 22 + 30 * y / h], -1)
    ground = (y > h * 0.7)[..., None]
    street = np.stack([10 + 8 * (h - y) / h, 9 + 6 * (h - y) / h, 8 + 4 * (h - y) / h], -1)
    out = np.where(ground, street, sky)
    for cx, cy, col in [(70, 150, (255, 190, 90)), (200, 140, (255, 210, 140)), (280, 160, (180, 220, 255))]:
        g = np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * 14.0 ** 2))[..., None]
        out = out + g * np.array(col)
    return rgb(out + rng2.normal(0, 0.7, out.shape))


def saturated(w=256, h=128):
    """Saturated gradients: primaries into secondaries across, full to dark down."""
    y, x = np.mgrid[0:h, 0:w]
    t = x / (w - 1)
    bands = [((255, 0, 0), (255, 255, 0)), ((0, 255, 0), (0, 255, 255)), ((0, 0, 255), (255, 0, 255)),
             ((255, 0, 128), (0, 128, 255))]
    band = np.minimum(y * len(bands) // h, len(bands) - 1)
    a = np.array([b[0] for b in bands], float)[band]
    b = np.array([b[1] for b in bands], float)[band]
    out = a * (1 - t[..., None]) + b * t[..., None]
    fade = 0.55 + 0.45 * ((y % (h // len(bands))) / (h // len(bands)))
    return rgb(out * fade[..., None])


def stills():
    return {
        "sphere": sphere_scene(), "landscape": landscape(), "portrait": portrait(), "grey-ramp": grey_ramp(),
        "hue-ramp": hue_ramp(), "radial": radial(), "flat-ui": flat_ui(), "dark": dark_scene(),
        "icon-alpha": icon(), "icon-hard": icon(soft=False), "halo": halo(), "pixel-art": pixel_art(),
        "text": text(), "pattern": pattern(), "foliage": foliage(), "chart": chart(),
    }


def more_stills():
    return {
        "photo-noise": photo_noise(), "skin": skin(), "ui-shot": ui_shot(), "pixel-alpha": pixel_alpha(),
        "night": night(), "saturated": saturated(),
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


def pan_frames(n=12, w=200, h=150):
    """A camera pan over a photo-like field, with the grain of a sensor: every pixel moves, as in video."""
    field = np.asarray(photo_noise(w + 4 * n, h + 2 * n), dtype=float)
    frames = []
    for k in range(n):
        crop = field[k:k + h, 4 * k:4 * k + w]
        frames.append(rgb(crop + rng2.normal(0, 1.5, crop.shape)))
    return frames


def ball_frames(n=10, w=160, h=120):
    """A shaded ball bouncing over a still skin-tone gradient, its edges blurred by the motion."""
    bg = skin(w, h)
    frames = []
    for k in range(n):
        layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        cx, cy = 20 + 12 * k, 90 - 60 * abs(math.sin(k * math.pi / 5))
        for r in range(18, 0, -1):
            c = int(60 + 180 * (1 - r / 18))
            d.ellipse([cx - r - 3, cy - r - 3, cx + r - 3 + 6 - r // 3, cy + r - 3], fill=(c // 3, c // 2 + 30, c))
        im = bg.copy().convert("RGBA")
        im.alpha_composite(layer.filter(ImageFilter.BoxBlur(1)))
        frames.append(im.convert("RGB"))
    return frames


def make(folder):
    """Writes the set into folder; returns {name: [files]} (one file per item)."""
    os.makedirs(folder, exist_ok=True)
    items = {}
    for name, im in {**stills(), **more_stills()}.items():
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
    pan = pan_frames()
    p = os.path.join(folder, "pan.webp")
    pan[0].save(p, save_all=True, append_images=pan[1:], duration=100, loop=0, quality=80)
    items["pan-webp"] = p
    ball = ball_frames()
    p = os.path.join(folder, "ball.gif")
    ball[0].save(p, save_all=True, append_images=ball[1:], duration=150, loop=0, optimize=False)
    items["ball-gif"] = p
    return items
