#!/usr/bin/python3
# Regenerates the application icon: quillmere.svg, quillmere-<N>.png for the hicolor sizes and
# kiv4.ico (16, 32, 48, 256), all from the one drawing below so the formats never drift apart.
# Needs Pillow (Debian: python3-pil). The outputs are committed; the build never runs this.
#
# The drawing: a quill laid over a framed landscape, on a 256-unit canvas.
import math
import pathlib
import sys

from PIL import Image, ImageDraw

HERE = pathlib.Path(__file__).resolve().parent
PNG_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
ICO_SIZES = [16, 32, 48, 256]
SUPERSAMPLE = 8  # small sizes come out crisp only when drawn large and filtered down

FRAME = "#23395d"
SKY = "#9fd3f0"
SUN = "#ffd25a"
HILL_BACK = "#5fae77"
HILL_FRONT = "#2f7d57"
VANE = "#fbfbf7"
BARB = "#b8c6d6"
NIB = "#e0a030"

FRAME_BOX = (14, 14, 242, 242, 40)
PICTURE_BOX = (34, 34, 222, 222, 22)
SUN_CIRCLE = (84, 82, 22)
HILLS = [
    (HILL_BACK, [(34, 222), (34, 176), (96, 116), (176, 222)]),
    (HILL_FRONT, [(112, 222), (178, 146), (222, 192), (222, 222)]),
]


def quill():
    """The vane as a closed outline, the shaft and the nib, laid along the diagonal."""
    base = (58, 206)  # where the shaft leaves the vane towards the nib
    angle = math.radians(-50)
    length, width = 196, 34
    ux, uy = math.cos(angle), math.sin(angle)
    nx, ny = -uy, ux

    def at(t, side):
        return (base[0] + ux * t + nx * side, base[1] + uy * t + ny * side)

    steps = 24
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        # Narrow at the shaft, widest past the middle, pointed at the tip; the left side
        # fuller than the right, as a flight feather is.
        shape = math.sin(math.pi * t**0.8) ** 0.9
        left.append(at(22 + t * (length - 22), width * shape))
        right.append(at(22 + t * (length - 22), -0.62 * width * shape))
    vane = left + right[::-1]
    shaft = [at(-18, 0), at(length - 4, 0)]
    nib = [at(-42, 0), at(-14, 6), at(-14, -6)]
    barbs = []
    for t, side in [(0.38, 1), (0.56, 1), (0.72, 1), (0.48, -0.62), (0.66, -0.62)]:
        d = 22 + t * (length - 22)
        shape = math.sin(math.pi * (t) ** 0.8) ** 0.9
        barbs.append([at(d, 0), at(d + 16, side * width * shape * 0.86)])
    return vane, shaft, nib, barbs


def rounded_path(box):
    x0, y0, x1, y1, r = box
    return (
        f"M{x0 + r},{y0}H{x1 - r}A{r},{r} 0 0 1 {x1},{y0 + r}V{y1 - r}"
        f"A{r},{r} 0 0 1 {x1 - r},{y1}H{x0 + r}A{r},{r} 0 0 1 {x0},{y1 - r}"
        f"V{y0 + r}A{r},{r} 0 0 1 {x0 + r},{y0}Z"
    )


def points_path(points, close=True):
    text = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return text + ("Z" if close else "")


def svg():
    vane, shaft, nib, barbs = quill()
    sx, sy, sr = SUN_CIRCLE
    hills = "\n".join(
        f'  <path fill="{c}" d="{points_path(p)}"/>' for c, p in HILLS)
    barb_paths = "\n".join(
        f'  <path stroke="{BARB}" stroke-width="3" stroke-linecap="round" fill="none" '
        f'd="{points_path(b, close=False)}"/>' for b in barbs)
    # No clip path: the frame is a ring drawn last over the scene, which hides the hills'
    # corners just as well and renders the same in the simplest SVG readers.
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <path fill="{SKY}" d="{rounded_path(PICTURE_BOX)}"/>
  <circle cx="{sx}" cy="{sy}" r="{sr}" fill="{SUN}"/>
{hills}
  <path fill="{FRAME}" fill-rule="evenodd" d="{rounded_path(FRAME_BOX)}{rounded_path(PICTURE_BOX)}"/>
  <path fill="{NIB}" stroke="{FRAME}" stroke-width="4" stroke-linejoin="round" d="{points_path(nib)}"/>
  <path fill="{VANE}" stroke="{FRAME}" stroke-width="5" stroke-linejoin="round" d="{points_path(vane)}"/>
{barb_paths}
  <path stroke="{FRAME}" stroke-width="5" stroke-linecap="round" fill="none" d="{points_path(shaft, close=False)}"/>
</svg>
"""

def raster(size):
    k = size * SUPERSAMPLE / 256

    def sc(points):
        return [(x * k, y * k) for x, y in points]

    def outline(draw, points, colour, width):
        draw.line(sc(points + points[:1]), fill=colour, width=round(width * k), joint="curve")

    big = size * SUPERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    x0, y0, x1, y1, r = FRAME_BOX
    draw.rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius=r * k, fill=FRAME)

    scene = Image.new("RGBA", (big, big), SKY)
    scene_draw = ImageDraw.Draw(scene)
    sx, sy, sr = SUN_CIRCLE
    scene_draw.ellipse([(sx - sr) * k, (sy - sr) * k, (sx + sr) * k, (sy + sr) * k], fill=SUN)
    for colour, points in HILLS:
        scene_draw.polygon(sc(points), fill=colour)
    mask = Image.new("L", (big, big), 0)
    x0, y0, x1, y1, r = PICTURE_BOX
    ImageDraw.Draw(mask).rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius=r * k,
                                           fill=255)
    image.paste(scene, (0, 0), mask)

    vane, shaft, nib, barbs = quill()
    draw.polygon(sc(nib), fill=NIB)
    outline(draw, nib, FRAME, 4)
    draw.polygon(sc(vane), fill=VANE)
    outline(draw, vane, FRAME, 5)
    for barb in barbs:
        draw.line(sc(barb), fill=BARB, width=round(3 * k))
    draw.line(sc(shaft), fill=FRAME, width=round(5 * k))
    return image.resize((size, size), Image.LANCZOS)


def main():
    (HERE / "quillmere.svg").write_text(svg(), encoding="utf-8")
    images = {size: raster(size) for size in PNG_SIZES}
    for size, image in images.items():
        image.save(HERE / f"quillmere-{size}.png", optimize=True)
    # Each size of the .ico is its own drawing, not a scaled copy of the largest one.
    ico = [images[size] for size in ICO_SIZES]
    ico[-1].save(HERE / "kiv4.ico", format="ICO", sizes=[(s, s) for s in ICO_SIZES],
                 append_images=ico[:-1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
