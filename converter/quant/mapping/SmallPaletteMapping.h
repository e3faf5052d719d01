// The nearest entries of a small palette, found by comparing a pixel with every entry at once.
#pragma once

#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Every pixel of image to its nearest entry of palette by the palette's channel weights (ties to
/// the lower index), into indices (one per pixel); returns the summed weighted squared error, the
/// same for any thread count.
std::uint64_t remapSmallPalette(const RgbImage& image, const PaddedPalette& palette,
                                std::vector<std::uint8_t>& indices, WorkerTeam& team);

/// The nearest mapping's mean (weighted) squared error per pixel over every fourth row: enough to
/// set a price against without mapping every pixel.
[[nodiscard]] double meanErrorOfSampledRows(const RgbImage& image, const PaddedPalette& palette,
                                            WorkerTeam& team);

} // namespace nconv::quant
