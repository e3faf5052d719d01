// Bit packing for the palette layouts: planar 1-bit, packed 2- and 4-bit, and plain 8-bit.
#include "RowPacker.h"

#include <algorithm>

namespace nconv::detail {

void packIndexedRow(std::span<const std::uint8_t> values, PcxLayout layout,
                    std::size_t bytesPerLine, std::span<std::uint8_t> scanline) {
    const std::size_t width = values.size();
    const std::uint8_t last = values[width - 1];
    if (layout.bitsPerPixel == 8) {
        std::copy(values.begin(), values.end(), scanline.begin());
        std::fill(scanline.begin() + static_cast<std::ptrdiff_t>(width),
                  scanline.begin() + static_cast<std::ptrdiff_t>(bytesPerLine), last);
        return;
    }
    const unsigned bits = layout.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (unsigned plane = 0; plane < layout.planes; ++plane) {
        std::uint8_t* row = scanline.data() + plane * bytesPerLine;
        // With several planes each one carries bit `plane` of the index.
        const unsigned shift = layout.planes > 1 ? plane : 0;
        for (std::size_t byteIndex = 0; byteIndex < bytesPerLine; ++byteIndex) {
            unsigned acc = 0;
            const std::size_t first = byteIndex * perByte;
            for (unsigned k = 0; k < perByte; ++k) {
                const std::size_t x = first + k;
                const unsigned value = x < width ? values[x] : last;
                acc = (acc << bits) | ((value >> shift) & mask);
            }
            row[byteIndex] = static_cast<std::uint8_t>(acc);
        }
    }
}

void unpackIndexedRow(std::span<const std::uint8_t> scanline, PcxLayout layout,
                      std::size_t bytesPerLine, std::span<std::uint8_t> values) {
    const std::size_t width = values.size();
    if (layout.bitsPerPixel == 8) {
        std::copy_n(scanline.begin(), width, values.begin());
        return;
    }
    if (layout.planes > 1) {
        std::fill(values.begin(), values.end(), std::uint8_t{0});
        for (unsigned plane = 0; plane < layout.planes; ++plane) {
            const std::uint8_t* row = scanline.data() + plane * bytesPerLine;
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned bit = (unsigned{row[x / 8]} >> (7 - x % 8)) & 1u;
                values[x] = static_cast<std::uint8_t>(values[x] | (bit << plane));
            }
        }
        return;
    }
    const unsigned bits = layout.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
        values[x] = static_cast<std::uint8_t>((unsigned{scanline[x / perByte]} >> shift) & mask);
    }
}

} // namespace nconv::detail
