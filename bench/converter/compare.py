#!/usr/bin/python3
"""Runs nconvert and the colour reducers a user could pick instead on the same photographs, in one
run and alternating, checks every output, scores it against the original (PSNR and SSIM here;
Butteraugli and SSIMULACRA from libjxl's tools once the timed runs are over) and prints one table
per input set and colour count, and a summary against the converter's targets."""
import argparse
import concurrent.futures
import re
import datetime
import json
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


# Dark photographs with large near-black areas: the astronomy pictures of Debian's
# stellarium-data (nebulae and galaxies on a black sky).
DARK_FOLDER = Path("/usr/share/stellarium/nebulae/default")
SMALL_AREAS_MP = [0.12, 0.2, 0.28, 0.36]
SMALL_MIN_COLOURS = 50_000
DARK_MIN_PIXELS = 250_000
DARK_MIN_SHARE = 0.4  # of pixels with no channel above DARK_LEVEL
DARK_LEVEL = 24
DARK_MIN_COLOURS = 30_000
DARK_MAX_PHOTOS = 24  # as many as the corpus sets hold (64 qualify)
# Large wallpaper-like photographs: the nature photographs of Debian's mate-backgrounds, scaled
# to the size of a 4 MP screen.
WALLPAPER_FOLDER = Path("/usr/share/backgrounds/mate/nature")
WALLPAPER_MP = 4.0
WALLPAPER_MIN_COLOURS = 100_000


def distinct_colours(rgb):
    flat = np.asarray(rgb, dtype=np.uint32).reshape(-1, 3)
    return len(np.unique((flat[:, 0] << 16) | (flat[:, 1] << 8) | flat[:, 2]))


def make_small_set(corpus, scratch, limit):
    """The corpus photographs shrunk with Lanczos filtering to 0.12-0.36 MP (cycling), keeping
    those that end up with at least 50,000 distinct colours."""
    folder = scratch / "sets" / "small-rich"
    folder.mkdir(parents=True)
    sources = []
    for index, photo in enumerate(sorted((corpus / "photos-pcx").glob("*.pcx"))):
        with Image.open(photo) as image:
            rgb = image.convert("RGB")
        scale = (SMALL_AREAS_MP[index % len(SMALL_AREAS_MP)] * 1e6 / (rgb.width * rgb.height)) ** 0.5
        small = rgb.resize((round(rgb.width * scale), round(rgb.height * scale)), Image.LANCZOS)
        if distinct_colours(small) < SMALL_MIN_COLOURS:
            continue
        target = folder / photo.name
        small.save(target, format="PCX")
        sources.append(target)
        if limit and len(sources) == limit:
            break
    return sources


def make_dark_set(scratch, limit, every_one=False):
    """stellarium-data's colour photographs of at least 0.25 MP where 40 % or more of the pixels
    are near black, as 24-bit PCX: the first 24 in name order (every_one: all that qualify)."""
    if not every_one:
        limit = min(limit, DARK_MAX_PHOTOS) if limit else DARK_MAX_PHOTOS
    if not DARK_FOLDER.is_dir():
        sys.exit(f"{DARK_FOLDER} is missing: install the Debian package stellarium-data "
                 "(tools/install-deps.sh --bench)")
    folder = scratch / "sets" / "dark-sky"
    folder.mkdir(parents=True)
    sources = []
    for picture in sorted(DARK_FOLDER.glob("*.png")):
        with Image.open(picture) as image:
            if image.mode != "RGB" or image.width * image.height < DARK_MIN_PIXELS:
                continue
            rgb = image.convert("RGB")
        pixels = np.asarray(rgb)
        if np.array_equal(pixels[..., 0], pixels[..., 1]) and np.array_equal(pixels[..., 1],
                                                                             pixels[..., 2]):
            continue
        if np.mean(pixels.max(axis=2) <= DARK_LEVEL) < DARK_MIN_SHARE:
            continue
        if distinct_colours(pixels) < DARK_MIN_COLOURS:
            continue
        target = folder / (picture.stem + ".pcx")
        rgb.save(target, format="PCX")
        sources.append(target)
        if limit and len(sources) == limit:
            break
    return sources


def make_wallpaper_set(scratch, limit):
    """mate-backgrounds' nature photographs (JPEG) scaled with Lanczos filtering to 4 MP, keeping
    those that end up with at least 100,000 distinct colours."""
    if not WALLPAPER_FOLDER.is_dir():
        sys.exit(f"{WALLPAPER_FOLDER} is missing: install the Debian package mate-backgrounds "
                 "(tools/install-deps.sh --bench)")
    folder = scratch / "sets" / "wallpapers"
    folder.mkdir(parents=True)
    sources = []
    for picture in sorted(WALLPAPER_FOLDER.glob("*.jpg")):
        with Image.open(picture) as image:
            rgb = image.convert("RGB")
        scale = (WALLPAPER_MP * 1e6 / (rgb.width * rgb.height)) ** 0.5
        large = rgb.resize((round(rgb.width * scale), round(rgb.height * scale)), Image.LANCZOS)
        if distinct_colours(large) < WALLPAPER_MIN_COLOURS:
            continue
        target = folder / (picture.stem + ".pcx")
        large.save(target, format="PCX")
        sources.append(target)
        if limit and len(sources) == limit:
            break
    return sources


