#!/usr/bin/env python3
"""Dithered copies photo by photo: `nconvert -colors N -dither -c 1` against pngquant's default
dithering and ImageMagick's, by the blurred error (what the eye sees from a step away: both
pictures' RGB blurred by a Gaussian of 1.5 pixels, then the root mean square of the difference)
and by bytes. No perceptual tool runs, so a set takes a minute or two; the peers' scores are kept
in --cache.

    bench/converter/dither_by_photo.py --corpus ../shared/corpus --nconvert build-bench/app/nconvert
"""
import concurrent.futures
import subprocess
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402

PEERS = ["imagemagick", "pngquant"]


def command(tool, colors, source_pcx, source_png, out_dir, nconvert):
    n = str(colors)
    if tool == "ours":
        out = out_dir / "ours.pcx"
        return [str(nconvert), "-colors", n, "-dither", "-c", "1", "-o", str(out),
                str(source_pcx)], out
    if tool == "imagemagick":
        out = out_dir / "imagemagick.pcx"
        return ["/usr/bin/convert", str(source_pcx), "-dither", "FloydSteinberg", "-colors", n,
                str(out)], out
    out = out_dir / "pngquant.png"
    return ["pngquant", "--force", "--output", str(out), n, str(source_png)], out


def blurred_error(a, b):
    """RMS over RGB of the difference of both pictures blurred (sigma 1.5), as compare.ssim blurs."""
    return float(np.sqrt(np.mean((compare._gaussian_blur(a) - compare._gaussian_blur(b)) ** 2)))


def measure_photo(source, colour_counts, nconvert, cache, set_name):
    def run_and_score(tool, colors, source_png, original, scratch):
        argv, out = command(tool, colors, source, source_png, scratch, nconvert)
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        reduced = compare.check_output(out, colors, original.shape)
        size = compare.pcx_size_of_png(out, scratch) if tool == "pngquant" else out.stat().st_size
        return {"blurred": blurred_error(original, reduced), "psnr": compare.psnr(original, reduced),
                "bytes": size}

    return compare.scores_by_photo(source, colour_counts, PEERS, cache / "dither" / set_name,
                                   "nconv-dither-", run_and_score)


def main():
    parser = compare.photo_set_parser(__doc__)
    args = parser.parse_args()
    nconvert = args.nconvert.resolve()

    print("| set | colours | mean blurred error (pq, IM) | at most pq's | bytes / IM's |")
    print("|---|---:|---:|---:|---:|")
    for name in args.sets:
        tuned = compare.tuned_count(name, args.limit)
        sources = (compare.held_out_sources(name, args.corpus, args.cache, tuned) if args.held_out
                   else compare.kept_set_sources(name, args.corpus, args.cache, tuned))
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(
                lambda s: measure_photo(s, args.colors, nconvert, args.cache, name), sources))
        for colors in args.colors:
            rows = {tool: [r[(colors, tool)] for r in results] for tool in ["ours"] + PEERS}
            mean = lambda tool: float(np.mean([row["blurred"] for row in rows[tool]]))
            total = lambda tool: sum(row["bytes"] for row in rows[tool])
            at_most = sum(o["blurred"] <= p["blurred"]
                          for o, p in zip(rows["ours"], rows["pngquant"]))
            print(f"| {name} ({len(sources)}) | {colors} | {mean('ours'):.3f} "
                  f"({mean('pngquant'):.3f}, {mean('imagemagick'):.3f}) | {at_most} of "
                  f"{len(sources)} | {total('ours') / total('imagemagick'):.3f} |", flush=True)
            if args.photos:
                for s, o, p, i in zip(sources, rows["ours"], rows["pngquant"],
                                      rows["imagemagick"]):
                    print(f"    {s.stem:24} blurred {o['blurred']:6.3f} pq {p['blurred']:6.3f} "
                          f"im {i['blurred']:6.3f}  bytes {o['bytes']} pq {p['bytes']} "
                          f"im {i['bytes']}")


if __name__ == "__main__":
    main()
