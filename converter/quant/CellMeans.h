// The image's colours gathered straight from the pixels into a 32^3 grid of cell means: enough
// for small palettes, and far cheaper than counting every exact colour.
#pragma once

#include "WeightedPoint.h"
#include "WorkerTeam.h"
#include "nconv/Image.h"

#include <vector>

namespace nconv::quant {

/// One point per occupied cell, at the mean of its pixels in half steps (rounded), weighted by
/// their count, in cell order. Needs a consistent image (see isConsistent).
[[nodiscard]] std::vector<WeightedPoint> cellMeans(const RgbImage& image, WorkerTeam& team);

} // namespace nconv::quant
