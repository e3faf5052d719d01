// The two ways to shade a black-and-white copy: fine dots and a threshold pattern.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::bilevel {

/// Lets each whole byte (8 pixels) of a row of indices repeat the previous byte when every
/// pixel that would change is as good black as white (isLoose(x) for the pixel at x): the byte
/// then extends that byte's run.
template <typename IsLoose>
void followPreviousBytes(std::uint8_t* row, std::size_t width, IsLoose isLoose) {
    constexpr std::size_t kByte = 8;
    for (std::size_t x = kByte; x + kByte <= width; x += kByte) {
        bool canFollow = true;
        for (std::size_t k = x; k < x + kByte && canFollow; ++k) {
            canFollow = row[k] == row[k - kByte] || isLoose(k);
        }
        if (canFollow) {
            std::copy_n(row + x - kByte, kByte, row + x);
        }
    }
}

/// Error diffusion of lightness (0 to 255) into indices (0 black, 1 white), width x height.
void diffuseTones(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
                  std::vector<std::uint8_t>& indices);

/// The ordered pattern of lightness into indices, aligned to the bytes of each 1-bit row.
void orderedPattern(const std::vector<std::uint8_t>& lightness, std::size_t width,
                    std::size_t height, std::vector<std::uint8_t>& indices);

} // namespace nconv::bilevel
