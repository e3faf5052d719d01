// Palette clean-up and reordering so that run-length encoding costs as little as possible.
#pragma once

#include "nconv/Image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace nconv::detail {

using IndexMap = std::array<std::uint8_t, 256>;

/// The palette with unused entries dropped and equal colours merged, in order of first use.
struct CompactPalette {
    IndexMap remap{}; ///< image index -> compact index
    std::vector<Rgb> palette;
    bool merged = false; ///< whether two used entries had the same colour
};

/// image must be valid (every index below palette.size()).
[[nodiscard]] CompactPalette compactPalette(const IndexedImage& image);
/// The same from the number of pixels of each image index (zero: unused).
[[nodiscard]] CompactPalette compactPalette(const std::vector<Rgb>& palette,
                                            const std::array<std::uint64_t, 256>& pixels);

/// How often each compact index appears, and how often it forms a run of one pixel (after runs
/// are cut at 63 and at row ends), the only case where an index of 0xC0 or more costs extra.
/// With the runs of two or more pixels this gives the exact run-length encoded size of one byte
/// per pixel in any palette order, for rows as they are and for rows padded by one pixel.
struct ColourUse {
    std::array<std::uint64_t, 256> pixels{};
    std::array<std::uint64_t, 256> isolated{};
    std::uint64_t longRuns = 0;
    /// The same counts when every row carries one more copy of its last pixel.
    std::array<std::uint64_t, 256> isolatedPadded{};
    std::uint64_t longRunsPadded = 0;
};

[[nodiscard]] ColourUse countUse(const IndexedImage& image, const IndexMap& remap);

/// Counts by image index carried over to compact indices. Exact only when no colours were
/// merged: runs of image indices are then the runs of compact indices.
[[nodiscard]] ColourUse renumberUse(const ColourUse& use, const IndexMap& remap);

/// Run-length encoded bytes of the pixel data at one byte per pixel, written index
/// order[compact index], each row padded by one pixel or not.
[[nodiscard]] std::uint64_t bytePerPixelDataSize(const ColourUse& use, const IndexMap& order,
                                                 bool padded);

/// Permutation compact index -> written index: the most often isolated colours first, so they
/// land below 0xC0.
[[nodiscard]] IndexMap orderByIsolated(const ColourUse& use, std::size_t count);
/// Permutation compact index -> written index: the most frequent colour first, so a
/// background makes plane rows of zero bytes.
[[nodiscard]] IndexMap orderByFrequency(const ColourUse& use, std::size_t count);

} // namespace nconv::detail
