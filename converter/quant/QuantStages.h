// The quantiser's stages in the form that runs on a shared worker team.
#pragma once

#include "PixelImportance.h"
#include "WorkerTeam.h"
#include "nconv/Quantize.h"

#include <cstddef>
#include <cstdint>

namespace nconv::quant {

/// True when the pixel buffer holds exactly width * height RGB pixels, fewer than 2^32.
[[nodiscard]] bool isConsistent(const RgbImage& image);

/// The histogram with every colour's summed importance (see PixelImportance.h) beside its count,
/// or none when importance is empty.
[[nodiscard]] ColorHistogram buildHistogram(const RgbImage& image, const ImportanceMap& importance,
                                            WorkerTeam& team);
[[nodiscard]] std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors,
                                             WorkerTeam& team);
/// The price of one written byte, as a share of the image's mean nearest-colour error, that
/// measured best for a palette of paletteSize colours.
[[nodiscard]] double bytePriceShareFor(std::size_t paletteSize);
/// With bytePriceShare > 0 and no dithering, each row's indices are chosen for the least
/// squared error plus that price for every byte its runs would take to write, instead of the
/// nearest entry per pixel.
[[nodiscard]] IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette,
                                      bool dither, double bytePriceShare, WorkerTeam& team);

/// The end of remapImage for a mapping found elsewhere: nearest holds every pixel's nearest
/// entry of palette (1 to 256 colours) and meanNearestError their mean squared error.
[[nodiscard]] IndexedImage finishRemap(const RgbImage& image, std::vector<Rgb> palette,
                                       std::vector<std::uint8_t> nearest, double meanNearestError,
                                       double bytePriceShare, WorkerTeam& team);

} // namespace nconv::quant
