// Bit packing for the palette layouts: planar 1-bit, packed 2- and 4-bit, and plain 8-bit.
#include "RowPacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nconv::detail {
namespace {

// Byte k of entry b is bit 7 - k of b, the pixel order within a 1-bit plane byte, laid out so
// that copying the word to memory puts pixel k at offset k.
constexpr std::array<std::uint64_t, 256> makeBitSpread() {
    // On a little-endian machine, byte 0x80 gives 0x01 (pixel 0 set) and byte 0x01 gives
    // 0x0100000000000000 (pixel 7 set).
    std::array<std::uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const std::uint64_t bit = (byte >> (7 - k)) & 1u;
            // On a big-endian machine the byte order within the word is mirrored, so the memcpy in
            // unpackIndexedRow still puts pixel k at offset k.
            const unsigned offset = std::endian::native == std::endian::little ? k : 7 - k;
            word |= bit << (8 * offset);
        }
        table[byte] = word;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> kBitSpread = makeBitSpread();

} // namespace

RowPacker::RowPacker(PcxLayout layout, std::size_t bytesPerLine, const IndexMap& map)
    : m_layout(layout), m_bytesPerLine(bytesPerLine), m_map(map) {
    // Only the 1-bit layouts use m_planeBits; for the other layouts it stays all zero.
    if (layout.bitsPerPixel == 1) {
        for (std::size_t index = 0; index < m_planeBits.size(); ++index) {
            std::uint32_t bits = 0;
            for (unsigned plane = 0; plane < layout.planes; ++plane) {
                // With four planes, map[index] = 5 (binary 0101) sets planes 0 and 2, giving
                // 0x00010001.
                bits |= ((std::uint32_t{map[index]} >> plane) & 1u) << (8 * plane);
            }
            m_planeBits[index] = bits;
        }
    }
}

void RowPacker::pack(std::span<const std::uint8_t> row, std::span<std::uint8_t> scanline) const {
    if (m_layout.bitsPerPixel == 8) {
        const std::size_t width = row.size();
        std::uint8_t* const out = scanline.data();
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = m_map[row[x]];
        }
        // This relies on width > 0, as the header requires. Padding repeats the last mapped index,
        // so the run-length encoder sees one longer run instead of a new one.
        std::fill(out + width, out + m_bytesPerLine, out[width - 1]);
        return;
    }
    if (m_layout.bitsPerPixel == 1) {
        packBitPlanes(row, scanline.data());
        return;
    }
    packPackedPixels(row, scanline.data());
}

void RowPacker::packBitPlanes(std::span<const std::uint8_t> row, std::uint8_t* scanline) const {
    const std::size_t width = row.size();
    const std::uint8_t* const in = row.data();
    const unsigned planes = m_layout.planes;
    const auto store = [&](std::size_t byteIndex, std::uint32_t bits) {
        for (unsigned plane = 0; plane < planes; ++plane) {
            // Plane p's bytes start at p * m_bytesPerLine within the scanline.
            scanline[plane * m_bytesPerLine + byteIndex] =
                static_cast<std::uint8_t>(bits >> (8 * plane));
        }
    };
    const std::size_t fullBytes = width / 8;
    for (std::size_t byteIndex = 0; byteIndex < fullBytes; ++byteIndex) {
        const std::uint8_t* pixels = in + byteIndex * 8;
        std::uint32_t bits = 0;
        for (unsigned k = 0; k < 8; ++k) {
            // Pixel k lands at bit 7 - k of each plane's byte, so pixel 0 is the most significant
            // bit. Each plane keeps its own byte and no shift exceeds 7, so one plane never spills
            // into the next.
            bits |= m_planeBits[pixels[k]] << (7 - k);
        }
        store(byteIndex, bits);
    }
    // In the last partial byte and in every padding byte, positions past width take the last
    // pixel's index.
    const std::uint8_t last = in[width - 1];
    for (std::size_t byteIndex = fullBytes; byteIndex < m_bytesPerLine; ++byteIndex) {
        std::uint32_t bits = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const std::size_t x = byteIndex * 8 + k;
            bits |= m_planeBits[x < width ? in[x] : last] << (7 - k);
        }
        store(byteIndex, bits);
    }
}

void RowPacker::packPackedPixels(std::span<const std::uint8_t> row, std::uint8_t* scanline) const {
    const std::size_t width = row.size();
    const unsigned bits = m_layout.bitsPerPixel;
    // 2-bit layouts put 4 pixels in a byte and 4-bit layouts put 2; the first pixel takes the
    // highest bits.
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    const unsigned last = m_map[row[width - 1]];
    for (std::size_t byteIndex = 0; byteIndex < m_bytesPerLine; ++byteIndex) {
        unsigned acc = 0;
        const std::size_t first = byteIndex * perByte;
        for (unsigned k = 0; k < perByte; ++k) {
            const std::size_t x = first + k;
            const unsigned value = x < width ? m_map[row[x]] : last;
            // In a 4-bit layout, mapped values 3 then 10 give (3 << 4) | 10 = 0x3A. The mask drops
            // any map bits the layout cannot hold.
            acc = (acc << bits) | (value & mask);
        }
        scanline[byteIndex] = static_cast<std::uint8_t>(acc);
    }
}

void unpackIndexedRow(std::span<const std::uint8_t> scanline, PcxLayout layout,
                      std::size_t bytesPerLine, std::span<std::uint8_t> values) {
    const std::size_t width = values.size();
    if (layout.bitsPerPixel == 8) {
        // An 8-bit row is the scanline's first width bytes; any padding after them is skipped.
        std::copy_n(scanline.begin(), width, values.begin());
        return;
    }
    if (layout.bitsPerPixel == 1) {
        // Eight pixels at a time: each plane byte spreads to one bit in eight bytes.
        const std::size_t fullBytes = width / 8;
        for (std::size_t byteIndex = 0; byteIndex < fullBytes; ++byteIndex) {
            std::uint64_t pixels = 0;
            for (unsigned plane = 0; plane < layout.planes; ++plane) {
                // Each table byte is 0 or 1, so shifting by plane puts plane p's bit at bit p of
                // every pixel. For example, 0x80 in both plane 0 and plane 1 gives pixel 0 the
                // value 3.
                pixels |= kBitSpread[scanline[plane * bytesPerLine + byteIndex]] << plane;
            }
            std::memcpy(values.data() + byteIndex * 8, &pixels, sizeof pixels);
        }
        // Pixels after the last whole byte are read one bit per plane.
        for (std::size_t x = fullBytes * 8; x < width; ++x) {
            unsigned value = 0;
            for (unsigned plane = 0; plane < layout.planes; ++plane) {
                const unsigned byte = scanline[plane * bytesPerLine + x / 8];
                value |= ((byte >> (7 - x % 8)) & 1u) << plane;
            }
            values[x] = static_cast<std::uint8_t>(value);
        }
        return;
    }
    const unsigned bits = layout.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        // In a 2-bit layout, x % 4 of 0 gives shift 6 and 3 gives shift 0. In a 4-bit layout, even
        // x gives shift 4 and odd x gives shift 0.
        const unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
        values[x] = static_cast<std::uint8_t>((unsigned{scanline[x / perByte]} >> shift) & mask);
    }
}

} // namespace nconv::detail
