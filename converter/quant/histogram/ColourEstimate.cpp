// Linear counting: every colour sets one bit of a bitmap picked by a hash of it, and the share of
// bits left clear gives the count, -m ln(clear / m) for m bits. With a million bits the estimate
// of a few hundred thousand colours is off by well under one percent. Every worker sets bits in
// its own bitmap and the bitmaps are or-ed, so the estimate does not depend on the thread count.
#include "histogram/ColourEstimate.h"

#include "workers/PixelJobs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nconv::quant {

namespace {

constexpr unsigned kBitmapBits = 20;
constexpr std::size_t kWords = (std::size_t{1} << kBitmapBits) / 64;
// The estimate must exceed the count by this factor: many times its error.
constexpr double kMargin = 1.25;

// A full avalanche, so colours that differ in a few low bits land far apart.
std::uint32_t mix(std::uint32_t key) {
    key ^= key >> 16;
    key *= 0x85EBCA6Bu;
    key ^= key >> 13;
    key *= 0xC2B2AE35u;
    key ^= key >> 16;
    return key;
}

} // namespace

bool surelyMoreColoursThan(const RgbImage& image, std::size_t count, WorkerTeam& team) {
    const std::size_t pixelCount = image.pixels.size() / 3;
    if (pixelCount <= count) {
        return false;
    }
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::vector<std::uint64_t>> bitmaps(team.size());
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        std::vector<std::uint64_t>& bits = bitmaps[worker];
        if (bits.empty()) {
            bits.assign(kWords, 0);
        }
        const std::uint8_t* pixel = image.pixels.data() + job * kPixelsPerJob * 3;
        const std::uint8_t* const end =
            image.pixels.data() + std::min(pixelCount, (job + 1) * kPixelsPerJob) * 3;
        std::uint32_t previous = ~std::uint32_t{0};
        for (; pixel != end; pixel += 3) {
            const std::uint32_t key =
                (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
            if (key != previous) {
                previous = key;
                const std::uint32_t bit = mix(key) >> (32 - kBitmapBits);
                bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
            }
        }
    });
    std::size_t set = 0;
    for (std::size_t word = 0; word < kWords; ++word) {
        std::uint64_t all = 0;
        for (const std::vector<std::uint64_t>& bits : bitmaps) {
            all |= bits.empty() ? 0 : bits[word];
        }
        set += static_cast<std::size_t>(std::popcount(all));
    }
    const auto m = static_cast<double>(kWords * 64);
    const double clear = m - static_cast<double>(set);
    if (clear <= 0.0) {
        return static_cast<double>(count) * kMargin < m;
    }
    return -m * std::log(clear / m) > static_cast<double>(count) * kMargin;
}

} // namespace nconv::quant
