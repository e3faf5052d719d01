// Small palettes are compared whole; larger ones go through a per-thread cache of recent colours
// in front of the exact nearest-entry finder.
#include "mapping/NearestMapping.h"

#include "mapping/SmallPaletteMapping.h"
#include "nearest/NearestColorCache.h"
#include "nearest/PaddedPalette.h"
#include "workers/PixelJobs.h"

#include <algorithm>
#include <cstddef>

namespace nconv::quant {

namespace {

std::int64_t squaredDistance(const Rgb& entry, const std::uint8_t* pixel) {
    const std::int64_t dr = std::int64_t{entry.r} - pixel[0];
    const std::int64_t dg = std::int64_t{entry.g} - pixel[1];
    const std::int64_t db = std::int64_t{entry.b} - pixel[2];
    return dr * dr + dg * dg + db * db;
}

} // namespace

std::uint64_t remapToNearest(const RgbImage& image, const std::vector<Rgb>& palette,
                             std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    const std::size_t pixelCount = indices.size();
    if (palette.size() <= PaddedPalette::kMaxSize) {
        return remapSmallPalette(image, PaddedPalette(palette), indices, team);
    }
    const NearestEntryFinder finder(palette, team);
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<NearestColorCache> caches(team.size(), NearestColorCache(finder));
    std::vector<std::uint64_t> jobErrors(jobs, 0);
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        NearestColorCache& cache = caches[worker];
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        std::uint64_t error = 0;
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            const std::uint8_t* pixel = &image.pixels[i * 3];
            indices[i] = cache.lookup(pixel[0], pixel[1], pixel[2]);
            error += static_cast<std::uint64_t>(squaredDistance(palette[indices[i]], pixel));
        }
        jobErrors[job] = error;
    });
    std::uint64_t total = 0;
    for (const std::uint64_t error : jobErrors) {
        total += error;
    }
    return total;
}

} // namespace nconv::quant
