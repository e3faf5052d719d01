// The third stage: every pixel to a palette entry, then, for smaller files, each row re-planned
// for cheaper runs; or, when dithering, error diffusion instead.
#pragma once

#include "nconv/Dithering.h"
#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Maps a consistent image onto palette (an empty one stands for black; past 256 entries the
/// rest are ignored). With bytePriceShare > 0 and no dithering, each row's indices are chosen for
/// the least squared error plus that share of the mean nearest-entry error for every byte its
/// runs would take to write, instead of the nearest entry per pixel. Unused entries are dropped.
/// Without dithering, a palette of at most PaddedPalette::kMaxSize entries is measured by
/// weights, error and price alike; larger or dithered ones by the plain squared distance.
[[nodiscard]] IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette,
                                      Dithering dithering, double bytePriceShare, WorkerTeam& team,
                                      ChannelWeights weights = {});

/// The end of remapImage for a nearest mapping found elsewhere: nearest holds every pixel's
/// nearest entry of palette (1 to 256 colours) and meanNearestError their mean squared error.
[[nodiscard]] IndexedImage finishRemap(const RgbImage& image, std::vector<Rgb> palette,
                                       std::vector<std::uint8_t> nearest, double meanNearestError,
                                       double bytePriceShare, WorkerTeam& team);

} // namespace nconv::quant
