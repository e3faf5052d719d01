// Which of a few small palettes looks best once mapped: cheap stand-ins, computed here, for the
// measures the eye and the benchmarks use.
#pragma once

#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstddef>
#include <vector>

namespace nconv::quant {

struct PaletteLook {
    /// Of the nearest mapping, per pixel.
    double meanSquaredError = 0.0;
    /// SSIM of R, G and B over 8x8 blocks, averaged: how much local structure survives.
    double blockSsim = 0.0;
    /// Root mean squared luma error over the brightest 1 % of the pixels: whether stars and
    /// other small bright subjects keep their brightness.
    double highlightError = 0.0;
};

/// The look of a consistent image mapped to the nearest entries of palette (1 to 32 entries).
[[nodiscard]] PaletteLook lookOf(const RgbImage& image, const std::vector<Rgb>& palette,
                                 WorkerTeam& team);

/// The index of the candidate (1 to 32 entries each; at least one candidate) to keep: among
/// those whose squared error is at most 3 % above the first's and whose block SSIM is within
/// 0.015 of the best, the one that keeps the highlights best; ties go to the earlier.
[[nodiscard]] std::size_t bestLooking(const RgbImage& image,
                                      const std::vector<std::vector<Rgb>>& candidates,
                                      WorkerTeam& team);

} // namespace nconv::quant
