// Mapping onto the entries of a fixed palette that pixels may take, whatever their index.
#pragma once

#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace nconv::quant {

/// Maps every pixel of image onto the nearest entry of palette whose bit is set in allowed
/// (measured by weights; ties to the lowest index), or with dither by error diffusion over
/// those entries (by the plain distance), into
/// indices (one per pixel, indices of palette). Pixels marked in skipped (when not empty) take
/// no part in the diffusion, and their indices are left as they were. allowed must have a bit
/// set below palette.size().
void mapOntoAllowedEntries(const RgbImage& image, const std::vector<Rgb>& palette,
                           const std::bitset<256>& allowed, bool dither,
                           std::span<const std::uint8_t> skipped,
                           std::vector<std::uint8_t>& indices, WorkerTeam& team,
                           ChannelWeights weights = {});

} // namespace nconv::quant
