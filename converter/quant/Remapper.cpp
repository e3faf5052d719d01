// Stage 3: every pixel to its nearest palette entry, through a small per-thread cache of recent
// colours in front of the exact search, then each row re-planned for cheaper runs; or, when
// dithering, Floyd-Steinberg error diffusion instead.
#include "DenseRunPlanner.h"
#include "EntryErrorLanes.h"
#include "PaddedPalette.h"
#include "PaletteSearch.h"
#include "QuantStages.h"
#include "RunPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

namespace nconv::quant {

namespace {

constexpr std::size_t kPixelsPerJob = std::size_t{1} << 15;
constexpr std::size_t kLargestPlannedPalette = 128;
// 256 KiB per thread: sits in the L2 cache and holds most of a photo's distinct colours.
constexpr unsigned kCacheBits = 16;

// Direct-mapped: one 32-bit slot holds a colour (high 24 bits) and its palette index (low 8).
// A slot only ever holds colours that hash to it, so a zero slot (black, index 0) can only be
// mistaken for a hit in the one slot black hashes to, which starts out holding another colour.
class NearestColorCache {
public:
    explicit NearestColorCache(const PaletteSearch<std::int64_t>& search)
        : m_search(search), m_slots(std::size_t{1} << kCacheBits, 0) {
        m_slots[slotOf(0)] = 1u << 8;
    }

    std::uint8_t lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint32_t key = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        std::uint32_t& slot = m_slots[slotOf(key)];
        if ((slot >> 8) != key) {
            // Neighbouring pixels are alike, so the last answer bounds the search tightly.
            const auto match = m_search.nearest(r, g, b, m_last);
            slot = (key << 8) | match.index;
        }
        m_last = slot & 0xFFu;
        return static_cast<std::uint8_t>(m_last);
    }

private:
    static std::size_t slotOf(std::uint32_t key) {
        return (key * 0x9E3779B1u) >> (32 - kCacheBits);
    }

    const PaletteSearch<std::int64_t>& m_search;
    std::vector<std::uint32_t> m_slots;
    unsigned m_last = 0;
};

std::int64_t squaredDistance(const Rgb& entry, const std::uint8_t* pixel) {
    const std::int64_t dr = std::int64_t{entry.r} - pixel[0];
    const std::int64_t dg = std::int64_t{entry.g} - pixel[1];
    const std::int64_t db = std::int64_t{entry.b} - pixel[2];
    return dr * dr + dg * dg + db * db;
}

// A few entries are quicker to compare all at once than to search or cache. The key holds the
// distance above the index, so the smallest key is the nearest entry, ties to the lower index.
template <std::size_t size>
std::uint64_t remapSmallPaletteJob(const PaddedPalette& palette, const std::uint8_t* pixels,
                                   std::uint8_t* indices, std::size_t count) {
    constexpr int kIndexBits = 5;
    static_assert(size <= (std::size_t{1} << kIndexBits) && size % kLanes == 0);
    using Errors = EntryErrorLanes<kIndexBits>;
    const Errors errors(palette);
    std::array<KeyLanes, size / kLanes> tags{};
    for (std::size_t v = 0; v < tags.size(); ++v) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            tags[v][lane] = static_cast<std::int32_t>(v * kLanes + lane) + kFloorKey;
        }
    }
    std::uint64_t error = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* const pixel = pixels + i * 3;
        const typename Errors::Pixel lanes = Errors::pixelOf(pixel);
        KeyLanes nearest = errors.keys(0, lanes) + tags[0];
        for (std::size_t v = 1; v < tags.size(); ++v) {
            nearest = lanesMin(nearest, errors.keys(v, lanes) + tags[v]);
        }
        const std::int32_t key = lanesMinAcross(nearest)[0] - kFloorKey;
        indices[i] = static_cast<std::uint8_t>(key & ((1 << kIndexBits) - 1));
        // The pixel's own squared length, left out of the keys, is added back.
        const std::int32_t ownLength = std::int32_t{pixel[0]} * pixel[0] +
                                       std::int32_t{pixel[1]} * pixel[1] +
                                       std::int32_t{pixel[2]} * pixel[2];
        error += static_cast<std::uint64_t>((key >> kIndexBits) - Errors::kLift + ownLength);
    }
    return error;
}

