#!/usr/bin/python3
"""Runs nconvert and the colour reducers a user could pick instead on the same photographs, in one
run and alternating, checks every output, and prints one table per input set and colour count."""
import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from PIL import Image

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"

TOOLS = ["ours", "imagemagick", "graphicsmagick", "pillow-mediancut", "pillow-octree", "pngquant"]
LABELS = {
    "floor": "ours, decode + encode only",
    "ours": "ours (`nconvert -colors N -c 1`)",
    "imagemagick": "ImageMagick `+dither -colors N`",
    "graphicsmagick": "GraphicsMagick `+dither -colors N`",
    "pillow-mediancut": "Pillow median cut, no dither",
    "pillow-octree": "Pillow fast octree, no dither",
    "pngquant": "pngquant `--nofs --speed 1`",
}


def run_measured(argv):
    """Wall seconds and peak resident memory (KiB) of one process; raises on failure.

    GNU time reports the memory: a child forked from this Python process would count the
    parent's pages in its own peak.
    """
    with tempfile.NamedTemporaryFile(mode="r", suffix=".mem") as memory_file:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file.name] + argv,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        elapsed = time.perf_counter() - start
        if process.returncode != 0:
            stderr = process.stderr.decode(errors="replace").strip()
            raise RuntimeError(f"{argv[0]} failed ({process.returncode}): {stderr}")
        memory = int(memory_file.read().split()[-1])
    return elapsed, memory


def tool_command(tool, colors, source_pcx, source_png, out_dir, nconvert):
    """The command line and the file it writes (the file whose size counts)."""
    n = str(colors)
    out = out_dir / f"{tool}.pcx"
    if tool == "ours":
        return [str(nconvert), "-colors", n, "-c", "1", "-o", str(out), str(source_pcx)], out
    if tool == "imagemagick":
        return ["/usr/bin/convert", str(source_pcx), "+dither", "-colors", n, str(out)], out
    if tool == "graphicsmagick":
        return ["gm", "convert", str(source_pcx), "+dither", "-colors", n, str(out)], out
    if tool.startswith("pillow-"):
        method = tool.split("-", 1)[1]
        script = str(HERE / "pillow_quantize.py")
        return [PYTHON, script, method, n, str(source_pcx), str(out)], out
    if tool == "pngquant":
        png = out_dir / "pngquant.png"
        argv = ["pngquant", "--nofs", "--speed", "1", "--force", "--output", str(png), n,
                str(source_png)]
        return argv, png
    raise ValueError(tool)


def load_rgb(path):
    with Image.open(path) as image:
        return np.asarray(image.convert("RGB"), dtype=np.float64)


def psnr(a, b):
    mse = float(np.mean((a - b) ** 2))
    return float("inf") if mse == 0 else 10.0 * np.log10(255.0 * 255.0 / mse)


def _gaussian_blur(x, sigma=1.5, radius=5):
    taps = np.exp(-0.5 * (np.arange(-radius, radius + 1) / sigma) ** 2)
    taps /= taps.sum()
    for axis in (0, 1):
        length = x.shape[axis] - 2 * radius
        acc = np.zeros_like(np.take(x, range(0, length), axis=axis))
        for k, w in enumerate(taps):
            acc += w * np.take(x, range(k, k + length), axis=axis)
        x = acc
    return x


def ssim(a, b):
    """Mean SSIM over R, G and B (Gaussian window, sigma 1.5, the usual constants)."""
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mu_a, mu_b = _gaussian_blur(a), _gaussian_blur(b)
    var_a = _gaussian_blur(a * a) - mu_a * mu_a
    var_b = _gaussian_blur(b * b) - mu_b * mu_b
    cov = _gaussian_blur(a * b) - mu_a * mu_b
    index = ((2 * mu_a * mu_b + c1) * (2 * cov + c2)) / (
        (mu_a * mu_a + mu_b * mu_b + c1) * (var_a + var_b + c2))
    return float(np.mean(index))


def check_output(path, colors, shape):
    """Decodes with Pillow; the output must have the source's size and at most N colours."""
    with Image.open(path) as image:
        image.load()
        rgb = image.convert("RGB")
    pixels = np.asarray(rgb, dtype=np.float64)
    if pixels.shape != shape:
        raise RuntimeError(f"{path}: size {pixels.shape[:2]} instead of {shape[:2]}")
    distinct = len(np.unique(np.asarray(rgb).reshape(-1, 3), axis=0))
    if distinct > colors:
        raise RuntimeError(f"{path}: {distinct} colours, more than {colors}")
    return pixels


def pcx_size_of_png(png, scratch):
    """pngquant writes PNG; its palette image saved as PCX by Pillow gives the size to compare."""
    target = scratch / "pngquant-as.pcx"
    with Image.open(png) as image:
        image.save(target, format="PCX")
    return target.stat().st_size


