"""The same work as the workbench's folder tools, written with Pillow the usual way."""
import os
import sys

from PIL import Image


def convert(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(("png", "PNG")):
            base = name.rsplit(".", 1)[0] if "." in name else name
            Image.open(os.path.join(folder, name)).convert("RGB").save(
                os.path.join(folder, base + ".jpg"))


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
    {"convert": convert, "stitch": stitch}[sys.argv[1]](sys.argv[2])
