// Lloyd (k-means) iterations on the weighted histogram: move every palette entry to the mean of
// the colours nearest to it until the squared error stops falling.
#pragma once

#include "histogram/WeightedPoint.h"
#include "workers/WorkerTeam.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

struct LloydSettings {
    int maxIterations = 64;
    /// Stop once an iteration removes less than this share of the remaining error.
    double minRelativeGain = 5e-4;
    /// How far each centre moves, as a share of its way to its colours' mean, on every pass
    /// but the last. Beyond 1 it follows the slow drift of the centres ahead of time, so fewer
    /// passes reach the same error.
    double overshoot = 1.0;
};

struct LloydResult {
    std::vector<std::array<double, 3>> centres;
    /// The centre each point was last found nearest to.
    std::vector<std::uint8_t> assignment;
    /// Per point, at most its distance to any centre but its assigned one (for the returned
    /// centres): a point nearer than that to its assigned centre is surely nearest to it.
    std::vector<double> lower;
};

/// Half the distance from each centre to its nearest other centre: a colour closer than that to
/// its own centre cannot be nearer to any other.
[[nodiscard]] std::vector<double> halfGaps(const std::vector<std::array<double, 3>>& centres);

/// Refines centres (half-step units, as the points) towards a local minimum of the weighted
/// squared error, growing them to targetCount (at most the number of points) by seeding the
/// missing or emptied ones at the worst-served colours. hints holds, per point, a centre that
/// is probably near it (or is empty).
[[nodiscard]] LloydResult refineByLloyd(const std::vector<WeightedPoint>& points,
                                        std::vector<std::array<double, 3>> centres,
                                        const std::vector<std::uint8_t>& hints,
                                        std::size_t targetCount, WorkerTeam& team,
                                        const LloydSettings& settings = {});

} // namespace nconv::quant
