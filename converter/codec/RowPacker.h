// Conversion between one row of palette indices and its PCX scanline bytes (all planes).
#pragma once

#include "nconv/PcxLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv::detail {

/// Smallest bytes per line that holds width pixels of one plane.
[[nodiscard]] constexpr std::size_t minBytesPerLine(std::uint32_t width, unsigned bitsPerPixel) {
    return (std::size_t{width} * bitsPerPixel + 7) / 8;
}

/// Packs values (one index per pixel, width = values.size() > 0) into scanline, which holds
/// layout.planes rows of bytesPerLine bytes. Bits and bytes past the last pixel repeat the last
/// pixel so they extend its run instead of starting a new one.
void packIndexedRow(std::span<const std::uint8_t> values, PcxLayout layout,
                    std::size_t bytesPerLine, std::span<std::uint8_t> scanline);

/// Reads values.size() indices out of scanline. bytesPerLine must be at least
/// minBytesPerLine(values.size(), layout.bitsPerPixel); padding is ignored.
void unpackIndexedRow(std::span<const std::uint8_t> scanline, PcxLayout layout,
                      std::size_t bytesPerLine, std::span<std::uint8_t> values);

} // namespace nconv::detail
