// The colours of an image with their pixel counts: what the quantiser's first stage hands to its
// palette search.
#pragma once

#include "nconv/Image.h"

#include <cstdint>
#include <vector>

namespace nconv {

/// One histogram entry: a colour and how many pixels it stands for.
struct HistogramEntry {
    /// The exact colour, or the lowest corner of the cell when the histogram is coarse.
    Rgb color;
    std::uint32_t count = 0;
};

/// The colours of an image with their pixel counts. Images with very many distinct colours are
/// counted on a coarser grid so the memory stays bounded; then each entry is a cell of
/// 2^(8 - bitsPerChannel) values per channel.
struct ColorHistogram {
    int bitsPerChannel = 8;
    std::vector<HistogramEntry> entries;
    /// Empty, or per entry the summed weight of its pixels by how much an error shows there
    /// (more in flat areas than in busy texture); the palette search shares its entries out
    /// among the regions of colours by it.
    std::vector<std::uint32_t> importance;
    std::uint64_t pixelCount = 0;
    [[nodiscard]] bool isExact() const { return bitsPerChannel == 8; }
};

} // namespace nconv
