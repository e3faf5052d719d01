// How the cells of a small palette's search are spaced and weighed. With a few entries the
// squared error of gamma-coded values spends them on the middle tones: faint structure in the
// dark merges into one entry, and the few brightest pixels (stars, a lit window, a planet) take
// the colour of a dim grey. Both show more to the eye than the squared error says.
#pragma once

#include "histogram/CellMeans.h"

#include <array>
#include <vector>

namespace nconv::quant {

/// True when at least 40 % of the pixels have no channel above 24: a dark field, where the
/// adjustments below pay (on other photographs they cost as much SSIM as they won Butteraugli).
[[nodiscard]] bool isMostlyDark(const CellPoints& cells);

/// How much of the byte price of run planning a dark field's palette pays: the full price
/// flattened its faint texture again (the worst photo 0.016 SSIM below its peers, 0.007 with
/// 0.6 of it) for about 2 % fewer bytes.
inline constexpr double kDarkFieldPriceScale = 0.6;

/// The highlight boost of a dark field's first palette.
inline constexpr double kUsualHighlightBoost = 4.0;

/// Raises the layout weight of the brightest cells, those that hold the brightest 2 % of the
/// pixels, 1 + boost / 2 to 1 + boost times with their brightness (the layout weights start from
/// the counts when cells has none).
void weighHighlights(CellPoints& cells, double boost = kUsualHighlightBoost);

/// The least lightness of the cells weighHighlights raises; it depends on the cells' counts
/// alone, so palettes laid out from the same cells can share it.
[[nodiscard]] double highlightThreshold(const CellPoints& cells);
void weighHighlights(CellPoints& cells, double boost, double threshold);

/// The exponent of the spread scale that dark fields' palettes of 5 to 16 entries are laid out
/// on; smaller exponents spread the dark further.
inline constexpr double kDarkSpreadExponent = 0.85;

/// Moves the cells' coordinates (half steps) onto a scale that spreads the dark values and
/// packs the light ones; centres found there come back with fromDarkSpreadScale.
void toDarkSpreadScale(std::vector<WeightedPoint>& points, double exponent = kDarkSpreadExponent);
void fromDarkSpreadScale(std::vector<std::array<double, 3>>& centres,
                         double exponent = kDarkSpreadExponent);

} // namespace nconv::quant
