// Ordered dithering onto a palette: each pixel nudged by its place in the threshold matrix.
#pragma once

#include "nconv/Image.h"
#include "nearest/NearestEntryFinder.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Maps image onto palette with every pixel moved along the grey axis by its rank in the 8 x 8
/// threshold matrix, as far either way as half the usual gap between neighbouring entries,
/// into indices (one per pixel); finder is built over palette.
void remapOrdered(const RgbImage& image, const std::vector<Rgb>& palette,
                  const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices);

} // namespace nconv::quant
