// The spread scale was measured on dark astronomy photographs at 16 and 4 colours: it keeps the
// faint nebulae's steps, which the squared error merges.
#include "palette/SmallPaletteTones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nconv::quant {

namespace {

// Exponent and offset of the spread scale, on values from 0 to 1.
constexpr double kSpreadOffset = 0.02;
constexpr double kFullScale = 510.0;

double spreadFloor(double exponent) {
    return std::pow(kSpreadOffset, exponent);
}
double spreadRange(double exponent) {
    return std::pow(1.0 + kSpreadOffset, exponent) - spreadFloor(exponent);
}

} // namespace

bool isMostlyDark(const CellPoints& cells) {
    constexpr std::int32_t kDarkLevel = 2 * 24;
    std::uint64_t dark = 0;
    std::uint64_t total = 0;
    for (const WeightedPoint& point : cells.points) {
        total += point.weight;
        if (std::max({point.x, point.y, point.z}) <= kDarkLevel) {
            dark += point.weight;
        }
    }
    return total > 0 && 5 * dark >= 2 * total;
}

void toDarkSpreadScale(std::vector<WeightedPoint>& points, double exponent) {
    const double floor = spreadFloor(exponent);
    const double range = spreadRange(exponent);
    const auto spread = [&](std::int32_t halfSteps) {
        const double value = halfSteps / kFullScale + kSpreadOffset;
        return static_cast<std::int32_t>(
            std::lround(kFullScale * (std::pow(value, exponent) - floor) / range));
    };
    // Cell means are whole half steps on the 8-bit scale: one power per level, not per coordinate.
    constexpr auto kLevels = static_cast<std::int32_t>(kFullScale) + 1;
    std::array<std::int32_t, kLevels> spreadOf{};
    for (std::int32_t level = 0; level < kLevels; ++level) {
        spreadOf[static_cast<std::size_t>(level)] = spread(level);
    }
    const auto moved = [&](std::int32_t halfSteps) {
        return halfSteps >= 0 && halfSteps < kLevels ? spreadOf[static_cast<std::size_t>(halfSteps)]
                                                     : spread(halfSteps);
    };
    for (WeightedPoint& point : points) {
        point.x = moved(point.x);
        point.y = moved(point.y);
        point.z = moved(point.z);
    }
}

void fromDarkSpreadScale(std::vector<std::array<double, 3>>& centres, double exponent) {
    const double floor = spreadFloor(exponent);
    const double range = spreadRange(exponent);
    for (std::array<double, 3>& centre : centres) {
        for (double& coordinate : centre) {
            const double spread = std::max(0.0, coordinate / kFullScale * range + floor);
            coordinate = kFullScale * (std::pow(spread, 1.0 / exponent) - kSpreadOffset);
        }
    }
}

} // namespace nconv::quant
