// The two ways to shade a black-and-white copy: fine dots and a threshold pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::bilevel {

/// Error diffusion of lightness (0 to 255) into indices (0 black, 1 white), width x height.
void diffuseTones(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
                  std::vector<std::uint8_t>& indices);

/// The ordered pattern of lightness into indices, aligned to the bytes of each 1-bit row.
void orderedPattern(const std::vector<std::uint8_t>& lightness, std::size_t width,
                    std::size_t height, std::vector<std::uint8_t>& indices);

} // namespace nconv::bilevel
