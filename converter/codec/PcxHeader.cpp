// Little-endian field access for the PCX header.
#include "PcxHeader.h"

#include <algorithm>

namespace nconv::detail {
namespace {

// Low byte first: bytes 0x34 then 0x12 at offset give 0x1234. Because the span has a fixed extent,
// offset + 1 must stay below kHeaderSize.
std::uint16_t readU16(std::span<const std::uint8_t, kHeaderSize> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The inverse of readU16: 0x1234 stores 0x34 at offset and 0x12 in the byte after it.
void writeU16(std::array<std::uint8_t, kHeaderSize>& bytes, std::size_t offset,
              std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

// Copies each field from its fixed offset without checking any value, so any 128 bytes parse.
// Bytes 74 to 127 are never read.
PcxHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    PcxHeader header;
    header.manufacturer = bytes[0];
    header.version = bytes[1];
    header.encoding = bytes[2];
    header.bitsPerPixel = bytes[3];
    header.xMin = readU16(bytes, 4);
    header.yMin = readU16(bytes, 6);
    header.xMax = readU16(bytes, 8);
    header.yMax = readU16(bytes, 10);
    header.hDpi = readU16(bytes, 12);
    header.vDpi = readU16(bytes, 14);
    // The 48-byte colormap fills offsets 16 to 63, which is why reserved sits at 64.
    std::copy_n(bytes.begin() + 16, header.colormap.size(), header.colormap.begin());
    header.reserved = bytes[64];
    header.planes = bytes[65];
    header.bytesPerLine = readU16(bytes, 66);
    header.paletteInfo = readU16(bytes, 68);
    header.hScreenSize = readU16(bytes, 70);
    header.vScreenSize = readU16(bytes, 72);
    return header;
}

std::array<std::uint8_t, kHeaderSize> serializeHeader(const PcxHeader& header) {
    // The buffer starts zeroed, so bytes 74 to 127 are always written as zero. Every field
    // survives parseHeader followed by serializeHeader, but whatever those trailing bytes held is
    // lost.
    std::array<std::uint8_t, kHeaderSize> bytes{};
    bytes[0] = header.manufacturer;
    bytes[1] = header.version;
    bytes[2] = header.encoding;
    bytes[3] = header.bitsPerPixel;
    writeU16(bytes, 4, header.xMin);
    writeU16(bytes, 6, header.yMin);
    writeU16(bytes, 8, header.xMax);
    writeU16(bytes, 10, header.yMax);
    writeU16(bytes, 12, header.hDpi);
    writeU16(bytes, 14, header.vDpi);
    std::copy(header.colormap.begin(), header.colormap.end(), bytes.begin() + 16);
    bytes[64] = header.reserved;
    bytes[65] = header.planes;
    writeU16(bytes, 66, header.bytesPerLine);
    writeU16(bytes, 68, header.paletteInfo);
    writeU16(bytes, 70, header.hScreenSize);
    writeU16(bytes, 72, header.vScreenSize);
    return bytes;
}

} // namespace nconv::detail
