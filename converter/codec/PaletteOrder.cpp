// Counting colour use in one pass and sorting the palette by it.
#include "PaletteOrder.h"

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
    std::array<bool, 256> used{};
    for (const std::uint8_t index : image.indices) {
        used[index] = true;
    }
    // Entries are assigned in palette order; a colour seen before reuses its compact index.
    CompactPalette result;
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        if (!used[i]) {
            continue;
        }
        const std::uint32_t key = packRgb(image.palette[i]);
        const auto found = std::find(seen.begin(), seen.end(), key);
        if (found != seen.end()) {
            result.remap[i] = static_cast<std::uint8_t>(found - seen.begin());
        } else {
            result.remap[i] = static_cast<std::uint8_t>(seen.size());
            seen.push_back(key);
            result.palette.push_back(image.palette[i]);
        }
    }
    return result;
}

ColourUse countUse(const IndexedImage& image, const IndexMap& remap) {
    ColourUse use;
    const std::size_t width = image.width;
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.indices.data() + y * width;
        std::size_t x = 0;
        while (x < width) {
            const std::uint8_t value = remap[row[x]];
            std::size_t run = 1;
            while (x + run < width && remap[row[x + run]] == value) {
                ++run;
            }
            use.pixels[value] += run;
            if (run % kMaxRun == 1) {
                ++use.isolated[value];
            }
            x += run;
        }
    }
    return use;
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
