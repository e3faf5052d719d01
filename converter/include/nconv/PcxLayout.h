// How a PCX file stores its pixels: bits per pixel in each plane, and the number of planes.
#pragma once

#include <cstdint>

namespace nconv {

struct PcxLayout {
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    friend bool operator==(const PcxLayout&, const PcxLayout&) = default;

    /// Palette entries the layout can address (0 for the true-colour layouts).
    [[nodiscard]] constexpr unsigned paletteSize() const {
        if (planes >= 3 && bitsPerPixel == 8) {
            return 0;
        }
        return 1u << (bitsPerPixel * planes);
    }
    /// True for 8 bits x 3 planes and 8 bits x 4 planes.
    [[nodiscard]] constexpr bool isTrueColour() const { return bitsPerPixel == 8 && planes >= 3; }
};

/// Every layout real programs write: 1 bit x 1 to 4 planes, 2 and 4 bits packed, 8 bits x 1,
/// 3 or 4 planes.
[[nodiscard]] constexpr bool isKnownLayout(PcxLayout layout) {
    switch (layout.bitsPerPixel) {
    case 1:
        return layout.planes >= 1 && layout.planes <= 4;
    case 2:
    case 4:
        return layout.planes == 1;
    case 8:
        return layout.planes == 1 || layout.planes == 3 || layout.planes == 4;
    default:
        return false;
    }
}

inline constexpr PcxLayout kLayout1x1{1, 1};
inline constexpr PcxLayout kLayout1x2{1, 2};
inline constexpr PcxLayout kLayout1x4{1, 4};
inline constexpr PcxLayout kLayout8x1{8, 1};
inline constexpr PcxLayout kLayout8x3{8, 3};

} // namespace nconv
