"""Side by side at 4x, for looking: source, ours and a peer, for a few items of a finished colour_compare.py run.

    python3 bench/colour_montage.py WORK TARGET DITHER "PEER METHOD" OUT.png ITEM...

WORK is the scratch folder colour_compare.py used (it holds the fitted frames and our results); the peer's
result is made again from the same frames. The first frame of each item is shown, on grey where transparent."""

import os
import sys

import numpy as np
from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(__file__))
import colour_compare as cc  # noqa: E402

work, target, dither, peer, out = sys.argv[1:6]
names = sys.argv[6:]
scale = 4
rows = []
for name in names:
    tmp = os.path.join(work, target, name)
    source = cc.load(cc.frames_of(os.path.join(tmp, "fit"))[0])
    ours = cc.load(cc.frames_of(os.path.join(tmp, "shown-" + dither))[0])
    opaque = [np.where(source[..., 3:] < 128, 0, source[..., :3]).astype(np.uint8)]
    os.makedirs(os.path.join(tmp, "montage"), exist_ok=True)
    theirs = cc.peers(target, opaque, os.path.join(tmp, "montage"))[peer][1][0] if peer != "-" else None
    cells = []
    for a in [source, ours, theirs]:
        if a is None:
            continue
        rgb = a[..., :3].astype(np.uint8)
        grey = np.full_like(rgb, 128)
        rgb = np.where(source[..., 3:] < 128, grey, rgb)
        cells.append(np.kron(rgb, np.ones((scale, scale, 1), dtype=np.uint8)))
    gap = np.full((cells[0].shape[0], 8, 3), 255, np.uint8)
    rows.append(np.concatenate(sum(([c, gap] for c in cells), [])[:-1], 1))
width = max(r.shape[1] for r in rows)
rows = [np.pad(r, ((0, 8), (0, width - r.shape[1]), (0, 0)), constant_values=255) for r in rows]
picture = Image.fromarray(np.concatenate(rows, 0))
head = Image.new("RGB", (picture.width, 16), (255, 255, 255))
ImageDraw.Draw(head).text((4, 2), "source | ours %s | %s  (%s, x%d)" % (dither, peer, target, scale), fill=(0, 0, 0))
full = Image.new("RGB", (picture.width, picture.height + 16), (255, 255, 255))
full.paste(head, (0, 0))
full.paste(picture, (0, 16))
full.save(out)
