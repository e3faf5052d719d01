// Counting colour use in one pass and sorting the palette by it.
#include "PaletteOrder.h"

#include "ByteRuns.h"
#include "RleEncoder.h"

#include <algorithm>
#include <numeric>

namespace nconv::detail {
namespace {

std::uint32_t packRgb(Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

template <typename Less>
IndexMap permutationBy(std::size_t count, Less less) {
    std::array<std::uint8_t, 256> order{};
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(count);
    // Stable keeps ties in first-use order, so the output is deterministic.
    std::stable_sort(order.begin(), end, less);
    IndexMap permutation{};
    for (std::size_t rank = 0; rank < count; ++rank) {
        permutation[order[rank]] = static_cast<std::uint8_t>(rank);
    }
    return permutation;
}

} // namespace

CompactPalette compactPalette(const IndexedImage& image) {
    std::array<std::uint64_t, 256> pixels{};
    for (const std::uint8_t index : image.indices) {
        ++pixels[index];
    }
    return compactPalette(image.palette, pixels);
}

CompactPalette compactPalette(const std::vector<Rgb>& palette,
                              const std::array<std::uint64_t, 256>& pixels) {
    // Entries are assigned in palette order; a colour seen before reuses its compact index.
    CompactPalette result;
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 256); ++i) {
        if (pixels[i] == 0) {
            continue;
        }
        const std::uint32_t key = packRgb(palette[i]);
        const auto found = std::find(seen.begin(), seen.end(), key);
        if (found != seen.end()) {
            result.remap[i] = static_cast<std::uint8_t>(found - seen.begin());
            result.merged = true;
        } else {
            result.remap[i] = static_cast<std::uint8_t>(seen.size());
            seen.push_back(key);
            result.palette.push_back(palette[i]);
        }
    }
    return result;
}

ColourUse renumberUse(const ColourUse& use, const IndexMap& remap) {
    ColourUse result;
    for (std::size_t i = 0; i < use.pixels.size(); ++i) {
        if (use.pixels[i] == 0) {
            continue;
        }
        const std::uint8_t to = remap[i];
        result.pixels[to] += use.pixels[i];
        result.isolated[to] += use.isolated[i];
        result.isolatedPadded[to] += use.isolatedPadded[i];
    }
    result.longRuns = use.longRuns;
    result.longRunsPadded = use.longRunsPadded;
    return result;
}

ColourUse countUse(const IndexedImage& image, const IndexMap& remap) {
    ColourUse use;
    const std::size_t width = image.width;
    // A remap that leaves every index as it is, as for a palette without unused or repeated
    // entries, needs no translated copy of the rows.
    bool identity = true;
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        identity = identity && remap[i] == static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> mapped(identity ? 0 : width);
    // One update per run: pixels in the low half, single-pixel runs in the high half, moved
    // into the wide counts before the low half could overflow.
    constexpr unsigned kIsolatedShift = 32;
    constexpr std::uint64_t kPixelMask = (std::uint64_t{1} << kIsolatedShift) - 1;
    std::array<std::uint64_t, 256> packed{};
    const std::size_t rowsPerFlush = std::max<std::size_t>(1, (std::size_t{1} << 31) / width);
    const auto flush = [&] {
        for (std::size_t i = 0; i < packed.size(); ++i) {
            use.pixels[i] += packed[i] & kPixelMask;
            use.isolated[i] += packed[i] >> kIsolatedShift;
            packed[i] = 0;
        }
    };
    // Only the last run of a row differs between padded and unpadded rows: the padded counts
    // are the unpadded ones with that run's share replaced.
    std::array<std::int64_t, 256> paddedChange{};
    std::int64_t longRunsChange = 0;
    std::uint64_t longRuns = 0;
    const auto isIsolated = [](std::size_t run) { return run % kMaxRun == 1 ? 1 : 0; };
    const auto longRunsIn = [](std::size_t run) {
        return run / kMaxRun + (run % kMaxRun >= 2 ? 1 : 0);
    };
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.indices.data() + y * width;
        if (!identity) {
            for (std::size_t x = 0; x < width; ++x) {
                mapped[x] = remap[row[x]];
            }
            row = mapped.data();
        }
        std::uint8_t lastValue = 0;
        std::size_t lastRun = 0;
        forEachRun(row, width, [&](std::uint8_t value, std::size_t run) {
            // Runs shorter than a full count are nearly all of them: no division for those.
            const std::size_t rest = run < kMaxRun ? run : run % kMaxRun;
            packed[value] += run + (std::uint64_t{rest == 1} << kIsolatedShift);
            longRuns += (run < kMaxRun ? 0 : run / kMaxRun) + (rest >= 2 ? 1 : 0);
            lastValue = value;
            lastRun = run;
        });
        paddedChange[lastValue] += isIsolated(lastRun + 1) - isIsolated(lastRun);
        longRunsChange += static_cast<std::int64_t>(longRunsIn(lastRun + 1)) -
                          static_cast<std::int64_t>(longRunsIn(lastRun));
        if ((y + 1) % rowsPerFlush == 0) {
            flush();
        }
    }
    flush();
    use.longRuns = longRuns;
    for (std::size_t i = 0; i < use.isolated.size(); ++i) {
        use.isolatedPadded[i] = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(use.isolated[i]) + paddedChange[i]);
    }
    use.longRunsPadded =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(use.longRuns) + longRunsChange);
    return use;
}

std::uint64_t bytePerPixelDataSize(const ColourUse& use, const IndexMap& order, bool padded) {
    const auto& isolated = padded ? use.isolatedPadded : use.isolated;
    std::uint64_t total = 2 * (padded ? use.longRunsPadded : use.longRuns);
    for (std::size_t i = 0; i < isolated.size(); ++i) {
        total += isolated[i] * (order[i] >= 0xC0 ? 2 : 1);
    }
    return total;
}

IndexMap orderByIsolated(const ColourUse& use, std::size_t count) {
    return permutationBy(count, [&use](std::uint8_t a, std::uint8_t b) {
        if (use.isolated[a] != use.isolated[b]) {
            return use.isolated[a] > use.isolated[b];
        }
        return use.pixels[a] > use.pixels[b];
    });
}

IndexMap orderByFrequency(const ColourUse& use, std::size_t count) {
    return permutationBy(
        count, [&use](std::uint8_t a, std::uint8_t b) { return use.pixels[a] > use.pixels[b]; });
}

} // namespace nconv::detail
