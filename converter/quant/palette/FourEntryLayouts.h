// Three ways to lay out four entries other than by the least squared error, which spends them on
// the spread of the commonest colours: a hue that few pixels hold (red flowers in foliage) ends
// up as a shade of its neighbours, and a dominant colour (a red wall) gets a single flat entry
// or steps too far apart to keep its texture.
#pragma once

#include "histogram/CellMeans.h"
#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <array>
#include <cstddef>
#include <vector>

namespace nconv::quant {

using Centres = std::vector<std::array<double, 3>>;

/// Centres (half steps) rounded to palette entries.
[[nodiscard]] std::vector<Rgb> paletteOf(const Centres& centres);

/// The centres first laid out again with every cell's weight raised by how far it was from its
/// nearest centre (times the square root of one plus its squared distance over the mean one),
/// so colours far from every entry pull one towards them.
[[nodiscard]] Centres errorFedLayout(const CellPoints& cells, const Centres& first,
                                     WorkerTeam& team);

/// The centres first moved towards the least sum of distances (not squared) to the cells: far
/// colours pull less, so the entries crowd into the commonest colours in closer steps, which
/// keeps their texture.
[[nodiscard]] Centres distanceLayout(const CellPoints& cells, const Centres& first);

/// first (below limit) entries laid out, then the most populous one's cells given the
/// limit - first + 1 entries in its place, laid out among themselves, and a few Lloyd passes
/// over all cells to settle the borders.
[[nodiscard]] Centres dominantSplitLayout(const CellPoints& cells, std::size_t limit,
                                          std::size_t first, WorkerTeam& team);

} // namespace nconv::quant
