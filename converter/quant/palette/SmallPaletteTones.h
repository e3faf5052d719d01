// How the cells of a small palette's search are spaced for dark fields. With a few entries the
// squared error of gamma-coded values spends them on the middle tones: faint structure in the
// dark merges into one entry, which shows more to the eye than the squared error says.
#pragma once

#include "histogram/CellMeans.h"

#include <array>
#include <vector>

namespace nconv::quant {

/// True when at least 40 % of the pixels have no channel above 24: a dark field, where the
/// spread scale below pays (on other photographs it cost as much SSIM as it won Butteraugli).
[[nodiscard]] bool isMostlyDark(const CellPoints& cells);

/// How much of the byte price of run planning a dark field's palette pays: the full price
/// flattened its faint texture again (the worst photo 0.016 SSIM below its peers, 0.007 with
/// 0.6 of it) for about 2 % fewer bytes.
inline constexpr double kDarkFieldPriceScale = 0.6;

/// Moves the cells' coordinates (half steps) onto a scale that spreads the dark values and
/// packs the light ones (smaller exponents spread the dark further); centres found there come
/// back with fromDarkSpreadScale.
void toDarkSpreadScale(std::vector<WeightedPoint>& points, double exponent);
void fromDarkSpreadScale(std::vector<std::array<double, 3>>& centres, double exponent);

} // namespace nconv::quant
