// The coarse grid of the palette search: 32 cells per channel, narrow in the dark and wider in
// the light. Photographs crowd many pixels into a few dark values (night skies, shadows), and a
// grid of equal cells lumps them into one point there, so the search could not give them the
// palette entries their error asks for.
#pragma once

#include <array>
#include <cstdint>

namespace nconv::quant {

inline constexpr unsigned kToneCellsPerChannel = 32;

namespace detail {
// The lowest value of each cell: 256 * (cell / 32)^(1 / 0.7), rounded up.
inline constexpr std::array<std::uint8_t, kToneCellsPerChannel> kToneCellStarts{
    0,  2,   5,   9,   14,  19,  24,  30,  36,  42,  49,  56,  64,  71,  79,  87,
    96, 104, 113, 122, 131, 141, 150, 160, 170, 180, 191, 201, 212, 223, 234, 245};

inline constexpr std::array<std::uint8_t, 256> kToneCellOfValue = [] {
    std::array<std::uint8_t, 256> cells{};
    unsigned cell = 0;
    for (unsigned value = 0; value < 256; ++value) {
        while (cell + 1 < kToneCellsPerChannel && kToneCellStarts[cell + 1] <= value) {
            ++cell;
        }
        cells[value] = static_cast<std::uint8_t>(cell);
    }
    return cells;
}();
} // namespace detail

/// The cell (0 to 31) of an 8-bit channel value.
[[nodiscard]] constexpr unsigned toneCell(unsigned value) {
    return detail::kToneCellOfValue[value & 0xFFu];
}

} // namespace nconv::quant
