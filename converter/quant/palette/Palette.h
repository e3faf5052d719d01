// The second stage: where the palette entries are chosen, from the histogram, or for small
// palettes from the cell means of the pixels.
#pragma once

#include "histogram/CellMeans.h"
#include "nconv/ColorHistogram.h"
#include "nconv/Image.h"
#include "palette/LloydRefiner.h"
#include "workers/WorkerTeam.h"

#include <cstddef>
#include <vector>

namespace nconv::quant {

struct PaletteChoice {
    std::vector<Rgb> palette;
    /// The search behind palette, when it ran on the histogram's entries: its centres in half
    /// steps, in palette's order, and per entry the centre it was last found nearest to with the
    /// bound that shows it. Otherwise its assignment is empty.
    LloydResult search;
};

/// At most limit (2 to 256) colours that represent the histogram with the least squared error
/// found: its own colours, sorted, when there are few enough; otherwise variance-minimising box
/// splits refined by Lloyd iterations, laid out by the histogram's importance when it has one.
/// An empty histogram gets one black entry.
[[nodiscard]] PaletteChoice choosePalette(const ColorHistogram& histogram, std::size_t limit,
                                          WorkerTeam& team);

/// At most limit colours for the cell means of an image (see cellMeans), laid out by their
/// layout weights when there are any; for small palettes, which need no exact colours.
[[nodiscard]] std::vector<Rgb> choosePaletteFromCells(const CellPoints& cells, std::size_t limit,
                                                      WorkerTeam& team);

} // namespace nconv::quant
