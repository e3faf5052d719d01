// Floyd-Steinberg error diffusion onto a palette.
#pragma once

#include "nconv/Image.h"
#include "nearest/NearestEntryFinder.h"
#include "nearest/WeightedEntryFinder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace nconv::quant {

/// Maps image onto palette with its error diffused to the pixels not yet mapped, into indices
/// (one per pixel); finder is built over palette. Pixels marked in skipped (when not empty) are
/// left as they are and neither take nor pass on error.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped = {});
/// The same, each pixel's entry chosen by a weighted distance.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const WeightedEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped = {});

} // namespace nconv::quant
