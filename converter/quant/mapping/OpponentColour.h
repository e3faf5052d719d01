// Colours as the eye compares them: cube roots of three cone-like responses to linear light, as
// a red-green difference, a lightness and a blue response. A hue lost at four colours (red
// flowers mapped to brown) is a small squared error in the gamma-coded values but a large one
// here, as it is to the perceptual distance the benchmarks use.
#pragma once

#include "nconv/Image.h"

#include <array>
#include <cstdint>

namespace nconv::quant {

using OpponentColour = std::array<float, 3>;

[[nodiscard]] OpponentColour opponentOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);

/// The weighted squared distance: the red-green difference spans a far smaller range than the
/// other two, so it weighs 300 times as much; the blue response 0.3 times.
[[nodiscard]] inline float opponentGap(const OpponentColour& a, const OpponentColour& b) {
    const float x = a[0] - b[0];
    const float y = a[1] - b[1];
    const float z = a[2] - b[2];
    return 300.0F * x * x + y * y + 0.3F * z * z;
}

} // namespace nconv::quant
