// Floyd-Steinberg error diffusion onto a palette.
#pragma once

#include "nconv/Image.h"
#include "nearest/NearestEntryFinder.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Maps image onto palette with its error diffused to the pixels not yet mapped, into indices
/// (one per pixel); finder is built over palette. With capped set, a pixel's error farther than
/// kErrorCap (in 8-bit steps, over R, G and B) from its entry passes on only half the excess.
void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   bool capped = false);

/// How far an error is passed on in full when it is capped.
inline constexpr int kErrorCap = 60;

} // namespace nconv::quant
