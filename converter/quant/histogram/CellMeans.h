// The image's colours gathered straight from the pixels into a 32^3 grid of cell means: enough
// for small palettes, and far cheaper than counting every exact colour.
#pragma once

#include "histogram/WeightedPoint.h"
#include "importance/PixelImportance.h"
#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

struct CellPoints {
    /// One point per occupied cell, at the mean of its pixels in half steps (rounded), weighted
    /// by their count, in cell order.
    std::vector<WeightedPoint> points;
    /// Per point, its pixels' summed importance; empty when no importance was given.
    std::vector<std::uint32_t> layoutWeights;
};

/// The cell means of a consistent image (see isConsistent).
[[nodiscard]] CellPoints cellMeans(const RgbImage& image, const ImportanceMap& importance,
                                   WorkerTeam& team);

} // namespace nconv::quant
