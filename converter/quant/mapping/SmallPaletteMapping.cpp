// The distances to every entry are taken four at a time in vector lanes, in exact integers, so
// every target maps alike.
#include "mapping/SmallPaletteMapping.h"

#include "nearest/EntryErrorLanes.h"
#include "workers/PixelJobs.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace nconv::quant {

namespace {

// A few entries are quicker to compare all at once than to search or cache. The key holds the
// distance above the index, so the smallest key is the nearest entry, ties to the lower index.
template <std::size_t size>
std::uint64_t remapSmallPaletteJob(const PaddedPalette& palette, const std::uint8_t* pixels,
                                   std::uint8_t* indices, std::size_t count) {
    // Five bits of index allow at most 32 entries, and size must be a whole number of lane vectors
    // so that tags covers every padded entry.
    constexpr int kIndexBits = 5;
    static_assert(size <= (std::size_t{1} << kIndexBits) && size % kLanes == 0);
    using Errors = EntryErrorLanes<kIndexBits>;
    const Errors errors(palette);
    // Each lane's tag is its entry index plus kFloorKey, so adding it to that lane's key puts the
    // index in the key's low bits.
    std::array<KeyLanes, size / kLanes> tags{};
    for (std::size_t v = 0; v < tags.size(); ++v) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            tags[v][lane] = static_cast<std::int32_t>(v * kLanes + lane) + kFloorKey;
        }
    }
    std::uint64_t error = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* const pixel = pixels + i * 3;
        const typename Errors::Pixel lanes = errors.pixelOf(pixel);
        // This takes the minimum lane by lane over the vectors, then across lanes. Because the
        // index sits below the distance, entries 3 and 9 at the same distance d give keys d*32+3
        // and d*32+9, so entry 3 wins.
        KeyLanes nearest = errors.keys(0, lanes) + tags[0];
        for (std::size_t v = 1; v < tags.size(); ++v) {
            nearest = lanesMin(nearest, errors.keys(v, lanes) + tags[v]);
        }
        // Once kFloorKey is taken off, the low five bits hold the entry index and the bits above
        // hold the key's distance part.
        const std::int32_t key = lanesMinAcross(nearest)[0] - kFloorKey;
        indices[i] = static_cast<std::uint8_t>(key & ((1 << kIndexBits) - 1));
        // The pixel's own squared length, left out of the keys, is added back.
        error += static_cast<std::uint64_t>((key >> kIndexBits) - errors.lift() +
                                            errors.ownLength(pixel));
    }
    return error;
}

} // namespace

std::uint64_t remapSmallPalette(const RgbImage& image, const PaddedPalette& palette,
                                std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    // indices must already hold one slot per pixel, because its size sets how many pixels are
    // mapped. The last job takes whatever pixels remain.
    const std::size_t pixelCount = indices.size();
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::uint64_t> jobErrors(jobs, 0);
    // Jobs write disjoint ranges of indices and their own slot of jobErrors, so they share
    // nothing, and the integer sums are added afterwards.
    team.run(jobs, [&](std::size_t job, unsigned) {
        const std::size_t begin = job * kPixelsPerJob;
        const std::size_t count = std::min(pixelCount, begin + kPixelsPerJob) - begin;
        // withPaddedSize passes the padded entry count as a compile-time value, which selects the
        // job instantiated for that size.
        jobErrors[job] = palette.withPaddedSize([&](auto size) {
            return remapSmallPaletteJob<decltype(size)::value>(palette, &image.pixels[begin * 3],
                                                               &indices[begin], count);
        });
    });
    std::uint64_t total = 0;
    for (const std::uint64_t error : jobErrors) {
        total += error;
    }
    return total;
}

double meanErrorOfSampledRows(const RgbImage& image, const PaddedPalette& palette,
                              WorkerTeam& team) {
    constexpr std::size_t kSampledRowStep = 4;
    const std::size_t width = image.width;
    // The sampled rows are 0, 4, 8 and so on, so a height of 10 gives rows 0, 4 and 8.
    const std::size_t sampledRows = (image.height + kSampledRowStep - 1) / kSampledRowStep;
    // Each job gets at least one row, even when one row is longer than kPixelsPerJob.
    const std::size_t rowsPerJob = std::max<std::size_t>(1, kPixelsPerJob / width);
    const std::size_t jobs = (sampledRows + rowsPerJob - 1) / rowsPerJob;
    std::vector<std::uint64_t> jobErrors(jobs, 0);
    // Only the error is wanted and the indices are thrown away, so each worker writes into its own
    // row-wide buffer.
    std::vector<std::vector<std::uint8_t>> scratch(team.size(), std::vector<std::uint8_t>(width));
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        const std::size_t end = std::min(sampledRows, (job + 1) * rowsPerJob);
        for (std::size_t row = job * rowsPerJob; row < end; ++row) {
            const std::uint8_t* pixels = &image.pixels[row * kSampledRowStep * width * 3];
            jobErrors[job] += palette.withPaddedSize([&](auto size) {
                return remapSmallPaletteJob<decltype(size)::value>(palette, pixels,
                                                                   scratch[worker].data(), width);
            });
        }
    });
    std::uint64_t total = 0;
    for (const std::uint64_t error : jobErrors) {
        total += error;
    }
    // The mean is taken over the sampled pixels only.
    return static_cast<double>(total) / static_cast<double>(sampledRows * width);
}

} // namespace nconv::quant
