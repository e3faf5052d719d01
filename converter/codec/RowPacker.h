// Conversion between one row of palette indices and its PCX scanline bytes (all planes).
#pragma once

#include "PaletteOrder.h"
#include "nconv/PcxLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv::detail {

/// Smallest bytes per line that holds width pixels of one plane.
[[nodiscard]] constexpr std::size_t minBytesPerLine(std::uint32_t width, unsigned bitsPerPixel) {
    return (std::size_t{width} * bitsPerPixel + 7) / 8;
}

/// Packs rows of image indices, written as map[index], into scanlines of layout.planes rows of
/// bytesPerLine bytes. Bits and bytes past the last pixel repeat the last pixel so they extend
/// its run instead of starting a new one.
class RowPacker {
public:
    /// bytesPerLine must be at least minBytesPerLine(width, layout.bitsPerPixel).
    RowPacker(PcxLayout layout, std::size_t bytesPerLine, const IndexMap& map);

    /// row holds the image indices of one row (width = row.size() > 0); scanline holds
    /// layout.planes * bytesPerLine bytes.
    void pack(std::span<const std::uint8_t> row, std::span<std::uint8_t> scanline) const;

private:
    void packBitPlanes(std::span<const std::uint8_t> row, std::uint8_t* scanline) const;
    void packPackedPixels(std::span<const std::uint8_t> row, std::uint8_t* scanline) const;

    PcxLayout m_layout;
    std::size_t m_bytesPerLine;
    IndexMap m_map;
    /// 1-bit layouts: bit p of map[index] at the lowest bit of byte p, so eight pixels shifted
    /// into place and or-ed give one byte of every plane at once.
    std::array<std::uint32_t, 256> m_planeBits{};
};

/// Reads values.size() indices out of scanline. bytesPerLine must be at least
/// minBytesPerLine(values.size(), layout.bitsPerPixel); padding is ignored.
void unpackIndexedRow(std::span<const std::uint8_t> scanline, PcxLayout layout,
                      std::size_t bytesPerLine, std::span<std::uint8_t> values);

} // namespace nconv::detail
