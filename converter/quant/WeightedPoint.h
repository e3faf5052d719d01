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

} // namespace nconv::quant
