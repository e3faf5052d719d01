#!/usr/bin/python3
"""Pillow's palette reduction as a user would script it: quantize without dithering, save as PCX."""
import sys

from PIL import Image

METHODS = {"mediancut": Image.Quantize.MEDIANCUT, "octree": Image.Quantize.FASTOCTREE}


def main() -> int:
    method, colors, source, target = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    image = Image.open(source).convert("RGB")
    reduced = image.quantize(colors=colors, method=METHODS[method], dither=Image.Dither.NONE)
    reduced.save(target, format="PCX")
    return 0


if __name__ == "__main__":
    sys.exit(main())
