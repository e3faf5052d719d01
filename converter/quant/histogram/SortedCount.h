// The colour count of a small or mid-sized picture made by sorting its pixels into tone cells
// instead of hashing them: the tables of a hash count outgrow the caches long before the pixels
// do, while a sort reads and writes the pixels in order and counts each cell in a table the
// size of the cell. It also tells which colour every pixel has, so the mapping needs no lookup.
#pragma once

#include "importance/PixelImportance.h"
#include "nconv/ColorHistogram.h"
#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nconv::quant {

struct CountedPixels {
    /// Exact, its entries ordered by tone cell and within a cell by where the colour first
    /// comes in the picture: the same for any thread count.
    ColorHistogram histogram;
    /// Per pixel, the index of its colour among histogram.entries.
    std::vector<std::uint32_t> colourOfPixel;
};

/// The exact histogram of a consistent image with its colours' summed importance (their counts
/// when importance is empty), or nothing when the image is too large for the sort or has more
/// colours than an exact histogram may hold.
[[nodiscard]] std::optional<CountedPixels>
countBySorting(const RgbImage& image, const ImportanceMap& importance, WorkerTeam& team);

} // namespace nconv::quant
