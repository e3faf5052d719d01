// Every row of an image planned for runs, and the palette moved to the pixels the plan gave it.
#pragma once

#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "runs/RunPlanner.h"
#include "workers/WorkerTeam.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

/// Replans every row of indices for the least squared error plus price per run. Small palettes
/// (see DenseRunPlanner) are planned over all their entries, their error weighted by weights,
/// and need nothing in indices but room; larger ones need each pixel's nearest entry there and
/// take no weights. Any split of the rows among threads gives the same indices. Images narrower
/// than two pixels are left as they are.
void planRuns(const RgbImage& image, const std::vector<Rgb>& palette, RunPrice price,
              std::vector<std::uint8_t>& indices, WorkerTeam& team, ChannelWeights weights = {});

/// Moves every entry of out's palette that some pixel uses to the mean of those pixels,
/// rounded to the nearest integer per channel.
void refitPalette(const RgbImage& image, IndexedImage& out, WorkerTeam& team);

} // namespace nconv::quant
