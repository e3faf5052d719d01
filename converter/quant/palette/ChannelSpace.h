// A layout space where the plain squared distance between two colours is their distance with the
// channels weighted, so palettes laid out there spend their entries as the weighted mapping
// will measure them.
#pragma once

#include "histogram/WeightedPoint.h"
#include "nearest/PaddedPalette.h"

#include <array>
#include <vector>

namespace nconv::quant {

/// Shrinks each channel of points (half steps) by the square root of its weight over the largest
/// weight, so the most weighted channel keeps its resolution and no coordinate leaves the 8-bit
/// range the box splitter bins by; centres found there come back with fromChannelSpace.
void toChannelSpace(std::vector<WeightedPoint>& points, const ChannelWeights& weights);
void fromChannelSpace(std::vector<std::array<double, 3>>& centres, const ChannelWeights& weights);

} // namespace nconv::quant
