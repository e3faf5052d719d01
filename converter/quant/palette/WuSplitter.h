// The first palette guess: greedy box splits of a colour-moment grid that minimise squared error.
#pragma once

#include "histogram/WeightedPoint.h"

#include <array>
#include <cstdint>
#include <vector>

namespace nconv::quant {

struct BoxSplit {
    /// One centre per box (in the points' half-step units): the weighted mean of its points.
    std::vector<std::array<double, 3>> centres;
    /// The box each point fell into, a good first guess at its nearest centre.
    std::vector<std::uint8_t> boxOfPoint;
};

/// Splits the colour cube, on a 32^3 grid, into up to maxBoxes (at most 256) boxes; fewer when
/// the points occupy fewer cells than that.
[[nodiscard]] BoxSplit splitByVariance(const std::vector<WeightedPoint>& points, int maxBoxes);

} // namespace nconv::quant
