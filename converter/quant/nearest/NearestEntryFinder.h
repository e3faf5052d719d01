// The exact nearest entry of a final palette for one colour at a time: first among the
// neighbours of an entry believed to be near (the previous pixel's, say), which settles nearly
// every colour in a few steps, and only failing that by the search over the whole palette.
#pragma once

#include "nconv/Image.h"
#include "nearest/CentreNeighbours.h"
#include "nearest/NearestEntrySearch.h"
#include "workers/WorkerTeam.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nconv::quant {

class NearestEntryFinder {
public:
    /// palette holds 1 to 256 colours; the neighbour lists are built on team.
    NearestEntryFinder(const std::vector<Rgb>& palette, WorkerTeam& team)
        : m_search(searchOverPalette(palette)) {
        m_entries.reserve(palette.size());
        for (const Rgb& color : palette) {
            m_entries.push_back({static_cast<double>(color.r), static_cast<double>(color.g),
                                 static_cast<double>(color.b)});
        }
        m_neighbours.reset(m_entries, team);
    }
    // The neighbour lists point at m_entries.
    NearestEntryFinder(const NearestEntryFinder&) = delete;
    NearestEntryFinder& operator=(const NearestEntryFinder&) = delete;

    /// The index of the entry nearest to (r, g, b), ties to the lower index; hint is any entry.
    [[nodiscard]] unsigned nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   unsigned hint) const {
        const std::array<double, 3>& own = m_entries[hint];
        const double dr = own[0] - r;
        const double dg = own[1] - g;
        const double db = own[2] - b;
        const double ownSquared = dr * dr + dg * dg + db * db;
        const CentreNeighbours::Result near = m_neighbours.nearestTwo(
            {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)}, hint,
            ownSquared, std::sqrt(ownSquared));
        return near.found ? near.index : m_search.nearest(r, g, b, hint).index;
    }

private:
    NearestEntrySearch<std::int64_t> m_search;
    std::vector<std::array<double, 3>> m_entries;
    CentreNeighbours m_neighbours;
};

} // namespace nconv::quant
