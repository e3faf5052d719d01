// Building the cells' entry lists, and the search through one list.
#include "nearest/WeightedEntryFinder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace nconv::quant {

namespace {

constexpr int kCellSide = 16;
constexpr std::size_t kSides = 16;

// Per channel and cell position, the weighted squared gap from every entry to the nearest and
// to the farthest level of that slab of cells, entries side by side: a cell's gaps are then the
// sums of three rows, which the compiler does for several entries at once.
struct GapRows {
    std::array<std::array<std::vector<std::int32_t>, kSides>, 3> nearest;
    std::array<std::array<std::vector<std::int32_t>, kSides>, 3> farthest;
};

GapRows gapRows(const std::vector<Rgb>& palette, const std::array<std::int32_t, 3>& weights) {
    GapRows rows;
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t k = 0; k < kSides; ++k) {
            const int lo = static_cast<int>(k) * kCellSide;
            const int hi = lo + kCellSide - 1;
            rows.nearest[c][k].resize(palette.size());
            rows.farthest[c][k].resize(palette.size());
            for (std::size_t e = 0; e < palette.size(); ++e) {
                const int v = c == 0 ? palette[e].r : c == 1 ? palette[e].g : palette[e].b;
                const int near = v < lo ? lo - v : v > hi ? v - hi : 0;
                const int far = std::max(std::abs(v - lo), std::abs(v - hi));
                rows.nearest[c][k][e] = weights[c] * near * near;
                rows.farthest[c][k][e] = weights[c] * far * far;
            }
        }
    }
    return rows;
}

} // namespace

WeightedEntryFinder::WeightedEntryFinder(const std::vector<Rgb>& palette, ChannelWeights weights)
    : m_entries(palette), m_weights(weights) {
    const std::size_t count = palette.size();
    const GapRows rows = gapRows(palette, {weights.r, weights.g, weights.b});
    m_starts.reserve(kSides * kSides * kSides + 1);
    m_starts.push_back(0);
    std::vector<std::int32_t> near(count);
    for (std::size_t i = 0; i < kSides; ++i) {
        for (std::size_t j = 0; j < kSides; ++j) {
            for (std::size_t k = 0; k < kSides; ++k) {
                const std::int32_t* nr = rows.nearest[0][i].data();
                const std::int32_t* ng = rows.nearest[1][j].data();
                const std::int32_t* nb = rows.nearest[2][k].data();
                const std::int32_t* fr = rows.farthest[0][i].data();
                const std::int32_t* fg = rows.farthest[1][j].data();
                const std::int32_t* fb = rows.farthest[2][k].data();
                std::int32_t reach = std::numeric_limits<std::int32_t>::max();
                for (std::size_t e = 0; e < count; ++e) {
                    near[e] = nr[e] + ng[e] + nb[e];
                    reach = std::min(reach, fr[e] + fg[e] + fb[e]);
                }
                const std::size_t start = m_candidates.size();
                for (std::size_t e = 0; e < count; ++e) {
                    if (near[e] <= reach) {
                        m_candidates.push_back({near[e], static_cast<std::uint8_t>(e)});
                    }
                }
                // Nearest to the cell first: the search stops at the first entry that cannot
                // come nearer than the best so far.
                std::sort(m_candidates.begin() + static_cast<std::ptrdiff_t>(start),
                          m_candidates.end(), [](const Candidate& a, const Candidate& b) {
                              return a.gap < b.gap || (a.gap == b.gap && a.index < b.index);
                          });
                m_starts.push_back(static_cast<std::uint32_t>(m_candidates.size()));
            }
        }
    }
}

unsigned WeightedEntryFinder::nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                      unsigned /*hint*/) const {
    const std::size_t cell = (std::size_t{r} >> kCellBits << (2 * kCellBits)) |
                             (std::size_t{g} >> kCellBits << kCellBits) |
                             (std::size_t{b} >> kCellBits);
    unsigned best = 0;
    std::int32_t bestDistance = std::numeric_limits<std::int32_t>::max();
    for (std::uint32_t i = m_starts[cell]; i < m_starts[cell + 1]; ++i) {
        const Candidate candidate = m_candidates[i];
        // No colour of the cell is nearer to this entry, or to any after it, than its gap.
        if (candidate.gap > bestDistance) {
            break;
        }
        const Rgb& entry = m_entries[candidate.index];
        const std::int32_t dr = std::int32_t{entry.r} - r;
        const std::int32_t dg = std::int32_t{entry.g} - g;
        const std::int32_t db = std::int32_t{entry.b} - b;
        const std::int32_t d =
            m_weights.r * dr * dr + m_weights.g * dg * dg + m_weights.b * db * db;
        if (d < bestDistance || (d == bestDistance && candidate.index < best)) {
            bestDistance = d;
            best = candidate.index;
        }
    }
    return best;
}

} // namespace nconv::quant
