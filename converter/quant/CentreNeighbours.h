// Each k-means centre's nearest other centres, sorted by distance: a colour near its current
// centre can only be nearer to centres close to that one, so a search through this short list
// replaces most scans of the whole palette.
#pragma once

#include "WorkerTeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace nconv::quant {

class CentreNeighbours {
public:
    struct Result {
        bool found = false; ///< false: the list was too short to be sure; search everything
        unsigned index = 0;
        double distance = 0.0;    ///< squared, to the nearest centre
        double secondBound = 0.0; ///< squared, at most the distance to the second-nearest
    };

    /// Builds the lists, one centre per job on team.
    void reset(const std::vector<std::array<double, 3>>& centres, WorkerTeam& team) {
        m_centres = &centres;
        const std::size_t count = centres.size();
        m_listLength = std::min(kListLength, count - 1);
        m_lists.assign(count * m_listLength, Neighbour{});
        m_beyondList.assign(count, std::numeric_limits<double>::infinity());
        team.run(count, [&](std::size_t a, unsigned) {
            std::vector<Neighbour> row;
            row.reserve(count - 1);
            for (std::size_t b = 0; b < count; ++b) {
                if (b != a) {
                    row.push_back(Neighbour{squaredDistance(centres[a], centres[b]),
                                            static_cast<unsigned>(b)});
                }
            }
            const auto closer = [](const Neighbour& x, const Neighbour& y) {
                return x.distance < y.distance || (x.distance == y.distance && x.index < y.index);
            };
            const auto listEnd = row.begin() + static_cast<std::ptrdiff_t>(m_listLength);
            if (m_listLength < row.size()) {
                std::nth_element(row.begin(), listEnd, row.end(), closer);
                m_beyondList[a] = std::sqrt(listEnd->distance);
            }
            std::sort(row.begin(), listEnd, closer);
            Neighbour* list = m_lists.data() + a * m_listLength;
            for (auto entry = row.begin(); entry != listEnd; ++entry) {
                *list++ = Neighbour{std::sqrt(entry->distance), entry->index};
            }
        });
    }

    /// The nearest centre to position, searching the neighbours of own (the centre the colour
    /// belonged to); ties go to the lower index. Distances are squared, as PaletteSearch's.
    [[nodiscard]] Result nearestTwo(const std::array<double, 3>& position, unsigned own) const {
        const std::vector<std::array<double, 3>>& centres = *m_centres;
        const double ownSquared = squaredDistance(centres[own], position);
        const double toOwn = std::sqrt(ownSquared);
        Result result{true, own, ownSquared, std::numeric_limits<double>::infinity()};
        const Neighbour* list = m_lists.data() + std::size_t{own} * m_listLength;
        for (std::size_t n = 0; n < m_listLength; ++n) {
            const Neighbour& neighbour = list[n];
            // Every centre from here on is at least neighbour.distance - toOwn away.
            if (beyond(neighbour.distance - toOwn, result.secondBound)) {
                return result;
            }
            const double d = squaredDistance(centres[neighbour.index], position);
            if (d < result.distance || (d == result.distance && neighbour.index < result.index)) {
                result.secondBound = result.distance;
                result.index = neighbour.index;
                result.distance = d;
            } else if (d < result.secondBound) {
                result.secondBound = d;
            }
        }
        const double reach = m_beyondList[own] - toOwn;
        if (!beyond(reach, result.distance)) {
            result.found = false;
            return result;
        }
        result.secondBound = std::min(result.secondBound, reach * reach);
        return result;
    }

private:
    static constexpr std::size_t kListLength = 24;
    static constexpr double kSlack = 1e-9;

    struct Neighbour {
        double distance = 0.0;
        unsigned index = 0;
    };

    static double squaredDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
        const double dx = a[0] - b[0];
        const double dy = a[1] - b[1];
        const double dz = a[2] - b[2];
        return dx * dx + dy * dy + dz * dz;
    }
    static double distanceBetween(const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::sqrt(squaredDistance(a, b));
    }
    // True when a distance of at least reach is surely beyond squaredLimit; the slack keeps
    // rounding from dropping an exact tie.
    static bool beyond(double reach, double squaredLimit) {
        const double limit = std::sqrt(squaredLimit);
        return reach > limit * (1.0 + kSlack) + kSlack;
    }

    const std::vector<std::array<double, 3>>* m_centres = nullptr;
    std::size_t m_listLength = 0;
    std::vector<Neighbour> m_lists;
    std::vector<double> m_beyondList;
};

} // namespace nconv::quant
