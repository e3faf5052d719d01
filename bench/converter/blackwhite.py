#!/usr/bin/python3
"""Black-and-white copies side by side: `nconvert -bw` against Pillow, ImageMagick and netpbm,
without dithering, with fine dots (error diffusion) and with a pattern (ordered dithering), on
the small PCX corpus and on photographs. Every tool gets the same pixels; every output must be a
1-bit PCX. For each it counts the bytes, SSIM on lightness (luma 0.299, 0.587, 0.114) against the
source's lightness, and the tone error: the RMS difference of the two lightnesses (0 to 1) after
a Gaussian blur of sigma 2 pixels, what the eye sees from a step away, with the shift of the mean
lightness. Prints one table per set and choice."""
import argparse
import concurrent.futures
import datetime
import io
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
from compare import ssim  # noqa: E402  (same window and constants as the colour benchmark)

MAGICK = "/usr/bin/convert"
# IM writes two-colour pictures as 24-bit PCX unless they are mapped onto a two-entry palette;
# `+dither -remap` onto its black-and-white pattern keeps the pixels and gives a 1-bit file.
MAGICK_ONE_BIT = ["-colorspace", "sRGB", "+dither", "-remap", "pattern:gray50"]
NETPBM_TO_PCX = "| ppmtopcx"

# (choice, tool, label, how): how is "ours", a list of IM arguments, or a netpbm pipeline on
# the source's grey levels.
TOOLS = [
    ("threshold", "ours", "ours `nconvert -bw`", "ours"),
    ("threshold", "im-threshold", "ImageMagick `-threshold 50%`", ["-threshold", "50%"]),
    ("threshold", "pgmtopbm-threshold", "netpbm `pgmtopbm -threshold`", "pgmtopbm -threshold"),
    ("threshold", "pamthreshold", "netpbm `pamthreshold` (global adaptive)",
     "pamthreshold | pamtopnm"),
    ("dither", "ours", "ours `nconvert -bw -dither`", "ours"),
    ("dither", "pillow-fs", "Pillow `convert(\"1\")` (Floyd-Steinberg)", "pillow"),
    ("dither", "im-monochrome", "ImageMagick `-monochrome`", ["-monochrome"]),
    ("dither", "im-fs", "ImageMagick `-dither FloydSteinberg -monochrome`",
     ["-dither", "FloydSteinberg", "-monochrome"]),
    ("dither", "pgmtopbm-fs", "netpbm `pgmtopbm` (Floyd-Steinberg)", "pgmtopbm -fs"),
    ("dither", "pamditherbw-fs", "netpbm `pamditherbw -floyd`", "pamditherbw -floyd | pamtopnm"),
    ("dither", "pamditherbw-atkinson", "netpbm `pamditherbw -atkinson`",
     "pamditherbw -atkinson | pamtopnm"),
    ("pattern", "ours", "ours `nconvert -bw -ordered`", "ours"),
    ("pattern", "pamditherbw-dither8", "netpbm `pamditherbw -dither8`",
     "pamditherbw -dither8 | pamtopnm"),
]
OURS_OPTION = {"threshold": [], "dither": ["-dither"], "pattern": ["-ordered"]}

MIN_SIDE = 16  # SSIM's 11-pixel window needs some room


def lightness(rgb):
    """Luma as Pillow's convert("L") computes it, which is also what nconvert -bw uses."""
    return np.asarray(Image.fromarray(rgb).convert("L"), dtype=np.float64)


def reference_rgb(path):
    """The source as RGB: Pillow, else netpbm, else ImageMagick with transparency laid over white
    (the converter's reading of 4-plane files); None when no reader takes it."""
    try:
        with Image.open(path) as image:
            return np.asarray(image.convert("RGB"))
    except Exception:  # any refusal: try the next reader
        pass
    result = subprocess.run(["pcxtoppm", str(path)], capture_output=True, check=False)
    if result.returncode == 0 and result.stdout:
        try:
            with Image.open(io.BytesIO(result.stdout)) as image:
                return np.asarray(image.convert("RGB"))
        except Exception:  # a stream Pillow cannot parse: try ImageMagick
            pass
    result = subprocess.run([MAGICK, "PCX:" + str(path), "-background", "white", "-alpha",
                             "remove", "-depth", "8", "ppm:-"], capture_output=True, check=False)
    if result.returncode == 0 and result.stdout:
        with Image.open(io.BytesIO(result.stdout)) as image:
            return np.asarray(image.convert("RGB"))
    return None


def prepare(sources, scratch, set_name):
    """Every readable source of at least MIN_SIDE pixels a side as PNG (for the peers) and as
    24-bit PCX (for ours), from the same decoded pixels."""
    prepared = []
    folder = scratch / set_name
    folder.mkdir(parents=True)
    for n, source in enumerate(sources):
        rgb = reference_rgb(source)
        if rgb is None or min(rgb.shape[:2]) < MIN_SIDE:
            continue
        stem = f"{n:03d}-{source.stem}"
        png, pcx = folder / f"{stem}.png", folder / f"{stem}.pcx"
        Image.fromarray(rgb).save(png)
        Image.fromarray(rgb).save(pcx, format="PCX")
        prepared.append((stem, png, pcx, lightness(rgb)))
    return prepared


