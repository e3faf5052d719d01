// Reading PCX files: every layout real programs write, with every size checked before any
// allocation.
//
// Decoded-size limit: an image may hold at most DecodeLimits::maxPixels pixels (default 2^28,
// about 268 million, e.g. 16384 x 16384) and its decoded pixels, plus one scanline, may take at
// most DecodeLimits::maxBytes bytes (default 1 GiB; a true-colour pixel takes 3 bytes, 4 with
// a fourth plane, a palette pixel 1). Files over either limit fail with PcxError::TooLarge
// before anything is allocated. A file that cannot hold the data its header promises (run-
// length data expands at most 31.5 times) fails with PcxError::Truncated, also up front.
//
// A file may be decoded whole from memory or read in parts from a ByteSource; both give the same
// result. Read in parts, the decoder holds one part of 256 KiB besides the decoded image and one
// scanline, and the palette block is read where it lies.
#pragma once

#include "nconv/ByteSource.h"
#include "nconv/Image.h"
#include "nconv/PcxError.h"
#include "nconv/PcxLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nconv {

struct DecodeLimits {
    std::uint64_t maxPixels = std::uint64_t{1} << 28;
    std::uint64_t maxBytes = std::uint64_t{1} << 30;
};

/// What the header says, after checking that it describes a readable image.
struct PcxInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PcxLayout layout;
    std::uint8_t version = 0;
    std::uint8_t encoding = 0; ///< 0 raw; every other value is read as run-length data
    std::uint16_t bytesPerLine = 0;
    std::uint16_t hDpi = 0;
    std::uint16_t vDpi = 0;
    /// Bytes the decoded pixels need (see the limits above).
    std::uint64_t decodedBytes = 0;
    /// Filled by decodePcx: where the pixel data ended, where the 256-colour palette block
    /// starts (0 when there is none), and whether a run went on past the end of a scanline.
    std::size_t dataEnd = 0;
    std::size_t vgaPaletteOffset = 0;
    bool runsCrossScanlines = false;
};

struct DecodedPcx {
    PcxError error = PcxError::None;
    PcxInfo info;
    /// Palette layouts (up to 8 bits x 1 plane): indices and a palette of layout.paletteSize()
    /// entries, so every index has a colour.
    IndexedImage indexed;
    /// True-colour layouts: the first three planes.
    RgbImage rgb;
    /// 8 bits x 4 planes only: the fourth plane, read as opacity (255 = opaque).
    std::vector<std::uint8_t> alpha;

    [[nodiscard]] bool ok() const { return error == PcxError::None; }
    [[nodiscard]] bool isTrueColour() const { return info.layout.isTrueColour(); }
};

/// Reads and checks the header only; cheap, allocates nothing.
[[nodiscard]] PcxError readPcxInfo(std::span<const std::uint8_t> file, PcxInfo& info,
                                   const DecodeLimits& limits = {});
[[nodiscard]] PcxError readPcxInfo(ByteSource& file, PcxInfo& info,
                                   const DecodeLimits& limits = {});

/// Decodes a file. On error only `error` (and `info` as far as it was read) is set. A source
/// that stops giving bytes before its size() decodes as a file of that length: Truncated or
/// MissingPalette.
[[nodiscard]] DecodedPcx decodePcx(std::span<const std::uint8_t> file,
                                   const DecodeLimits& limits = {});
[[nodiscard]] DecodedPcx decodePcx(ByteSource& file, const DecodeLimits& limits = {});

/// True when file, which decoded without error, has a form that the other common decoders
/// read back with the same pixels as ours: version 5, run-length encoded, a palette layout
/// of 1 bit x 2 or 4 planes or 8 bits x 1 plane with the row length and palette placement
/// they all accept, and no run crossing a scanline end.
[[nodiscard]] bool readsAlikeEverywhere(std::span<const std::uint8_t> file,
                                        const DecodedPcx& decoded);
/// The same for a file decoded in parts; reads its header again.
[[nodiscard]] bool readsAlikeEverywhere(ByteSource& file, const DecodedPcx& decoded);

/// The colours of a decoded image as 3 bytes per pixel; for 8 bits x 4 planes the colour is
/// laid over a white background by its opacity, since the written formats have no opacity.
[[nodiscard]] RgbImage toRgb(const DecodedPcx& decoded);
/// As above, reusing the decoded true-colour pixels instead of copying them.
[[nodiscard]] RgbImage toRgb(DecodedPcx&& decoded);

} // namespace nconv
