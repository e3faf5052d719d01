// Plain image values shared by the PCX codec and the quantiser.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace nconv {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// True-colour pixels, row-major, 3 bytes per pixel (R, G, B), no row padding.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

/// True when the pixel buffer holds exactly width * height RGB pixels, fewer than 2^32: what
/// every stage of the quantiser needs before it reads a pixel.
[[nodiscard]] inline bool isConsistent(const RgbImage& image) {
    const std::uint64_t pixelCount = std::uint64_t{image.width} * image.height;
    return pixelCount < (std::uint64_t{1} << 32) && image.pixels.size() / 3 == pixelCount &&
           image.pixels.size() % 3 == 0;
}

/// Palette indices, row-major, one byte per pixel, no row padding. Every index is below
/// palette.size(), which is at most 256.
struct IndexedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<Rgb> palette;
};

} // namespace nconv
