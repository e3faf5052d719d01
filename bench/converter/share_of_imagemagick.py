#!/usr/bin/env python3
"""Wall time of `nconvert -colors N -c 1` as a share of ImageMagick's `+dither -colors N` on
every photo of the quality sets, best of --runs with the tools taken in turn, so a change in
machine load hits each alike; with --before, a second converter is timed in the same turns.
Prints a line per photo and each set's median and slowest share. Run it on an idle machine:
the shares rise under load, as ImageMagick's best time moves less than ours.
bench/converter/share_of_imagemagick.py --corpus ../shared/corpus --nconvert build-bench/app/nconvert
"""
import argparse
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import compare


def wall_time(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    parser.add_argument("--before", type=Path, help="an earlier converter, timed alongside")
    parser.add_argument("--colors", type=int, default=256)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--sets", nargs="+",
                        default=["photos-pcx", "small-rich", "dark-sky", "wallpapers"])
    parser.add_argument("--limit", type=int, default=8,
                        help="the first N photos of each set (dark-sky 24, wallpapers at most 6)")
    parser.add_argument("--cache", type=Path, default=Path("/tmp/nconv-quality-cache"),
                        help="where quality_by_photo.py keeps the sets it made")
    args = parser.parse_args()

    tools = {"ours": args.nconvert.resolve()}
    if args.before:
        tools["before"] = args.before.resolve()
    with tempfile.TemporaryDirectory() as scratch:
        out = Path(scratch) / "out.pcx"
        for name in args.sets:
            sources = compare.kept_set_sources(name, args.corpus, args.cache,
                                               compare.tuned_count(name, args.limit))
            shares = {tool: [] for tool in tools}
            for source in sources:
                commands = {tool: [str(binary), "-colors", str(args.colors), "-c", "1", "-o",
                                   str(out), str(source)] for tool, binary in tools.items()}
                commands["im"] = ["/usr/bin/convert", str(source), "+dither", "-colors",
                                  str(args.colors), str(out)]
                best = {tool: float("inf") for tool in commands}
                for _ in range(args.runs):
                    for tool, command in commands.items():
                        best[tool] = min(best[tool], wall_time(command))
                line = "  ".join(f"{tool} {best[tool] * 1000:.1f} ms" for tool in commands)
                for tool in tools:
                    shares[tool].append((best[tool] / best["im"], source.stem))
                    line += f"  {tool}/IM {best[tool] / best['im']:.3f}"
                print(f"  {source.stem}: {line}", flush=True)
            for tool, rows in shares.items():
                slowest = max(rows)
                print(f"{name} ({len(rows)}), {tool}: median "
                      f"{statistics.median(r[0] for r in rows):.3f}, slowest {slowest[0]:.3f} "
                      f"({slowest[1]})", flush=True)


if __name__ == "__main__":
    main()
