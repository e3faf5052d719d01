// The palette search for many colours: solve a coarse version of the histogram first, then
// finish on the full one from there, which needs only a few of the expensive full passes.
#pragma once

#include "WeightedPoint.h"
#include "WorkerTeam.h"

#include <array>
#include <cstddef>
#include <vector>

namespace nconv::quant {

/// At most targetCount centres (half-step units) with a low weighted squared error over points.
[[nodiscard]] std::vector<std::array<double, 3>>
findCentres(const std::vector<WeightedPoint>& points, std::size_t targetCount, WorkerTeam& team);

} // namespace nconv::quant