def set_sources(name, corpus, scratch, limit):
    if name == "small-rich":
        return make_small_set(corpus, scratch, limit)
    if name == "dark-sky":
        return make_dark_set(scratch, limit)
    if name == "wallpapers":
        return make_wallpaper_set(scratch, limit)
    sources = sorted((corpus / name).glob("*.pcx"))
    return sources[:limit] if limit else sources


MADE_SETS = ("small-rich", "dark-sky", "wallpapers")


def tuned_count(name, limit):
    """How many of a set's first photos the converter's choices were tuned on: all 24 dark
    photos, at most 6 of the 10 wallpapers, else the first `limit`."""
    if name == "dark-sky":
        return DARK_MAX_PHOTOS
    return min(limit, 6) if name == "wallpapers" else limit


def kept_set_sources(name, corpus, cache, limit):
    """A set's first photos, the made sets kept under cache/sets and made only once."""
    if name not in MADE_SETS:
        return set_sources(name, corpus, None, limit)
    made = cache / "sets" / name
    if not made.is_dir():
        set_sources(name, corpus, cache, limit)
    return sorted(made.glob("*.pcx"))[:limit]


def held_out_sources(name, corpus, cache, tuned):
    """Every photo that would qualify for a set after its first `tuned`: rules tuned on the
    first ones are checked on these. The made sets are kept whole under cache/whole."""
    if name not in MADE_SETS:
        return sorted((corpus / name).glob("*.pcx"))[tuned:]
    whole = cache / "whole"
    made = whole / "sets" / name
    if not made.is_dir():
        if name == "dark-sky":
            make_dark_set(whole, 0, every_one=True)
        else:
            set_sources(name, corpus, whole, 0)
    return sorted(made.glob("*.pcx"))[tuned:]


def measure_set(name, sources, colour_counts, tools, nconvert, roundtrip, scratch, repeat):
    """Times every tool on every photo and keeps each output as PNG for the perceptual pass."""
    results = {}  # (colors, tool) -> lists, one item per photo in sources' order
    floor = {"seconds": [], "memory": []}
    pngs = {}
    kept = scratch / "kept" / name
    kept.mkdir(parents=True)
    for source in sources:
        png = kept / (source.stem + ".png")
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
                    "seconds": [], "memory": [], "psnr": [], "ssim": [], "bytes": 0,
                    "photos": [], "kept": [], "reference": []})
                entry["seconds"].append(min(times))
                entry["memory"].append(memory)
                entry["psnr"].append(psnr(original, reduced))
                entry["ssim"].append(ssim(original, reduced))
                entry["bytes"] += size
                entry["photos"].append(source.stem)
                entry["reference"].append(pngs[source])
                if np.array_equal(original, reduced):
                    entry["kept"].append(None)  # identical: both distances are 0
                else:
                    copy = kept / f"{source.stem}-{colors}-{tool}.png"
                    Image.fromarray(reduced.astype(np.uint8)).save(copy)
                    entry["kept"].append(copy)
        print(f"  {name}: {source.name} done", file=sys.stderr, flush=True)
    return results, floor


def butteraugli(reference, distorted):
    """Butteraugli's 3-norm (lower is closer); butteraugli_main prints the max norm, then it."""
    process = subprocess.run(["butteraugli_main", str(reference), str(distorted)],
                             capture_output=True, text=True, check=True)
    match = re.search(r"3-norm:\s*([0-9.eE+-]+)", process.stdout)
    if match is None:
        raise RuntimeError(f"butteraugli_main printed no 3-norm: {process.stdout!r}")
    return float(match.group(1))


def ssimulacra(reference, distorted):
    """SSIMULACRA (lower is closer)."""
    process = subprocess.run(["ssimulacra_main", str(reference), str(distorted)],
                             capture_output=True, text=True, check=True)
    return float(process.stdout.split()[0])


def score_perceptually(results):
    """Adds Butteraugli and SSIMULACRA to every result, on every core, after all timing."""
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for key, entry in results.items():
            for i, (reference, kept) in enumerate(zip(entry["reference"], entry["kept"])):
                if kept is not None:
                    jobs[(key, i, "butteraugli")] = pool.submit(butteraugli, reference, kept)
                    jobs[(key, i, "ssimulacra")] = pool.submit(ssimulacra, reference, kept)
        for key, entry in results.items():
            for measure in ("butteraugli", "ssimulacra"):
                entry[measure] = [
                    jobs[(key, i, measure)].result() if kept is not None else 0.0
                    for i, kept in enumerate(entry["kept"])]


