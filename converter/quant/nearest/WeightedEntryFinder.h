// The exact nearest entry by a weighted distance, one colour at a time, as NearestEntryFinder
// answers for the plain one. The colour cube is cut into cells, and each cell lists the entries
// that can be nearest to some colour in it: those no farther from the cell than the farthest
// any point of the cell is from the entry that is nearest to all of it. A search then measures
// a handful of entries instead of the whole palette.
#pragma once

#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"

#include <cstdint>
#include <vector>

namespace nconv::quant {

class WeightedEntryFinder {
public:
    /// palette holds 1 to 256 colours.
    WeightedEntryFinder(const std::vector<Rgb>& palette, ChannelWeights weights);

    /// The index of the entry nearest to (r, g, b), ties to the lower index; the hint is not
    /// needed (it is there to answer as NearestEntryFinder does).
    [[nodiscard]] unsigned nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   unsigned hint) const;

private:
    static constexpr unsigned kCellBits = 4; ///< 16 levels a side, 4096 cells

    struct Candidate {
        std::int32_t gap; ///< weighted squared distance from the entry to the cell
        std::uint8_t index;
    };

    std::vector<Rgb> m_entries;
    ChannelWeights m_weights;
    /// Cell c lists m_candidates[m_starts[c]] to m_candidates[m_starts[c + 1]], nearest first.
    std::vector<std::uint32_t> m_starts;
    std::vector<Candidate> m_candidates;
};

} // namespace nconv::quant
