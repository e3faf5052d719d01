/*
 * Scales each channel of colour points by the square root of its weight over the largest weight,
 * so plain squared distances there are the weighted distances divided by that largest weight.
 * toChannelSpace rounds the scaled half-step coordinates back to integers; fromChannelSpace
 * divides double centres by the same factors.
 */
#include "palette/ChannelSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nconv::quant {

namespace {

// For weights {3, 4, 2} the largest is 4, giving factors about 0.866, 1 and 0.707.
std::array<double, 3> shrinkOf(const ChannelWeights& weights) {
    const double largest = std::max({weights.r, weights.g, weights.b});
    return {std::sqrt(weights.r / largest), std::sqrt(weights.g / largest),
            std::sqrt(weights.b / largest)};
}

} // namespace

void toChannelSpace(std::vector<WeightedPoint>& points, const ChannelWeights& weights) {
    const std::array<double, 3> shrink = shrinkOf(weights);
    const auto moved = [](std::int32_t halfSteps, double by) {
        // With factor 0.707, 510 half steps become 360.6, rounded to 361.
        return static_cast<std::int32_t>(std::lround(halfSteps * by));
    };
    for (WeightedPoint& point : points) {
        point.x = moved(point.x, shrink[0]);
        point.y = moved(point.y, shrink[1]);
        point.z = moved(point.z, shrink[2]);
    }
}

void fromChannelSpace(std::vector<std::array<double, 3>>& centres, const ChannelWeights& weights) {
    const std::array<double, 3> shrink = shrinkOf(weights);
    for (auto& centre : centres) {
        for (std::size_t c = 0; c < 3; ++c) {
            centre[c] /= shrink[c];
        }
    }
}

} // namespace nconv::quant
