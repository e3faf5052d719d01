// The exact nearest entry by a weighted distance, one colour at a time, as NearestEntryFinder
// answers for the plain one. It has no neighbour lists: those measure plain distances.
#pragma once

#include "nconv/Image.h"
#include "nearest/NearestEntrySearch.h"
#include "nearest/PaddedPalette.h"

#include <array>
#include <cstdint>
#include <vector>

namespace nconv::quant {

class WeightedEntryFinder {
public:
    WeightedEntryFinder(const std::vector<Rgb>& palette, ChannelWeights weights) {
        std::vector<std::array<std::int64_t, 3>> entries;
        std::vector<std::array<double, 3>> colours;
        for (const Rgb& c : palette) {
            entries.push_back({c.r, c.g, c.b});
            colours.push_back(
                {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b)});
        }
        m_search.resetWeighted(entries,
                               principalAxis(colours, std::vector<double>(colours.size(), 1.0)),
                               {weights.r, weights.g, weights.b});
    }

    [[nodiscard]] unsigned nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   unsigned hint) const {
        return m_search.nearest(r, g, b, hint).index;
    }

private:
    NearestEntrySearch<std::int64_t, true> m_search;
};

} // namespace nconv::quant
