// The 128-byte PCX file header as plain fields, and its conversion to and from bytes.
#pragma once

#include "nconv/PcxLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv::detail {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::uint8_t kManufacturer = 0x0A;
inline constexpr std::uint8_t kVgaPaletteMarker = 0x0C;
// One marker byte followed by 256 RGB triples: 1 + 768 = 769 bytes.
inline constexpr std::size_t kVgaPaletteBlockSize = 1 + 256 * 3;

// The defaults describe an empty 8-bit, single-plane, version 5 image with encoding 1. The extents
// and bytesPerLine stay 0 until a caller sets them, and no field is checked against another.
struct PcxHeader {
    std::uint8_t manufacturer = kManufacturer;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bitsPerPixel = 8;
    std::uint16_t xMin = 0;
    std::uint16_t yMin = 0;
    std::uint16_t xMax = 0;
    std::uint16_t yMax = 0;
    std::uint16_t hDpi = 72;
    std::uint16_t vDpi = 72;
    std::array<std::uint8_t, 48> colormap{};
    std::uint8_t reserved = 0;
    std::uint8_t planes = 1;
    std::uint16_t bytesPerLine = 0;
    std::uint16_t paletteInfo = 1;
    std::uint16_t hScreenSize = 0;
    std::uint16_t vScreenSize = 0;

    // Only bitsPerPixel and planes decide the layout; version and encoding play no part in it.
    [[nodiscard]] PcxLayout layout() const { return {bitsPerPixel, planes}; }
};

[[nodiscard]] PcxHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
[[nodiscard]] std::array<std::uint8_t, kHeaderSize> serializeHeader(const PcxHeader& header);

} // namespace nconv::detail
