// A histogram colour as the palette stages see it: integer coordinates and a pixel count.
#pragma once

#include <cstdint>

namespace nconv::quant {

/// Coordinates are in half steps of the 8-bit scale (value * 2), so the centre of a coarse
/// histogram cell is still an integer and every sum the palette stages form is exact.
struct WeightedPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint32_t weight = 0;
};

/// A set of points summed up: weight and weighted coordinates, in integers, so sums come out the
/// same whatever order they are added in. Enough to choose a cut between two sets.
struct PointSums {
    std::int64_t weight = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;

    /// Adds point (sign 1) or takes it away (sign -1).
    void add(const WeightedPoint& point, std::int64_t sign = 1) {
        const std::int64_t w = sign * point.weight;
        weight += w;
        x += w * point.x;
        y += w * point.y;
        z += w * point.z;
    }
    PointSums& operator+=(const PointSums& other) {
        weight += other.weight;
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    PointSums& operator-=(const PointSums& other) {
        weight -= other.weight;
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }
    /// |sum|^2 / weight: the larger it is across the parts of a split, the smaller their error.
    [[nodiscard]] double spreadGain() const {
        if (weight == 0) {
            return 0.0;
        }
        const auto sx = static_cast<double>(x);
        const auto sy = static_cast<double>(y);
        const auto sz = static_cast<double>(z);
        return (sx * sx + sy * sy + sz * sz) / static_cast<double>(weight);
    }
};

/// The same with the weighted squared norms, which give the error around the mean.
struct PointMoments : PointSums {
    std::int64_t squares = 0;

    void add(const WeightedPoint& point, std::int64_t sign = 1) {
        PointSums::add(point, sign);
        squares += sign * std::int64_t{point.weight} *
                   (std::int64_t{point.x} * point.x + std::int64_t{point.y} * point.y +
                    std::int64_t{point.z} * point.z);
    }
    PointMoments& operator+=(const PointMoments& other) {
        PointSums::operator+=(other);
        squares += other.squares;
        return *this;
    }
    PointMoments& operator-=(const PointMoments& other) {
        PointSums::operator-=(other);
        squares -= other.squares;
        return *this;
    }
    /// The squared error of the points around their mean.
    [[nodiscard]] double errorAtMean() const {
        return weight == 0 ? 0.0 : static_cast<double>(squares) - spreadGain();
    }
};

} // namespace nconv::quant