def run(command, shell=False):
    result = subprocess.run(command, shell=shell, capture_output=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"{command} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def blurred(plane, sigma=2.0):
    """A Gaussian blur with mirrored borders, 4 sigma each side, rows then columns."""
    radius = int(4 * sigma + 0.5)
    taps = np.exp(-np.arange(-radius, radius + 1) ** 2 / (2 * sigma * sigma))
    taps /= taps.sum()
    padded = np.pad(plane, radius, mode="symmetric")
    rows = sum(w * padded[:, i:i + plane.shape[1]] for i, w in enumerate(taps))
    return sum(w * rows[i:i + plane.shape[0], :] for i, w in enumerate(taps))


def tone(grey, levels):
    """(tone error, mean lightness shift) of levels against grey, both 0 to 255."""
    source, copy = grey / 255.0, levels / 255.0
    error = float(np.sqrt(np.mean((blurred(copy) - blurred(source)) ** 2)))
    return error, float(copy.mean() - source.mean())


def make_output(choice, tool, how, png, pcx, out, nconvert):
    if how == "ours":
        run([str(nconvert), "-colors", "2", "-bw", "-c", "1", *OURS_OPTION[choice], "-o",
             str(out), str(pcx)])
    elif how == "pillow":
        with Image.open(png) as image:
            image.convert("L").convert("1").save(out, format="PCX")
    elif isinstance(how, list):
        run([MAGICK, str(png)] + how + MAGICK_ONE_BIT + [str(out)])
    else:
        run(f"pngtopnm '{png}' | ppmtopgm | {how} {NETPBM_TO_PCX} > '{out}'", shell=True)


def decoded_grey(tool, out):
    """The output's grey levels. ImageMagick reads and writes 1-bit PCX with the opposite bit
    sense to every other program, so its files are read back with itself (anyone else would see
    them inverted); the others with Pillow, which ignores the header palette as most do."""
    header = out.read_bytes()[:66]
    if header[3] != 1 or header[65] != 1:
        raise RuntimeError(f"{out}: {header[3]} bits x {header[65]} planes, not 1-bit")
    if tool.startswith("im-"):
        raw = run([MAGICK, "PCX:" + str(out), "-depth", "8", "pgm:-"])
        with Image.open(io.BytesIO(raw)) as image:
            return np.asarray(image.convert("L"), dtype=np.float64)
    with Image.open(out) as image:
        return np.asarray(image.convert("L"), dtype=np.float64)


def measure_one(item, scratch, nconvert):
    stem, png, pcx, grey = item
    row = {}
    for choice, tool, _, how in TOOLS:
        out = scratch / "out" / f"{stem}.{choice}.{tool}.pcx"
        make_output(choice, tool, how, png, pcx, out, nconvert)
        levels = decoded_grey(tool, out)
        if levels.shape != grey.shape or not np.isin(levels, (0.0, 255.0)).all():
            raise RuntimeError(f"{out}: not a black-and-white copy of the source")
        row[(choice, tool)] = (out.stat().st_size, ssim(grey, levels), *tone(grey, levels))
    return stem, row


def table(set_name, choice, rows):
    tools = [(t, label) for c, t, label, _ in TOOLS if c == choice]
    ours_bytes = sum(r[(choice, "ours")][0] for r in rows.values())
    lines = [f"**{set_name}, {choice}** ({len(rows)} images)", "",
             "| tool | total bytes | bytes / ours | mean SSIM (lightness) | tone error mean "
             "| tone error largest | mean lightness shift largest | images ours larger |",
             "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for tool, label in tools:
        results = [r[(choice, tool)] for r in rows.values()]
        total = sum(size for size, *_ in results)
        errors = [error for _, _, error, _ in results]
        shift = max((shift for *_, shift in results), key=abs)
        larger = "" if tool == "ours" else sum(
            1 for r in rows.values() if r[(choice, "ours")][0] > r[(choice, tool)][0])
        lines.append(f"| {label} | {total} | {total / ours_bytes:.3f} | "
                     f"{statistics.mean(s for _, s, _, _ in results):.4f} | "
                     f"{statistics.mean(errors):.4f} | {max(errors):.4f} | {shift:+.4f} | "
                     f"{larger} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    parser.add_argument("--limit", type=int, default=0, help="first N images of each set")
    parser.add_argument("--command", default="", help="the command line to print in the report")
    args = parser.parse_args()
    for tool in (MAGICK, "pngtopnm", "ppmtopgm", "pgmtopbm", "pamthreshold", "pamditherbw",
                 "ppmtopcx", "pcxtoppm"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (tools/install-deps.sh installs it)")

    sets = {
        "PCX corpus (drawings, icons, small pictures)":
            sorted(p for p in (args.corpus / "pcx").rglob("*") if p.suffix.lower() == ".pcx"),
        "photographs (Kodak, 24-bit PCX)": sorted((args.corpus / "photos-pcx").glob("*.pcx")),
    }
    scratch = Path(tempfile.mkdtemp(prefix="nconv-bw-bench-"))
    report = [f"Run {datetime.datetime.now().isoformat(timespec='minutes')}: `{args.command}`",
              ""]
    try:
        (scratch / "out").mkdir()
        for set_name, sources in sets.items():
            if args.limit:
                sources = sources[:args.limit]
            prepared = prepare(sources, scratch, f"set{len(report)}")
            with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
                rows = dict(pool.map(lambda item: measure_one(item, scratch, args.nconvert),
                                     prepared))
            for choice in ("threshold", "dither", "pattern"):
                report += [table(set_name, choice, rows), ""]
            pattern, dots = (sum(r[(c, "ours")][0] for r in rows.values())
                             for c in ("pattern", "dither"))
            report += [f"Ours, pattern bytes / fine-dot bytes: {pattern / dots:.3f}", ""]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n".join(report))


if __name__ == "__main__":
    main()
