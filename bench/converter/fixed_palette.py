#!/usr/bin/env python3
"""`nconvert -palette FILE` against ImageMagick's `-remap` onto the same fixed palette, in one run
and alternating: without dithering (ours against `+dither -remap`) and with it (ours `-dither`
against `-dither FloydSteinberg -remap`), on a few corpus photographs and two palettes made here:
a game-like 256-colour palette (16 ramps of 16 shades, the last two ramps bright colours) and the
216-colour web-safe cube. Every output is checked first: ours must end in the palette byte for
byte, and both must use palette colours only. Prints PSNR, mean Butteraugli and time as a ratio.

    bench/converter/fixed_palette.py --corpus ../shared/corpus --nconvert build-bench/app/nconvert
"""
import argparse
import colorsys
import resource
import subprocess
import time
import shutil
import statistics
import sys
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402

PHOTOS = ["kodim01", "kodim03", "kodim05", "kodim13", "kodim19", "kodim23"]
REPEATS = 3  # timed runs per tool and photo; the median counts


def run_timed(argv):
    """Wall and processor seconds (user + system) of one process. The processor time is what
    the ratio is taken on as well: the machine is shared, and waiting for a core counts in the
    wall time of whichever tool happened to wait."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def game_palette():
    """16 ramps of 16 shades, dark to light: greys, browns, earth and skin tones, muted hues,
    and two ramps of bright, saturated colours at the end (the kind a game keeps for lights)."""
    hues = [(0.0, 0.0), (0.08, 0.55), (0.10, 0.35), (0.12, 0.6), (0.05, 0.45), (0.30, 0.4),
            (0.25, 0.55), (0.55, 0.35), (0.60, 0.5), (0.0, 0.55), (0.75, 0.35), (0.15, 0.25),
            (0.95, 0.3), (0.45, 0.4)]
    entries = []
    for hue, saturation in hues:
        for step in range(16):
            value = (step + 1) / 16
            entries.append(colorsys.hsv_to_rgb(hue, saturation, value))
    for step in range(32):
        entries.append(colorsys.hsv_to_rgb(step / 32, 0.9, 1.0 if step % 2 else 0.8))
    return [tuple(int(round(c * 255)) for c in e) for e in entries]


def web_safe_palette():
    return [(r, g, b) for r in range(0, 256, 51) for g in range(0, 256, 51)
            for b in range(0, 256, 51)]


def write_palettes(scratch):
    """Each palette as ours reads it (a raw 768-byte table, a GIMP palette) and as an image of
    its colours for ImageMagick's -remap."""
    game = game_palette()
    web = web_safe_palette()
    files = {}
    raw = scratch / "game.lmp"
    raw.write_bytes(bytes(c for entry in game for c in entry))
    gpl = scratch / "web.gpl"
    gpl.write_text("GIMP Palette\nName: web-safe\n" +
                   "".join(f"{r} {g} {b}\tweb\n" for r, g, b in web))
    for name, entries, ours in (("game-256", game, raw), ("web-216", web, gpl)):
        image = scratch / f"{name}.png"
        Image.fromarray(np.array([entries], dtype=np.uint8)).save(image)
        files[name] = (entries, ours, image)
    return files


def check(path, entries, shape, ours):
    """The output's pixels; raises when they leave the palette or ours does not end in it."""
    with Image.open(path) as image:
        rgb = np.asarray(image.convert("RGB"))
    if rgb.shape != shape:
        raise RuntimeError(f"{path}: size {rgb.shape} instead of {shape}")
    allowed = {tuple(e) for e in entries}
    used = {tuple(c) for c in np.unique(rgb.reshape(-1, 3), axis=0)}
    if not used <= allowed:
        raise RuntimeError(f"{path}: {len(used - allowed)} colours outside the palette")
    if ours:
        tail = path.read_bytes()[-769:]
        table = bytes(c for e in entries for c in e)
        if tail[0] != 0x0C or tail[1:1 + len(table)] != table or any(tail[1 + len(table):]):
            raise RuntimeError(f"{path}: the palette is not the given one byte for byte")
    return rgb.astype(np.float64)


def commands(nconvert, source, palette_file, palette_image, dither, out_dir):
    ours_out = out_dir / "ours.pcx"
    magick_out = out_dir / "magick.pcx"
    ours = [str(nconvert), "-palette", str(palette_file), "-c", "1", "-o", str(ours_out),
            str(source)] + (["-dither"] if dither else [])
    magick = ["/usr/bin/convert", str(source)] + \
        (["-dither", "FloydSteinberg"] if dither else ["+dither"]) + \
        ["-remap", str(palette_image), str(magick_out)]
    return {"ours": (ours, ours_out), "imagemagick": (magick, magick_out)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    args = parser.parse_args()
    scratch = Path(tempfile.mkdtemp(prefix="nconv-fixed-"))
    try:
        palettes = write_palettes(scratch)
        rows = []
        for name, (entries, palette_file, palette_image) in palettes.items():
            for dither in (False, True):
                scores = {"ours": [], "imagemagick": []}
                for photo in PHOTOS:
                    source = args.corpus / "photos-pcx" / f"{photo}.pcx"
                    source_png = args.corpus / "photos" / f"{photo}.png"
                    original = compare.load_rgb(source_png)
                    out_dir = scratch / f"{name}-{dither}-{photo}"
                    out_dir.mkdir()
                    runs = commands(args.nconvert, source, palette_file, palette_image, dither,
                                    out_dir)
                    times = {tool: [] for tool in runs}
                    for _ in range(REPEATS):  # alternating, so load hits both alike
                        for tool, (argv, _out) in runs.items():
                            times[tool].append(run_timed(argv))
                    for tool, (_argv, out) in runs.items():
                        reduced = check(out, entries, original.shape, tool == "ours")
                        kept = out_dir / f"{tool}.png"
                        Image.fromarray(reduced.astype(np.uint8)).save(kept)
                        scores[tool].append({
                            "psnr": compare.psnr(original, reduced),
                            "butteraugli": compare.butteraugli(source_png, kept),
                            "seconds": statistics.median(t[0] for t in times[tool]),
                            "cpu": statistics.median(t[1] for t in times[tool])})
                    print(f"  {name} dither={dither} {photo} done", file=sys.stderr, flush=True)
                rows.append((name, dither, scores))
        print("| palette | dither | photos | PSNR ours (IM) dB | Butteraugli ours (IM) | "
              "Butteraugli at most IM's | s/photo ours (IM) | time ours / IM | "
              "processor time ours / IM |")
        print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
        for name, dither, scores in rows:
            ours, magick = scores["ours"], scores["imagemagick"]
            mean = lambda runs, key: statistics.mean(r[key] for r in runs)  # noqa: E731
            at_most = sum(o["butteraugli"] <= m["butteraugli"] for o, m in zip(ours, magick))
            ratio = sum(r["seconds"] for r in ours) / sum(r["seconds"] for r in magick)
            cpu_ratio = sum(r["cpu"] for r in ours) / sum(r["cpu"] for r in magick)
            print(f"| {name} | {'yes' if dither else 'no'} | {len(ours)} | "
                  f"{mean(ours, 'psnr'):.2f} ({mean(magick, 'psnr'):.2f}) | "
                  f"{mean(ours, 'butteraugli'):.3f} ({mean(magick, 'butteraugli'):.3f}) | "
                  f"{at_most} of {len(ours)} | {mean(ours, 'seconds'):.3f} "
                  f"({mean(magick, 'seconds'):.3f}) | 1/{1 / ratio:.0f} | 1/{1 / cpu_ratio:.0f} |")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
