// Nearest palette entries found once per distinct colour instead of once per pixel, using what
// the palette search already knows about every colour.
#pragma once

#include "histogram/WeightedPoint.h"
#include "nconv/ColorHistogram.h"
#include "nconv/Image.h"
#include "palette/LloydRefiner.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

struct NearestMapping {
    std::vector<std::uint8_t> indices;
    /// Summed squared error of the mapping over all pixels.
    std::uint64_t error = 0;
};

/// Every pixel of image mapped to its nearest entry of palette (ties to the lower index).
/// histogram must be image's exact histogram, fit the search that choosePalette ran on it, and
/// palette that search's centres rounded to bytes, in the same order. Colours whose bounds leave no
/// doubt keep their assigned entry; the others are searched. colourOfPixel is empty or holds per
/// pixel the index of its colour in histogram.
[[nodiscard]] NearestMapping
remapThroughHistogram(const RgbImage& image, const ColorHistogram& histogram,
                      const LloydResult& fit, const std::vector<Rgb>& palette, WorkerTeam& team,
                      const std::vector<std::uint32_t>& colourOfPixel = {});

} // namespace nconv::quant
