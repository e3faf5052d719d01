// The search axis: the principal direction of a weighted colour cloud, found by power iteration.
#include "nearest/NearestEntrySearch.h"

#include <cmath>

namespace nconv::quant {

namespace {
// Large enough to follow the cloud's direction closely, small enough that projections of
// 8-bit colours and their squares stay far inside 64-bit range.
constexpr double kAxisScale = 32.0;
// Each power-iteration step multiplies the vector by the covariance matrix and rescales it, so it
// turns steadily toward the direction of largest spread.
constexpr int kPowerIterations = 24;
} // namespace

// The weighted mean comes first, then the weighted covariance about it. Power iteration from (1,
// 1, 1) follows, and the result is rounded to an integer direction; any degenerate case returns
// the default axis (1, 1, 1).
SearchAxis principalAxis(const std::vector<std::array<double, 3>>& colors,
                         const std::vector<double>& weights) {
    double total = 0.0;
    std::array<double, 3> mean{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        total += weights[i];
        for (int c = 0; c < 3; ++c) {
            mean[static_cast<std::size_t>(c)] +=
                weights[i] * colors[i][static_cast<std::size_t>(c)];
        }
    }
    SearchAxis axis;
    // Covers an empty colour list or all-zero weights; returning here avoids dividing by zero
    // below.
    if (total <= 0.0) {
        return axis;
    }
    for (double& m : mean) {
        m /= total;
    }
    // Not divided by the total weight: a uniform scale changes no direction.
    std::array<std::array<double, 3>, 3> covariance{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b) {
                covariance[a][b] +=
                    weights[i] * (colors[i][a] - mean[a]) * (colors[i][b] - mean[b]);
            }
        }
    }
    std::array<double, 3> vector{1.0, 1.0, 1.0};
    for (int iteration = 0; iteration < kPowerIterations; ++iteration) {
        std::array<double, 3> next{};
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b) {
                next[a] += covariance[a][b] * vector[b];
            }
        }
        // Dividing by the largest magnitude keeps that component at ±1, so the scaled direction
        // lies within [-32, 32]; for example, (0.5, 1, -0.25) becomes (16, 32, -8).
        const double largest =
            std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
        // The covariance maps the vector to zero, as when every colour is the same.
        if (largest <= 0.0) {
            return axis;
        }
        for (std::size_t a = 0; a < 3; ++a) {
            vector[a] = next[a] / largest;
        }
    }
    std::array<std::int64_t, 3> direction{};
    for (std::size_t a = 0; a < 3; ++a) {
        direction[a] = std::llround(vector[a] * kAxisScale);
    }
    if (direction[0] != 0 || direction[1] != 0 || direction[2] != 0) {
        axis.direction = direction;
    }
    return axis;
}

NearestEntrySearch<std::int64_t> searchOverPalette(const std::vector<Rgb>& palette) {
    std::vector<std::array<std::int64_t, 3>> entries;
    std::vector<std::array<double, 3>> colors;
    entries.reserve(palette.size());
    colors.reserve(palette.size());
    for (const Rgb& color : palette) {
        entries.push_back({color.r, color.g, color.b});
        colors.push_back({static_cast<double>(color.r), static_cast<double>(color.g),
                          static_cast<double>(color.b)});
    }
    NearestEntrySearch<std::int64_t> search;
    // Each palette entry counts once, with weight 1.
    search.reset(entries, principalAxis(colors, std::vector<double>(colors.size(), 1.0)));
    return search;
}

} // namespace nconv::quant
