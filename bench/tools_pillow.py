# SPDX-License-Identifier: GPL-3.0-or-later
"""The same work as the workbench's folder tools, written with Pillow the usual way: one process,
or a pool of two processes for the batch (what a user with two cores would write)."""
import multiprocessing
import os
import sys

from PIL import Image


def png_names(folder):
    return [n for n in sorted(os.listdir(folder)) if n.endswith(("png", "PNG"))]


def convert_one(path):
    folder, name = os.path.split(path)
    base = name.rsplit(".", 1)[0] if "." in name else name
    Image.open(path).convert("RGB").save(os.path.join(folder, base + ".jpg"))


def convert(folder):
    for name in png_names(folder):
        convert_one(os.path.join(folder, name))


def convert_pool(folder):
    with multiprocessing.Pool(2) as pool:
        pool.map(convert_one, [os.path.join(folder, n) for n in png_names(folder)], chunksize=1)


def stitch(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))
    first = Image.open(os.path.join(folder, names[0]))
    w, h = first.size
    canvas = Image.new(first.mode, (w, h * len(names)))
    for j, name in enumerate(names):
        with Image.open(os.path.join(folder, name)) as picture:
            canvas.paste(picture, (0, j * h))
    canvas.save(os.path.join(folder, "mylongpic.jpg"))


if __name__ == "__main__":
    {"convert": convert, "convert-pool": convert_pool, "stitch": stitch}[sys.argv[1]](sys.argv[2])
