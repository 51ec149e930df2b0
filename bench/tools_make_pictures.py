# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the benchmark's pictures: PNG files with alpha and JPEG files, 1920 x 1080 each.

Each picture has smooth gradients, fine noise (so the coders have real work, as with photos)
and a soft alpha edge. Eight shifted variants of each kind are encoded and then copied under the
other names: encoding every PNG anew would take minutes and the timed work would be the same.
"""
import shutil
import sys

from PIL import Image, ImageChops

W, H = 1920, 1080


def base():
    ramp = Image.linear_gradient("L").resize((W, H))
    cross = Image.linear_gradient("L").rotate(90).resize((W, H))
    noise = Image.effect_noise((W, H), 24)
    green = ImageChops.add(ImageChops.multiply(ramp, cross), noise, scale=1.0, offset=-64)
    alpha = Image.radial_gradient("L").resize((W, H)).point(lambda v: 255 - v)
    return Image.merge("RGBA", (ramp, green, cross, alpha))


def main(png_dir, png_count, jpg_dir, jpg_count):
    picture = base()
    rgb = picture.convert("RGB")
    for kind, image, folder, count, options in (
        ("png", picture, png_dir, int(png_count), {}),
        ("jpg", rgb, jpg_dir, int(jpg_count), {"quality": 90}),
    ):
        for i in range(count):
            name = f"{folder}/picture-{i:03d}.{kind}"
            if i < 8:
                ImageChops.offset(image, i * 37, i * 11).save(name, **options)
            else:
                shutil.copyfile(f"{folder}/picture-{i % 8:03d}.{kind}", name)


if __name__ == "__main__":
    main(*sys.argv[1:5])
