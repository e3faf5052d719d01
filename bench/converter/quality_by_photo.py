#!/usr/bin/env python3
"""Photo-by-photo quality of `nconvert -colors N -c 1` against ImageMagick and pngquant, without
timing: PSNR, SSIM and Butteraugli as compare.py measures them, plus bytes. The peers' outputs
and scores do not change between runs of ours, so they are kept in --cache.

    bench/converter/quality_by_photo.py --corpus ../shared/corpus --nconvert build-bench/app/nconvert
"""
import concurrent.futures
import subprocess
import sys
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402

PEERS = ["imagemagick", "pngquant"]


def score(source_png, original, out, colors, tool, scratch):
    reduced = compare.check_output(out, colors, original.shape)
    size = compare.pcx_size_of_png(out, scratch) if tool == "pngquant" else out.stat().st_size
    kept = scratch / f"{tool}-{colors}.png"
    Image.fromarray(reduced.astype(np.uint8)).save(kept)
    return {"psnr": compare.psnr(original, reduced), "ssim": compare.ssim(original, reduced),
            "butteraugli": compare.butteraugli(source_png, kept), "bytes": size}


def measure_photo(source, colour_counts, nconvert, cache, set_name):
    """Scores of every tool on one photo at every count; the peers' from the cache when there."""
    def run_and_score(tool, colors, source_png, original, scratch):
        out_dir = scratch / tool
        out_dir.mkdir(exist_ok=True)
        argv, out = compare.tool_command(tool, colors, source, source_png, out_dir, nconvert)
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        return score(source_png, original, out, colors, tool, scratch)

    return compare.scores_by_photo(source, colour_counts, PEERS, cache / set_name,
                                   "nconv-quality-", run_and_score)


def main():
    parser = compare.photo_set_parser(__doc__)
    args = parser.parse_args()
    nconvert = args.nconvert.resolve()

    print("| set | colours | mean PSNR (pq) | mean Butteraugli (pq) | at most pq's | "
          "worst SSIM gap | bytes / smallest peer |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name in args.sets:
        if args.held_out:
            sources = compare.held_out_sources(name, args.corpus, args.cache,
                                               compare.tuned_count(name, args.limit))
        else:
            sources = compare.kept_set_sources(name, args.corpus, args.cache,
                                               compare.tuned_count(name, args.limit))
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(
                lambda s: measure_photo(s, args.colors, nconvert, args.cache, name), sources))
        for colors in args.colors:
            ours = [r[(colors, "ours")] for r in results]
            pq = [r[(colors, "pngquant")] for r in results]
            im = [r[(colors, "imagemagick")] for r in results]
            mean = lambda rows, key: float(np.mean([row[key] for row in rows]))
            at_most = sum(o["butteraugli"] <= p["butteraugli"] for o, p in zip(ours, pq))
            gaps = [max(p["ssim"], i["ssim"]) - o["ssim"] for o, p, i in zip(ours, pq, im)]
            worst = int(np.argmax(gaps))
            peer_bytes = min(sum(r["bytes"] for r in pq), sum(r["bytes"] for r in im))
            print(f"| {name} ({len(sources)}) | {colors} | {mean(ours, 'psnr'):.2f} "
                  f"({mean(pq, 'psnr'):.2f}) | {mean(ours, 'butteraugli'):.3f} "
                  f"({mean(pq, 'butteraugli'):.3f}) | {at_most} of {len(sources)} | "
                  f"{gaps[worst]:+.4f} ({sources[worst].stem}) | "
                  f"{sum(r['bytes'] for r in ours) / peer_bytes:.3f} |", flush=True)
            if args.photos:
                for s, o, p, i in zip(sources, ours, pq, im):
                    print(f"    {s.stem:24} B {o['butteraugli']:7.3f} pq {p['butteraugli']:7.3f}"
                          f" im {i['butteraugli']:7.3f}  SSIM {o['ssim']:.4f} pq {p['ssim']:.4f}"
                          f" im {i['ssim']:.4f}  PSNR {o['psnr']:.2f} pq {p['psnr']:.2f}")


if __name__ == "__main__":
    main()
