// Writing PCX files: the smallest layout other decoders read back exactly, with run-length
// encoding.
#pragma once

#include "nconv/Image.h"
#include "nconv/PcxError.h"
#include "nconv/PcxLayout.h"

#include <cstdint>
#include <vector>

namespace nconv {

/// Images wider or taller than this cannot be written: some readers take the edge fields as
/// signed 16-bit numbers.
inline constexpr std::uint32_t kMaxWriteDimension = 32768;

struct PcxEncodeOptions {
    std::uint16_t hDpi = 72;
    std::uint16_t vDpi = 72;
    /// Off: the pixels as they are, header encoding 0, for printers that refuse run-length
    /// coding. Fewer readers take such files (see the README).
    bool runLength = true;
};

/// Encodes image in whichever of the widely readable layouts (1 bit x 2 planes for up to 4
/// colours, 1 bit x 4 planes for up to 16, 8 bits x 1 plane) gives the smallest file. Palette
/// entries that no pixel uses are dropped, entries with the same colour are merged, and the
/// palette is reordered to make runs cheap; every pixel keeps its colour. Returns an empty
/// vector when checkEncodable(image) reports an error.
[[nodiscard]] std::vector<std::uint8_t> encodePcx(const IndexedImage& image,
                                                  const PcxEncodeOptions& options = {});

/// Encodes true-colour pixels as 8 bits x 3 planes. Returns an empty vector when
/// checkEncodable(image) reports an error.
[[nodiscard]] std::vector<std::uint8_t> encodePcxRgb(const RgbImage& image,
                                                     const PcxEncodeOptions& options = {});

/// Encodes image in exactly the given palette layout (any layout isKnownLayout accepts apart
/// from the true-colour ones), keeping palette order and indices as they are. For tools and
/// tests that need a particular layout; encodePcx is the one for smallest output. Returns an
/// empty vector when the image does not fit the layout.
[[nodiscard]] std::vector<std::uint8_t> encodePcxLayout(const IndexedImage& image, PcxLayout layout,
                                                        const PcxEncodeOptions& options = {});

/// Encodes a black-and-white image as 1 bit x 1 plane: set bits white, header entries 0 black
/// and 1 white. Several readers show 1-bit files that way whatever their header says, so this
/// is the one 1-bit form they all read alike. image.palette must be exactly black then white
/// (entries may go unused); otherwise, or when checkEncodable(image) reports an error, returns
/// an empty vector.
[[nodiscard]] std::vector<std::uint8_t>
encodePcxBlackAndWhite(const IndexedImage& image, const PcxEncodeOptions& options = {});

/// Why encodePcx would refuse image; PcxError::None when it can be written.
[[nodiscard]] PcxError checkEncodable(const IndexedImage& image);
/// Why encodePcxRgb would refuse image; PcxError::None when it can be written.
[[nodiscard]] PcxError checkEncodable(const RgbImage& image);

} // namespace nconv
