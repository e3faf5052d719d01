// A small palette that learns from its own errors: k-means over the cell means in the space the
// mapping measures, where after every round the colours served worst weigh more and an entry
// that serves no colour moves to the worst-served one.
#pragma once

#include "histogram/CellMeans.h"
#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <array>
#include <cstddef>
#include <vector>

namespace nconv::quant {

/// At most limit (2 to 16) colours for the cells of an image (see cellMeans), laid out first as
/// choosePaletteFromCells would, then refined from their errors, both in the channel space of
/// the weights the mapping will measure by (see toChannelSpace). The errors weigh as the cells'
/// layout weights when they have any.
[[nodiscard]] std::vector<Rgb> learnPalette(const CellPoints& cells, std::size_t limit,
                                            WorkerTeam& team, const ChannelWeights& space = {});

/// The same for a dithered mapping: the plain distance, and the entries moved a little away from
/// the cells' mean, so that mixtures of them reach the colours at the edges.
[[nodiscard]] std::vector<Rgb> learnDitherPalette(const CellPoints& cells, std::size_t limit,
                                                  WorkerTeam& team);

/// At most limit (2 to 4) colours for the cells of a dark field (see isMostlyDark): the learnt
/// palette's brightest entry stays where the learning put it, when it serves only the few
/// brightest pixels, and the other entries are laid out again among the rest of the cells on the
/// dark spread scale (all of them, on all the cells, when the brightest serves more).
[[nodiscard]] std::vector<Rgb> learnDarkFieldPalette(const CellPoints& cells, std::size_t limit,
                                                     WorkerTeam& team);

/// The refinement alone, on points and centres in one space: rounds of k-means passes with the
/// weights raised by each point's error, every round settled by the points' own weights and
/// kept when it serves them better than any before (by the sum of weight times distance to the
/// power 2.5).
[[nodiscard]] std::vector<std::array<double, 3>>
refineFromErrors(const std::vector<WeightedPoint>& points,
                 std::vector<std::array<double, 3>> centres);

} // namespace nconv::quant
