// Every pixel to its nearest palette entry.
#pragma once

#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Maps every pixel of image to its nearest entry of palette (ties to the lower index) into
/// indices, one per pixel, measuring each channel's squared difference by its weight. Returns
/// the summed (weighted) squared error, added up in job order so the sum is the same for every
/// thread count.
std::uint64_t remapToNearest(const RgbImage& image, const std::vector<Rgb>& palette,
                             std::vector<std::uint8_t>& indices, WorkerTeam& team,
                             ChannelWeights weights = {});

} // namespace nconv::quant