def measure_set(name, sources, colour_counts, tools, nconvert, roundtrip, scratch, repeat):
    results = {}  # (colors, tool) -> lists
    floor = {"seconds": [], "memory": []}
    pngs = {}
    for source in sources:
        png = scratch / (source.stem + ".png")
        with Image.open(source) as image:
            image.convert("RGB").save(png)
        pngs[source] = png
    for index, source in enumerate(sources):
        original = load_rgb(source)
        times = []
        for _ in range(repeat):
            seconds, memory = run_measured([str(roundtrip), str(source), str(scratch / "floor.pcx")])
            times.append(seconds)
        floor["seconds"].append(min(times))
        floor["memory"].append(memory)
        for colors in colour_counts:
            # Rotate the order per image so drifting machine load hits every tool alike.
            shift = (index + colour_counts.index(colors)) % len(tools)
            for tool in tools[shift:] + tools[:shift]:
                out_dir = scratch / tool
                out_dir.mkdir(exist_ok=True)
                times = []
                for _ in range(repeat):
                    argv, out = tool_command(tool, colors, source, pngs[source], out_dir, nconvert)
                    seconds, memory = run_measured(argv)
                    times.append(seconds)
                reduced = check_output(out, colors, original.shape)
                size = pcx_size_of_png(out, scratch) if tool == "pngquant" else out.stat().st_size
                entry = results.setdefault((colors, tool), {
                    "seconds": [], "memory": [], "psnr": [], "ssim": [], "bytes": 0})
                entry["seconds"].append(min(times))
                entry["memory"].append(memory)
                entry["psnr"].append(psnr(original, reduced))
                entry["ssim"].append(ssim(original, reduced))
                entry["bytes"] += size
        print(f"  {name}: {source.name} done", file=sys.stderr, flush=True)
    return results, floor


def table(name, colors, results, floor, tools, image_count):
    ours = statistics.median(results[(colors, "ours")]["seconds"])
    lines = [f"**{name}, {colors} colours** ({image_count} images)", "",
             "| tool | median s/image | time / ours | mean PSNR dB | mean SSIM | total bytes "
             "| bytes / ours | peak MiB |",
             "|---|---:|---:|---:|---:|---:|---:|---:|"]
    ours_bytes = results[(colors, "ours")]["bytes"]
    for tool in tools:
        r = results[(colors, tool)]
        median = statistics.median(r["seconds"])
        lines.append(
            f"| {LABELS[tool]} | {median:.3f} | {median / ours:.2f} | "
            f"{statistics.mean(r['psnr']):.2f} | {statistics.mean(r['ssim']):.4f} | "
            f"{r['bytes']} | {r['bytes'] / ours_bytes:.3f} | {max(r['memory']) / 1024:.1f} |")
    median = statistics.median(floor["seconds"])
    lines.append(f"| {LABELS['floor']} | {median:.3f} | {median / ours:.2f} | | | | | "
                 f"{max(floor['memory']) / 1024:.1f} |")
    return "\n".join(lines)


def scaling(photo, sizes_mp, colour_counts, nconvert, roundtrip, scratch):
    """Our time and memory on one photo upscaled to several sizes; time should grow linearly."""
    lines = ["**Scaling** (one photo upscaled with bicubic filtering, 24-bit PCX in)", "",
             "| megapixels | colours | seconds | s per MP | peak MiB | memory limit MiB "
             "(2 x 24-bit image + 16) | decode + encode s |",
             "|---:|---:|---:|---:|---:|---:|---:|"]
    with Image.open(photo) as image:
        base = image.convert("RGB")
    for megapixels in sizes_mp:
        scale = (megapixels * 1e6 / (base.width * base.height)) ** 0.5
        size = (round(base.width * scale), round(base.height * scale))
        source = scratch / f"scaled-{megapixels}mp.pcx"
        base.resize(size, Image.BICUBIC).save(source, format="PCX")
        pixels = size[0] * size[1]
        floor_seconds, _ = run_measured([str(roundtrip), str(source), str(scratch / "floor.pcx")])
        for colors in colour_counts:
            out = scratch / "scaled-out.pcx"
            seconds, memory = run_measured(
                [str(nconvert), "-colors", str(colors), "-c", "1", "-o", str(out), str(source)])
            check_output(out, colors, (size[1], size[0], 3))
            limit = (2 * 3 * pixels) / 2**20 + 16
            lines.append(f"| {pixels / 1e6:.1f} | {colors} | {seconds:.3f} | "
                         f"{seconds / (pixels / 1e6):.4f} | {memory / 1024:.1f} | {limit:.1f} | "
                         f"{floor_seconds:.3f} |")
        source.unlink()
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    parser.add_argument("--roundtrip", type=Path, required=True)
    parser.add_argument("--colors", type=int, nargs="+", default=[256, 16, 4])
    parser.add_argument("--sets", nargs="+", default=["photos-pcx", "photos-pcx8"])
    parser.add_argument("--limit", type=int, default=0, help="use only the first N photos")
    parser.add_argument("--repeat", type=int, default=1, help="runs per measurement (min kept)")
    parser.add_argument("--scaling", type=int, nargs="*", default=[1, 4, 16, 50],
                        help="megapixel sizes for the scaling table (none to skip)")
    parser.add_argument("--command", default="", help="the command line to print in the report")
    args = parser.parse_args()

    for tool in ("/usr/bin/convert", "gm", "pngquant"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (tools/install-deps.sh installs it)")
    scratch = Path(tempfile.mkdtemp(prefix="nconv-bench-"))
    report = [f"Run {datetime.datetime.now().isoformat(timespec='minutes')} on "
              f"{os.cpu_count()} cores: `{args.command}`", ""]
    try:
        for name in args.sets:
            sources = sorted((args.corpus / name).glob("*.pcx"))
            if args.limit:
                sources = sources[:args.limit]
            if not sources:
                sys.exit(f"no PCX files in {args.corpus / name}")
            results, floor = measure_set(name, sources, args.colors, TOOLS, args.nconvert,
                                         args.roundtrip, scratch, args.repeat)
            for colors in args.colors:
                report += [table(name, colors, results, floor, TOOLS, len(sources)), ""]
        if args.scaling:
            photo = sorted((args.corpus / "photos-pcx").glob("*.pcx"))[0]
            report += [scaling(photo, args.scaling, [256, 16], args.nconvert, args.roundtrip,
                               scratch), ""]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n".join(report))


if __name__ == "__main__":
    main()
