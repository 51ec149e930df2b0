"""Makes the benchmark's pictures: PNG files with alpha and JPEG files, 1920 x 1080 each.

Each picture has smooth gradients, fine noise (so the encoders have real work, as with photos)
and a soft alpha edge, shifted per file so no two files are alike.
"""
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
    for i in range(int(png_count)):
        ImageChops.offset(picture, i * 37, i * 11).save(f"{png_dir}/picture-{i:03d}.png")
    rgb = picture.convert("RGB")
    for i in range(int(jpg_count)):
        ImageChops.offset(rgb, i * 53, i * 7).save(f"{jpg_dir}/picture-{i:03d}.jpg", quality=90)


if __name__ == "__main__":
    main(*sys.argv[1:5])
