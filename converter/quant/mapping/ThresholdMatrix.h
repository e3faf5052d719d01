// The 8 x 8 threshold matrix of ordered dithering, shared by the colour and the 1-bit patterns.
#pragma once

#include <array>
#include <cstddef>

namespace nconv::quant {

inline constexpr std::size_t kMatrixSide = 8;

/// Ranks 0 to 63 in the recursive (Bayer) order: every 2 x 2, 4 x 4 and 8 x 8 square holds
/// evenly spread ranks, so each tone becomes the most even pattern of its share of dots. Eight
/// columns make one byte of a 1-bit row, so a flat area repeats the same byte along each row.
[[nodiscard]] constexpr std::array<std::array<unsigned, kMatrixSide>, kMatrixSide>
thresholdRanks() {
    std::array<std::array<unsigned, kMatrixSide>, kMatrixSide> ranks{};
    for (std::size_t y = 0; y < kMatrixSide; ++y) {
        for (std::size_t x = 0; x < kMatrixSide; ++x) {
            unsigned rank = 0;
            // Interleave the bits of x ^ y and y, the lowest first as the most significant.
            for (unsigned bit = 0; bit < 3; ++bit) {
                const unsigned xy = static_cast<unsigned>(((x ^ y) >> bit) & 1u);
                const unsigned yy = static_cast<unsigned>((y >> bit) & 1u);
                rank |= ((xy << 1) | yy) << (2 * (2 - bit));
            }
            ranks[y][x] = rank;
        }
    }
    return ranks;
}

inline constexpr auto kThresholdRanks = thresholdRanks();

} // namespace nconv::quant