std::uint64_t remapSmallPalette(const RgbImage& image, const PaddedPalette& palette,
                                std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    const std::size_t pixelCount = indices.size();
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::uint64_t> jobErrors(jobs, 0);
    team.run(jobs, [&](std::size_t job, unsigned) {
        const std::size_t begin = job * kPixelsPerJob;
        const std::size_t count = std::min(pixelCount, begin + kPixelsPerJob) - begin;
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

// Also returns the summed squared error of the nearest mapping, added up in job order so the
// sum is the same for every thread count.
std::uint64_t remapPlain(const RgbImage& image, const std::vector<Rgb>& palette,
                         const PaletteSearch<std::int64_t>& search,
                         std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    const std::size_t pixelCount = indices.size();
    if (palette.size() <= PaddedPalette::kMaxSize) {
        return remapSmallPalette(image, PaddedPalette(palette), indices, team);
    }
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<NearestColorCache> caches(team.size(), NearestColorCache(search));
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

// The nearest mapping's mean error over every kSampledRowStep-th row.
double meanErrorOfSampledRows(const RgbImage& image, const PaddedPalette& palette,
                              WorkerTeam& team) {
    constexpr std::size_t kSampledRowStep = 4;
    const std::size_t width = image.width;
    const std::size_t sampledRows = (image.height + kSampledRowStep - 1) / kSampledRowStep;
    const std::size_t rowsPerJob = std::max<std::size_t>(1, kPixelsPerJob / width);
    const std::size_t jobs = (sampledRows + rowsPerJob - 1) / rowsPerJob;
    std::vector<std::uint64_t> jobErrors(jobs, 0);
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
    return static_cast<double>(total) / static_cast<double>(sampledRows * width);
}

// Rows are planned independently, so any split of the rows among threads gives the same
// indices.
template <typename Planner>
void planRunsWith(const RgbImage& image, const std::vector<Rgb>& palette, RunPrice price,
                  std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    if (width < 2) {
        return;
    }
    const std::size_t rowsPerJob = std::max<std::size_t>(1, kPixelsPerJob / width);
    const std::size_t jobs = (height + rowsPerJob - 1) / rowsPerJob;
    std::vector<Planner> planners(team.size(), Planner(palette, price));
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        const std::size_t firstRow = job * rowsPerJob;
        const std::size_t endRow = std::min(height, firstRow + rowsPerJob);
        if constexpr (std::is_same_v<Planner, DenseRunPlanner>) {
            planners[worker].planRows(&image.pixels[firstRow * width * 3],
                                      &indices[firstRow * width], width, endRow - firstRow);
        } else {
            for (std::size_t y = firstRow; y < endRow; ++y) {
                planners[worker].planRow(&image.pixels[y * width * 3], &indices[y * width], width);
            }
        }
    });
}

void planRuns(const RgbImage& image, const std::vector<Rgb>& palette, RunPrice price,
              std::vector<std::uint8_t>& indices, WorkerTeam& team) {
    if (palette.size() <= DenseRunPlanner::kMaxPaletteSize) {
        planRunsWith<DenseRunPlanner>(image, palette, price, indices, team);
    } else {
        planRunsWith<RunPlanner>(image, palette, price, indices, team);
    }
}

// Planning moved pixels away from their nearest entries, so each entry is no longer the mean of
// its pixels; moving it there takes back part of the error the longer runs cost. Integer sums
// come out the same whatever thread adds which pixel.
void refitPalette(const RgbImage& image, IndexedImage& out, WorkerTeam& team) {
    const std::size_t pixelCount = out.indices.size();
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    using Sums = std::array<std::array<std::uint64_t, 4>, 256>;
    std::vector<Sums> sums(team.size(), Sums{});
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        Sums& own = sums[worker];
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            auto& sum = own[out.indices[i]];
            sum[0] += image.pixels[i * 3];
            sum[1] += image.pixels[i * 3 + 1];
            sum[2] += image.pixels[i * 3 + 2];
            sum[3] += 1;
        }
    });
    for (std::size_t k = 0; k < out.palette.size(); ++k) {
        std::array<std::uint64_t, 4> total{};
        for (const Sums& own : sums) {
            for (std::size_t c = 0; c < 4; ++c) {
                total[c] += own[k][c];
            }
        }
        if (total[3] == 0) {
            continue;
        }
        // The integer nearest the mean is the best integer for a sum of squares.
        const auto meanOf = [&](std::size_t c) {
            return static_cast<std::uint8_t>((total[c] * 2 + total[3]) / (total[3] * 2));
        };
        out.palette[k] = Rgb{meanOf(0), meanOf(1), meanOf(2)};
    }
}

