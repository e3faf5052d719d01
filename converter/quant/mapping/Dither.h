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
/// left as they are and neither take nor pass on error. With capped set, a pixel's error farther
/// than kErrorCap (in 8-bit steps, over R, G and B) from its entry passes on only half the excess.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped = {}, bool capped = false);
/// The same, each pixel's entry chosen by a weighted distance; never capped: a given palette is
/// dithered as it stands.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const WeightedEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped = {});

/// How far an error is passed on in full when it is capped.
inline constexpr int kErrorCap = 60;

} // namespace nconv::quant