# Higher is better for PSNR and SSIM, lower for the two perceptual distances.
MEASURES = [("psnr", "PSNR", 1), ("ssim", "SSIM", 1), ("butteraugli", "Butteraugli", -1),
            ("ssimulacra", "SSIMULACRA", -1)]


def losses_to(results, colors, peer):
    """Per measure, on how many photos ours scores worse than peer."""
    ours, theirs = results[(colors, "ours")], results[(colors, peer)]
    counts = {}
    for key, _, sign in MEASURES:
        counts[key] = sum(1 for a, b in zip(ours[key], theirs[key]) if sign * (a - b) < 0)
    return counts


def worst_ssim_shortfall(results, colors, peer):
    """The largest amount by which one photo's SSIM of ours falls below peer's, and the photo."""
    ours, theirs = results[(colors, "ours")], results[(colors, peer)]
    gaps = [(b - a, photo) for a, b, photo in zip(ours["ssim"], theirs["ssim"], ours["photos"])]
    return max(gaps)


def time_ratios(results, colors, peer):
    """Ours over peer: the ratio of medians, and the largest per-photo ratio with its photo."""
    ours, theirs = results[(colors, "ours")], results[(colors, peer)]
    median = statistics.median(ours["seconds"]) / statistics.median(theirs["seconds"])
    slowest = max((a / b, photo)
                  for a, b, photo in zip(ours["seconds"], theirs["seconds"], ours["photos"]))
    return median, slowest