std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Error diffusion is sequential by nature; it runs on one thread, in serpentine order so the
// error does not drift to one side.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const PaletteSearch<std::int64_t>& search, std::vector<std::uint8_t>& indices) {
    const std::size_t width = image.width;
    // Errors in sixteenths, with one spare column on each side so no edge needs a branch.
    std::vector<int> current((width + 2) * 3, 0);
    std::vector<int> next((width + 2) * 3, 0);
    NearestColorCache cache(search);
    for (std::size_t y = 0; y < image.height; ++y) {
        const bool leftToRight = y % 2 == 0;
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t step = 0; step < width; ++step) {
            const std::size_t x = leftToRight ? step : width - 1 - step;
            const std::size_t pixel = y * width + x;
            const std::size_t slot = (x + 1) * 3;
            std::array<std::uint8_t, 3> wanted{};
            for (std::size_t c = 0; c < 3; ++c) {
                const int carried = current[slot + c];
                const int value =
                    image.pixels[pixel * 3 + c] + (carried >= 0 ? carried + 8 : carried - 8) / 16;
                wanted[c] = clampToByte(value);
            }
            const std::uint8_t index = cache.lookup(wanted[0], wanted[1], wanted[2]);
            indices[pixel] = index;
            const Rgb& chosen = palette[index];
            const std::array<int, 3> error{wanted[0] - chosen.r, wanted[1] - chosen.g,
                                           wanted[2] - chosen.b};
            const std::size_t ahead = leftToRight ? slot + 3 : slot - 3;
            const std::size_t behind = leftToRight ? slot - 3 : slot + 3;
            for (std::size_t c = 0; c < 3; ++c) {
                current[ahead + c] += error[c] * 7;
                next[behind + c] += error[c] * 3;
                next[slot + c] += error[c] * 5;
                next[ahead + c] += error[c];
            }
        }
        current.swap(next);
    }
}

// Drops entries no pixel uses (duplicates after rounding, or colours the image lost) and
// renumbers the indices, keeping the entries' order.
void dropUnusedEntries(IndexedImage& image, WorkerTeam& team) {
    const std::size_t pixelCount = image.indices.size();
    if (pixelCount == 0) {
        return; // an image without pixels still gets a palette of one colour
    }
    std::array<bool, 256> used{};
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::array<bool, 256>> seen(team.size(), std::array<bool, 256>{});
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            seen[worker][image.indices[i]] = true;
        }
    });
    for (const auto& workerSeen : seen) {
        for (std::size_t k = 0; k < used.size(); ++k) {
            used[k] = used[k] || workerSeen[k];
        }
    }
    std::array<std::uint8_t, 256> renumber{};
    std::vector<Rgb> kept;
    for (std::size_t k = 0; k < image.palette.size(); ++k) {
        if (used[k]) {
            renumber[k] = static_cast<std::uint8_t>(kept.size());
            kept.push_back(image.palette[k]);
        }
    }
    if (kept.size() == image.palette.size()) {
        return;
    }
    image.palette = std::move(kept);
    team.run(jobs, [&](std::size_t job, unsigned) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            image.indices[i] = renumber[image.indices[i]];
        }
    });
}

} // namespace

