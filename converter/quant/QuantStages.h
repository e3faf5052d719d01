// The quantiser's stages in the form that runs on a shared worker team.
#pragma once

#include "WorkerTeam.h"
#include "nconv/Quantize.h"

namespace nconv::quant {

/// True when the pixel buffer holds exactly width * height RGB pixels, fewer than 2^32.
[[nodiscard]] bool isConsistent(const RgbImage& image);

[[nodiscard]] ColorHistogram buildHistogram(const RgbImage& image, WorkerTeam& team);
[[nodiscard]] std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors,
                                             WorkerTeam& team);
/// Stages 1 and 2 together, taking the cheaper route for small palettes.
[[nodiscard]] std::vector<Rgb> choosePalette(const RgbImage& image, int maxColors,
                                             WorkerTeam& team);
[[nodiscard]] IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette,
                                      bool dither, WorkerTeam& team);

} // namespace nconv::quant
