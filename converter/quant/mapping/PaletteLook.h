// Which of a few small palettes looks best once mapped: cheap stand-ins, computed here, for the
// measures the eye and the benchmarks use.
#pragma once

#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace nconv::quant {

/// When a palette is kept for its block SSIM instead of the one the colour error picks: its
/// block SSIM at least leastGain above that one's, and its colour error at most
/// mostColourGrowth times that one's (and its squared error at most 1.22 times the first's).
struct SsimPreference {
    double leastGain = std::numeric_limits<double>::infinity();
    double mostColourGrowth = 1.0;
};

/// The index of the candidate (1 to 32 entries each; at least one candidate) to keep for a
/// photograph at four colours,
/// judged on a quarter of its 8x8 blocks (fewer on large images): among those whose squared
/// error is at most 10 % above the first's, the one whose worst blocks err least in opponent
/// colours (a 3-norm, relative to the first's), less what it gains in block SSIM; ties go to
/// the earlier. Then candidate k is kept instead where preferences[k] (if given) says so, unless
/// the first's mean squared error is large; among several such, by the same score.
[[nodiscard]] std::size_t leastColourError(const RgbImage& image,
                                           const std::vector<std::vector<Rgb>>& candidates,
                                           WorkerTeam& team,
                                           const std::vector<SsimPreference>& preferences = {});

} // namespace nconv::quant