def table(name, colors, results, floor, tools, image_count):
    ours = statistics.median(results[(colors, "ours")]["seconds"])
    lines = [f"**{name}, {colors} colours** ({image_count} images)", "",
             "| tool | median s/image | time / ours | mean PSNR dB | mean SSIM | mean Butteraugli "
             "| mean SSIMULACRA | total bytes | bytes / ours | peak MiB |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    ours_bytes = results[(colors, "ours")]["bytes"]
    for tool in tools:
        r = results[(colors, tool)]
        median = statistics.median(r["seconds"])
        lines.append(
            f"| {LABELS[tool]} | {median:.3f} | {median / ours:.2f} | "
            f"{statistics.mean(r['psnr']):.2f} | {statistics.mean(r['ssim']):.4f} | "
            f"{statistics.mean(r['butteraugli']):.3f} | {statistics.mean(r['ssimulacra']):.4f} | "
            f"{r['bytes']} | {r['bytes'] / ours_bytes:.3f} | {max(r['memory']) / 1024:.1f} |")
    median = statistics.median(floor["seconds"])
    lines.append(f"| {LABELS['floor']} | {median:.3f} | {median / ours:.2f} | | | | | | | "
                 f"{max(floor['memory']) / 1024:.1f} |")
    losses = losses_to(results, colors, "pngquant")
    lines += ["", "Photos where ours scores worse than pngquant: " + ", ".join(
        f"{label} {losses[key]}" for key, label, _ in MEASURES) + f" (of {image_count})."]
    return "\n".join(lines)


def summary_row(name, colors, results, floor, tools):
    """One line of the targets table: every number the converter's targets are stated in."""
    ours = results[(colors, "ours")]
    peer = results[(colors, "pngquant")]
    mean = statistics.mean
    below_im, _ = worst_ssim_shortfall(results, colors, "imagemagick")
    below_pq, _ = worst_ssim_shortfall(results, colors, "pngquant")
    smallest_peer = min((results[(colors, t)]["bytes"], t) for t in tools
                        if t not in ("ours", "pillow-octree"))
    median_im, (slowest_im, slowest_photo) = time_ratios(results, colors, "imagemagick")
    over_floor = statistics.median(ours["seconds"]) / statistics.median(floor["seconds"])
    return (f"| {name} | {colors} | {mean(ours['psnr']):.2f} ({mean(peer['psnr']):.2f}) | "
            f"{mean(ours['ssim']):.4f} ({mean(peer['ssim']):.4f}) | "
            f"{mean(ours['butteraugli']):.3f} ({mean(peer['butteraugli']):.3f}) | "
            f"{max(below_im, below_pq):+.4f} | "
            f"{ours['bytes'] / smallest_peer[0]:.3f} | {median_im:.2f} | "
            f"{slowest_im:.2f} ({slowest_photo}) | {over_floor:.2f} |")


SUMMARY_HEADER = [
    "**Against the targets** (ours, pngquant's in brackets; worst SSIM gap: the largest amount "
    "one photo of ours falls below ImageMagick's or pngquant's; bytes against the smallest peer "
    "but the fast octree; times against ImageMagick's as the ratio of medians and on the photo "
    "where the ratio is highest; median against our own decode + encode)", "",
    "| set | colours | mean PSNR | mean SSIM | mean Butteraugli | worst SSIM gap | bytes / smallest "
    "peer | median / IM | slowest / IM | median / decode + encode |",
    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]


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



def scores_by_photo(source, colour_counts, peers, cache_dir, scratch_prefix, run_and_score):
    """Every tool's scores on one photo at every count, ours first; a peer's from cache_dir when
    there, as its copies do not change between runs of ours. run_and_score(tool, colors,
    source_png, original, scratch) makes one copy and returns its scores."""
    scratch = Path(tempfile.mkdtemp(prefix=scratch_prefix))
    try:
        source_png = scratch / "source.png"
        with Image.open(source) as image:
            image.convert("RGB").save(source_png)
        original = load_rgb(source)
        scores = {}
        for colors in colour_counts:
            for tool in ["ours"] + peers:
                cached = cache_dir / f"{source.stem}-{colors}-{tool}.json"
                if tool != "ours" and cached.exists():
                    scores[(colors, tool)] = json.loads(cached.read_text())
                    continue
                scores[(colors, tool)] = run_and_score(tool, colors, source_png, original, scratch)
                if tool != "ours":
                    cached.parent.mkdir(parents=True, exist_ok=True)
                    cached.write_text(json.dumps(scores[(colors, tool)]))
        return scores
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

def photo_set_parser(description):
    """The options every per-photo script takes: which photos, which counts, where to cache."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    parser.add_argument("--colors", type=int, nargs="+", default=[16, 4])
    parser.add_argument("--sets", nargs="+",
                        default=["photos-pcx", "photos-pcx8", "small-rich", "dark-sky",
                                 "wallpapers"])
    parser.add_argument("--limit", type=int, default=8,
                        help="the first N photos of each set (dark-sky 24, wallpapers at most 6)")
    parser.add_argument("--held-out", action="store_true",
                        help="the photos after those --limit picks, all that qualify")
    parser.add_argument("--cache", type=Path, default=Path("/tmp/nconv-quality-cache"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--photos", action="store_true", help="print a line per photo")
    return parser


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--corpus", type=Path, required=True)
    parser.add_argument("--nconvert", type=Path, required=True)
    parser.add_argument("--roundtrip", type=Path, required=True)
    parser.add_argument("--colors", type=int, nargs="+", default=[256, 16, 4])
    parser.add_argument("--sets", nargs="+",
                        default=["photos-pcx", "photos-pcx8", "small-rich", "dark-sky",
                                 "wallpapers"],
                        help="corpus folders, or small-rich / dark-sky / wallpapers (made at "
                             "bench time)")
    parser.add_argument("--limit", type=int, default=0, help="use only the first N photos")
    parser.add_argument("--repeat", type=int, default=1, help="runs per measurement (min kept)")
    parser.add_argument("--scaling", type=int, nargs="*", default=[1, 4, 16, 50],
                        help="megapixel sizes for the scaling table (none to skip)")
    parser.add_argument("--command", default="", help="the command line to print in the report")
    args = parser.parse_args()

    for tool in ("/usr/bin/convert", "gm", "pngquant", "butteraugli_main", "ssimulacra_main"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed (tools/install-deps.sh installs it)")
    scratch = Path(tempfile.mkdtemp(prefix="nconv-bench-"))
    report = [f"Run {datetime.datetime.now().isoformat(timespec='minutes')} on "
              f"{os.cpu_count()} cores: `{args.command}`", ""]
    try:
        measured = []
        for name in args.sets:
            sources = set_sources(name, args.corpus, scratch, args.limit)
            if not sources:
                sys.exit(f"no photos for the set {name}")
            results, floor = measure_set(name, sources, args.colors, TOOLS, args.nconvert,
                                         args.roundtrip, scratch, args.repeat)
            measured.append((name, sources, results, floor))
        print("  scoring with Butteraugli and SSIMULACRA", file=sys.stderr, flush=True)
        for name, sources, results, floor in measured:
            score_perceptually(results)
            for colors in args.colors:
                report += [table(name, colors, results, floor, TOOLS, len(sources)), ""]
        report += SUMMARY_HEADER
        for name, sources, results, floor in measured:
            report += [summary_row(name, colors, results, floor, TOOLS) for colors in args.colors]
        report += [""]
        if args.scaling:
            photo = sorted((args.corpus / "photos-pcx").glob("*.pcx"))[0]
            report += [scaling(photo, args.scaling, [256, 16], args.nconvert, args.roundtrip,
                               scratch), ""]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n".join(report))


if __name__ == "__main__":
    main()
