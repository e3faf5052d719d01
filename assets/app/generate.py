#!/usr/bin/python3
"""Draws the files the application folder ships: the hand pointer, the icon sizes, the splash
picture and the skin's drop-down arrow. Run it again after changing a drawing; the outputs are committed beside it so that a
build needs neither Python nor Pillow."""

import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))

# The pointing hand, drawn pixel by pixel: '#' outline, 'o' fill, anything else transparent.
HAND = [
    "     ##           ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo###        ",
    "    #oo#oo###     ",
    "    #oo#oo#oo##   ",
    "    #oo#oo#oo#o#  ",
    " ## #oo#oo#oo#oo# ",
    "#oo##oooooooo#oo# ",
    "#ooo#ooooooooooo# ",
    " #oo#ooooooooooo# ",
    "  #ooooooooooooo# ",
    "  #oooooooooooo#  ",
    "   #ooooooooooo#  ",
    "   #oooooooooo#   ",
    "    #ooooooooo#   ",
    "    #ooooooooo#   ",
    "    ###########   ",
]
CURSOR_SIZE = 32
HAND_OFFSET_X = 3  # puts the fingertip at x = 8, a quarter of the width
HOT_SPOT = (HAND_OFFSET_X + 5, 0)

ACCENT = (37, 99, 235)
ACCENT_DARK = (30, 58, 138)
INK = (15, 23, 42)


def write_cursor(path):
    size = CURSOR_SIZE
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y, row in enumerate(HAND):
        for x, cell in enumerate(row):
            if cell == "#":
                pixels[y][x + HAND_OFFSET_X] = (0, 0, 0, 255)
            elif cell == "o":
                pixels[y][x + HAND_OFFSET_X] = (255, 255, 255, 255)
    # A cursor resource is a bitmap without its file header: the colour rows (32-bit BGRA) and
    # then the 1-bit AND mask, both bottom-up, the header height counting both.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            r, g, b, a = pixels[y][x]
            colour += bytes((b, g, r, a))
            bits = (bits << 1) | (1 if a == 0 else 0)
        mask += struct.pack(">I", bits)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image),
                        6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


def draw_icon(size):
    """A picture frame whose left half is a smooth gradient and whose right half is the same
    gradient in four flat bands: fewer colours, same picture."""
    scale = 4  # drawn large and scaled down for smooth edges
    big = size * scale
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    margin = big // 16
    radius = big // 5
    draw.rounded_rectangle((margin, margin, big - margin, big - margin), radius,
                           fill=(248, 250, 252, 255), outline=ACCENT_DARK + (255,),
                           width=max(scale, big // 32))
    inner = big // 5
    top, bottom = inner, big - inner
    left, right = inner, big - inner
    middle = (left + right) // 2
    height = bottom - top
    stops = [(14, 165, 233), (37, 99, 235), (124, 58, 237), (219, 39, 119)]

    def blend(t):
        t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        f = t - i
        return tuple(round(stops[i][c] * (1 - f) + stops[i + 1][c] * f) for c in range(3))

    for y in range(top, bottom):
        t = (y - top) / max(height - 1, 1)
        band = min(int(t * 4), 3) / 3
        draw.line((left, y, middle, y), fill=blend(t) + (255,))
        draw.line((middle, y, right, y), fill=blend(band) + (255,))
    draw.rectangle((left, top, right, bottom), outline=INK + (255,), width=max(scale, big // 64))
    return image.resize((size, size), Image.LANCZOS)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join("/usr/share/fonts/truetype/dejavu", name), size)


def draw_splash(path):
    width, height = 480, 270
    image = Image.new("RGB", (width, height), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(round(ACCENT_DARK[c] * (1 - t) + ACCENT[c] * t) for c in range(3))
        draw.line((0, y, width, y), fill=colour)
    icon = draw_icon(96)
    image.paste(icon, (32, 40), icon)
    draw.text((148, 52), "Vantorel", font=font(44), fill=(255, 255, 255))
    draw.text((150, 110), "Smaller PCX files, fewer palette colours", font=font(15, False),
              fill=(226, 232, 240))
    # Swatch rows that get coarser from top to bottom, as a palette does when it is reduced.
    swatch_top = 170
    for row, count in enumerate((32, 16, 8, 4)):
        cell = (width - 64) / count
        for i in range(count):
            t = i / max(count - 1, 1)
            colour = (round(14 + t * 205), round(165 - t * 126), round(233 - t * 114))
            x0 = 32 + i * cell
            draw.rectangle((x0, swatch_top + row * 14, x0 + cell - 1, swatch_top + row * 14 + 10),
                           fill=colour)
    image.save(path, optimize=True)


def draw_arrow(scale):
    """The skin's drop-down arrow: a triangle pointing down, 10 by 6 pixels at scale 1, in the
    skin's dark slate so it reads on the white drop-down list."""
    big = 8 * scale
    image = Image.new("RGBA", (10 * big, 6 * big), (0, 0, 0, 0))
    ImageDraw.Draw(image).polygon([(0, 0), (10 * big, 0), (5 * big, 6 * big)],
                                  fill=(51, 65, 85, 255))
    return image.resize((10 * scale, 6 * scale), Image.LANCZOS)


def main():
    write_cursor(os.path.join(HERE, "HAND-M.CUR"))
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for size in (16, 24, 32, 48, 64, 128, 256):
        draw_icon(size).save(os.path.join(HERE, "icons", f"vantorel-{size}.png"), optimize=True)
    os.makedirs(os.path.join(HERE, "Splash"), exist_ok=True)
    draw_splash(os.path.join(HERE, "Splash", "vantorel-splash.png"))
    os.makedirs(os.path.join(HERE, "skin"), exist_ok=True)
    for scale, suffix in ((1, ""), (2, "@2x")):
        draw_arrow(scale).save(os.path.join(HERE, "skin", f"combo-arrow{suffix}.png"),
                               optimize=True)


if __name__ == "__main__":
    main()
