// Small palettes are compared whole; larger ones go through a per-thread cache of recent colours
// in front of the exact nearest-entry finder, or the weighted search when channels weigh
// differently.
#include "mapping/NearestMapping.h"

#include "mapping/SmallPaletteMapping.h"
#include "nearest/NearestColorCache.h"
#include "nearest/WeightedEntryFinder.h"
#include "workers/PixelJobs.h"

#include <algorithm>
#include <cstddef>

namespace nconv::quant {

namespace {

std::int64_t squaredDistance(const Rgb& entry, const std::uint8_t* pixel, ChannelWeights weights) {
    const std::int64_t dr = std::int64_t{entry.r} - pixel[0];
    const std::int64_t dg = std::int64_t{entry.g} - pixel[1];
    const std::int64_t db = std::int64_t{entry.b} - pixel[2];
    return weights.r * dr * dr + weights.g * dg * dg + weights.b * db * db;
}

template <typename Finder>
std::uint64_t remapThroughCaches(const RgbImage& image, const std::vector<Rgb>& palette,
                                 const Finder& finder, std::vector<std::uint8_t>& indices,
                                 WorkerTeam& team, ChannelWeights weights) {
    // The pixel count comes from indices, so the caller must size indices to the image's pixel
    // count before calling.
    const std::size_t pixelCount = indices.size();
    // Rounds up so a final partial job covers the leftover pixels; an empty image gives zero jobs
    // and a total of 0.
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    // One cache per worker, picked by worker id inside the job, so no cache is touched by two
    // threads at once and each keeps the recent colours of the jobs its worker ran.
    std::vector<NearestColorCacheOf<Finder>> caches(team.size(),
                                                    NearestColorCacheOf<Finder>(finder));
    // Each job writes only its own slot, and the slots are summed in order afterwards, so no
    // shared counter is needed.
    std::vector<std::uint64_t> jobErrors(jobs, 0);
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        NearestColorCacheOf<Finder>& cache = caches[worker];
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        std::uint64_t error = 0;
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            const std::uint8_t* pixel = &image.pixels[i * 3];
            indices[i] = cache.lookup(pixel[0], pixel[1], pixel[2]);
            // The error is measured with the same weights as the search, so the total matches the
            // distance the finder minimised.
            error +=
                static_cast<std::uint64_t>(squaredDistance(palette[indices[i]], pixel, weights));
        }
        jobErrors[job] = error;
    });
    std::uint64_t total = 0;
    for (const std::uint64_t error : jobErrors) {
        total += error;
    }
    return total;
}

} // namespace

std::uint64_t remapToNearest(const RgbImage& image, const std::vector<Rgb>& palette,
                             std::vector<std::uint8_t>& indices, WorkerTeam& team,
                             ChannelWeights weights) {
    // Palettes up to PaddedPalette::kMaxSize skip the finders and caches entirely; the weights
    // travel inside the padded palette.
    if (palette.size() <= PaddedPalette::kMaxSize) {
        return remapSmallPalette(image, PaddedPalette(palette, weights), indices, team);
    }
    // Plain weights use the exact finder, which is built with the team's help.
    if (isPlain(weights)) {
        const NearestEntryFinder finder(palette, team);
        return remapThroughCaches(image, palette, finder, indices, team, weights);
    }
    const WeightedEntryFinder finder(palette, weights);
    return remapThroughCaches(image, palette, finder, indices, team, weights);
}

} // namespace nconv::quant
