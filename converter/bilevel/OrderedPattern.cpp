// The threshold pattern for black and white: each pixel against its rank in the 8 x 8 matrix.
#include "Shading.h"

#include "mapping/ThresholdMatrix.h"

#include <array>
#include <cstdlib>

namespace nconv::bilevel {
namespace {

// A pixel this close to its level is as good black as white (pure black and white excepted),
// so its byte may repeat the previous one. Three levels cut the photographs' bytes by 13 % and
// moved their tone error by at most 0.0003; eight moved it past what a pattern is allowed.
constexpr int kFollowDistance = 3;

using Levels = std::array<std::array<std::uint8_t, quant::kMatrixSide>, quant::kMatrixSide>;

// A pixel is white above its rank's level; the levels spread evenly over the open range
// (0, 255), so black and white themselves never get a dot.
Levels levelsOfRanks() {
    constexpr unsigned kRanks = quant::kMatrixSide * quant::kMatrixSide;
    Levels levels{};
    for (std::size_t y = 0; y < quant::kMatrixSide; ++y) {
        for (std::size_t x = 0; x < quant::kMatrixSide; ++x) {
            levels[y][x] = static_cast<std::uint8_t>((2 * quant::kThresholdRanks[y][x] + 1) * 255 /
                                                     (2 * kRanks));
        }
    }
    return levels;
}

} // namespace

void orderedPattern(const std::vector<std::uint8_t>& lightness, std::size_t width,
                    std::size_t height, std::vector<std::uint8_t>& indices) {
    constexpr std::size_t kByte = quant::kMatrixSide;
    const Levels levels = levelsOfRanks();
    for (std::size_t y = 0; y < height; ++y) {
        const auto& rowLevels = levels[y % quant::kMatrixSide];
        const std::uint8_t* const in = lightness.data() + y * width;
        std::uint8_t* const out = indices.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = in[x] > rowLevels[x % kByte] ? 1 : 0;
        }
        followPreviousBytes(out, width, [&](std::size_t k) {
            return in[k] != 0 && in[k] != 255 &&
                   std::abs(in[k] - rowLevels[k % kByte]) <= kFollowDistance;
        });
    }
}

} // namespace nconv::bilevel
