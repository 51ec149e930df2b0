# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes photograph-sized benchmark pictures whose compression is like a photograph's.

A synthesised scene: soft light over the frame from noise of several scales (as skies, walls and
out-of-focus backgrounds look), sharp-edged shapes in front (objects), and sensor grain on top.
PNG and JPEG coders see what they see in photographs: large smooth areas with grain, edges, and
no repeats. Each kind is made once per size and copied under the other names, as encoding
every file anew would take minutes and the timed work stays the same.

    tools_make_photos.py <png-folder> <jpg-folder> <jpg-count>

gives 16 PNG files (3840 x 2160 and 5120 x 2880, RGB and RGBA, four of each) and jpg-count
JPEG files of 5120 x 2880 at quality 90.
"""
import random
import shutil
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter


def octaves(size, seed):
    """Smooth noise: coarse noise fields scaled up and summed, like light falling across a scene."""
    random.seed(seed)
    w, h = size
    total = Image.new("L", size, 128)
    for step, weight in ((64, 0.5), (16, 0.3), (4, 0.2)):
        coarse = Image.effect_noise((max(2, w // (step * 8)), max(2, h // (step * 8))), 64)
        layer = coarse.resize(size, Image.BICUBIC)
        total = Image.blend(total, layer, weight)
    return total


def scene(size, seed):
    w, h = size
    bands = [octaves(size, seed + i) for i in range(3)]
    picture = Image.merge("RGB", bands)
    random.seed(seed)
    draw = ImageDraw.Draw(picture)
    for _ in range(60):
        x, y = random.randrange(w), random.randrange(h)
        r = random.randrange(w // 80, w // 8)
        colour = tuple(random.randrange(256) for _ in range(3))
        if random.random() < 0.5:
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        else:
            draw.rectangle((x - r, y - r // 2, x + r, y + r // 2), fill=colour)
    picture = picture.filter(ImageFilter.GaussianBlur(1.2))
    grain = Image.merge("RGB", [Image.effect_noise(size, 6) for _ in range(3)])
    return ImageChops.add(picture, grain, scale=1.0, offset=-128)


def alpha_of(size):
    w, h = size
    mask = Image.radial_gradient("L").resize(size).point(lambda v: 255 if v < 150 else 0)
    return mask.filter(ImageFilter.GaussianBlur(w // 200))


def main(png_dir, jpg_dir, jpg_count):
    made = {}
    names = []
    for size in ((3840, 2160), (5120, 2880)):
        for mode in ("RGB", "RGBA"):
            for i in range(4):
                names.append((size, mode, f"{png_dir}/photo-{size[0]}-{mode.lower()}-{i}.png"))
    for size, mode, name in names:
        key = (size, mode)
        if key in made:
            shutil.copyfile(made[key], name)
            continue
        picture = scene(size, size[0] + len(mode))
        if mode == "RGBA":
            picture.putalpha(alpha_of(size))
        picture.save(name)
        made[key] = name
    first = None
    for j in range(int(jpg_count)):
        name = f"{jpg_dir}/photo-{j:02d}.jpg"
        if j < 2:
            scene((5120, 2880), 77 + j).save(name, quality=90)
            first = first or name
        else:
            shutil.copyfile(f"{jpg_dir}/photo-{j % 2:02d}.jpg", name)


if __name__ == "__main__":
    main(*sys.argv[1:4])