double bytePriceShareFor(std::size_t paletteSize) {
    // Past 128 entries the palette sits so close to the best a quantiser reaches on some photos
    // that only what the palette refit wins back could be spent: that saved under 2% of the
    // bytes on the corpus photos and took a quarter of the converter's time.
    if (paletteSize > kLargestPlannedPalette) {
        return 0.0;
    }
    // Measured on the corpus photos, on a log scale of palette size in between; fewer colours
    // leave more room. Below 16 colours a higher price saved bytes where there were plenty to
    // spare and cost SSIM that the eye notices: 0.45 at 4 colours cost 0.002 to 0.004 of the
    // mean on photographs, and at 16 it flattened the faint texture of dark skies (0.016 on one).
    struct Point {
        double log2Size;
        double share;
    };
    constexpr Point kPoints[] = {{2.0, 0.25}, {4.0, 0.18}, {8.0, 0.10}};
    const double x = std::log2(static_cast<double>(std::max<std::size_t>(paletteSize, 4)));
    for (std::size_t i = 1; i < std::size(kPoints); ++i) {
        if (x <= kPoints[i].log2Size) {
            const Point& low = kPoints[i - 1];
            const Point& high = kPoints[i];
            return low.share +
                   (high.share - low.share) * (x - low.log2Size) / (high.log2Size - low.log2Size);
        }
    }
    return kPoints[std::size(kPoints) - 1].share;
}

IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette, bool dither,
                        double bytePriceShare, WorkerTeam& team) {
    std::vector<Rgb> entries = palette;
    if (entries.empty()) {
        entries.push_back(Rgb{});
    }
    if (entries.size() > 256) {
        entries.resize(256);
    }
    const PaletteSearch<std::int64_t> search = searchOverPalette(entries);
    std::vector<std::uint8_t> indices(image.pixels.size() / 3);
    if (dither) {
        remapDithered(image, entries, search, indices);
        return finishRemap(image, std::move(entries), std::move(indices), 0.0, 0.0, team);
    }
    // A small palette's rows are planned over all its entries, which needs no nearest mapping
    // first, only its error to set the price against; every fourth row measures that well.
    if (bytePriceShare > 0.0 && entries.size() <= DenseRunPlanner::kMaxPaletteSize &&
        image.width >= 2) {
        const double sampledError = meanErrorOfSampledRows(image, PaddedPalette(entries), team);
        // Without a price the rows are not planned, and the nearest mapping is the answer.
        if (std::llround(bytePriceShare * sampledError) > 0) {
            return finishRemap(image, std::move(entries), std::move(indices), sampledError,
                               bytePriceShare, team);
        }
    }
    const std::uint64_t error = remapPlain(image, entries, search, indices, team);
    const double meanError =
        indices.empty() ? 0.0 : static_cast<double>(error) / static_cast<double>(indices.size());
    return finishRemap(image, std::move(entries), std::move(indices), meanError, bytePriceShare,
                       team);
}

IndexedImage finishRemap(const RgbImage& image, std::vector<Rgb> palette,
                         std::vector<std::uint8_t> nearest, double meanNearestError,
                         double bytePriceShare, WorkerTeam& team) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette = std::move(palette);
    out.indices = std::move(nearest);
    // An image that keeps its exact colours has no error to trade, so it stays exact.
    if (bytePriceShare > 0.0 && meanNearestError > 0.0) {
        // Priced against the image's own error, so a fine palette is not spoiled for a few
        // bytes and a coarse one is not spared them.
        const std::int64_t bytePrice = std::llround(bytePriceShare * meanNearestError);
        planRuns(image, out.palette, RunPrice{bytePrice, bytePrice}, out.indices, team);
        refitPalette(image, out, team);
    }
    dropUnusedEntries(out, team);
    return out;
}

} // namespace nconv::quant

namespace nconv {

IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette, bool dither,
                        unsigned threads) {
    if (!quant::isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(threads);
    return quant::remapImage(image, palette, dither, 0.0, team);
}

} // namespace nconv
