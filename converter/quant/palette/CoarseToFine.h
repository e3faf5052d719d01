// The palette search for many colours: solve a coarse version of the histogram first, then
// finish on the full one from there, which needs only a few of the expensive full passes.
#pragma once

#include "histogram/WeightedPoint.h"
#include "palette/LloydRefiner.h"
#include "workers/WorkerTeam.h"

#include <array>
#include <cstddef>
#include <vector>

namespace nconv::quant {

/// Up to this many colours the cell means alone place the centres about as well as the exact
/// colours do (within a few hundredths of a dB on photographs), at a fraction of the cost.
inline constexpr std::size_t kCoarseOnlyUpTo = 16;

/// The coarse half of findCentres: centres for points that are already cell means, such as
/// the 5-bit cells of coarsen() or of cellMeans().
[[nodiscard]] std::vector<std::array<double, 3>>
findCoarseCentres(const std::vector<WeightedPoint>& cells, std::size_t targetCount,
                  WorkerTeam& team);

/// findCoarseCentres laid out by layoutWeights (per cell, or empty) and then settled by the
/// cells' own weights, the way findCentres treats its layout weights.
[[nodiscard]] std::vector<std::array<double, 3>>
findCellCentres(const std::vector<WeightedPoint>& cells,
                const std::vector<std::uint32_t>& layoutWeights, std::size_t targetCount,
                WorkerTeam& team);

/// At most targetCount centres (half-step units) with a low weighted squared error over points,
/// and which centre each point is nearest to, with the bounds that show it. layoutWeights is
/// empty or holds per point the weight the coarse solve gives it instead of its own: it decides
/// where the centres start out, the points' own weights where they settle.
[[nodiscard]] LloydResult findCentres(const std::vector<WeightedPoint>& points,
                                      std::size_t targetCount, WorkerTeam& team,
                                      const std::vector<std::uint32_t>& layoutWeights = {});

} // namespace nconv::quant
