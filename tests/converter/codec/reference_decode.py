#!/usr/bin/python3
"""Decodes PCX files with Pillow, netpbm, ImageMagick and GraphicsMagick into raw pixel dumps for
comparison.

usage: reference_decode.py OUT_DIR FILE...
For each FILE writes OUT_DIR/<n>.pillow.rgb, <n>.netpbm.rgb, <n>.magick.rgb, <n>.gm.rgb and, for
8-bit 4-plane files, <n>.magick.rgba
(n = the file's position in the argument list) for every decoder that accepts the file; a
decoder that fails leaves its dump out. Pixels are 8-bit RGB (RGBA), row-major, no padding.
"""
import os
import subprocess
import sys

from PIL import Image

MAGICK = "/usr/bin/convert-im6.q16"


def pillow(path):
    try:
        with Image.open(path) as image:
            return image.convert("RGB").tobytes()
    except Exception:  # any refusal counts as "cannot decode"
        return None


def netpbm(path):
    result = subprocess.run(["pcxtoppm", path], capture_output=True, check=False)
    if result.returncode != 0:
        return None
    data = result.stdout
    # P6 header: magic, width, height, maxval, separated by whitespace (no comments here).
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        return None
    return data[pos + 1 :]


def magick(path, channels):
    result = subprocess.run(
        [MAGICK, "PCX:" + path, "-depth", "8", channels + ":-"], capture_output=True, check=False
    )
    return result.stdout if result.returncode == 0 and result.stdout else None


def graphicsmagick(path):
    result = subprocess.run(
        ["gm", "convert", "PCX:" + path, "-depth", "8", "rgb:-"], capture_output=True, check=False
    )
    return result.stdout if result.returncode == 0 and result.stdout else None


def main():
    out_dir = sys.argv[1]
    for n, path in enumerate(sys.argv[2:]):
        with open(path, "rb") as source:
            header = source.read(66)
        has_fourth_plane = len(header) == 66 and header[3] == 8 and header[65] == 4
        dumps = {
            "pillow.rgb": pillow(path),
            "netpbm.rgb": netpbm(path),
            "magick.rgb": magick(path, "rgb"),
            "magick.rgba": magick(path, "rgba") if has_fourth_plane else None,
            "gm.rgb": graphicsmagick(path),
        }
        for suffix, data in dumps.items():
            if data is not None:
                with open(os.path.join(out_dir, f"{n}.{suffix}"), "wb") as dump:
                    dump.write(data)


if __name__ == "__main__":
    main()
