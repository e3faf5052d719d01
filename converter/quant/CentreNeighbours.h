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

    /// Builds the lists, a batch of centres per job on team.
    void reset(const std::vector<std::array<double, 3>>& centres, WorkerTeam& team) {
        m_centres = &centres;
        const std::size_t count = centres.size();
        if (count == 0) {
            m_listLength = 0;
            return;
        }
        m_listLength = std::min(kListLength, count - 1);
        m_lists.resize(count * m_listLength);
        m_beyondList.assign(count, std::numeric_limits<double>::infinity());
        m_scratch.resize(team.size());
        // Centres move less and less from one reset to the next, so the last order is nearly
        // right and an insertion sort mends it in about one pass.
        const bool reuseOrder = m_orderFor == count;
        m_order.resize(count * (count - 1));
        m_orderFor = count;
        const std::size_t jobs = (count + kCentresPerJob - 1) / kCentresPerJob;
        team.run(jobs, [&](std::size_t job, unsigned worker) {
            Scratch& scratch = m_scratch[worker];
            const std::size_t end = std::min(count, (job + 1) * kCentresPerJob);
            for (std::size_t a = job * kCentresPerJob; a < end; ++a) {
                listNeighbours(centres, a, reuseOrder, scratch);
            }
        });
    }

    /// Half the distance from each centre to its nearest other one, as the lists know it.
    [[nodiscard]] std::vector<double> halfGaps() const {
        const std::size_t count = m_beyondList.size();
        std::vector<double> gaps(count, std::numeric_limits<double>::infinity());
        if (m_listLength > 0) {
            for (std::size_t k = 0; k < count; ++k) {
                gaps[k] = m_lists[k * m_listLength].distance / 2.0;
            }
        }
        return gaps;
    }

    /// Per centre, the largest of moved over its listed neighbours: after the centres move by
    /// moved, a colour's distance to a listed neighbour of its centre shrank by at most that.
    [[nodiscard]] std::vector<double> largestListedMove(const std::vector<double>& moved) const {
        const std::size_t count = m_beyondList.size();
        std::vector<double> largest(count, 0.0);
        for (std::size_t k = 0; k < count; ++k) {
            const Neighbour* list = m_lists.data() + k * m_listLength;
            for (std::size_t n = 0; n < m_listLength; ++n) {
                largest[k] = std::max(largest[k], moved[list[n].index]);
            }
        }
        return largest;
    }

    /// How far the nearest centre missing from centre k's list is from it (infinite when the
    /// list holds every other centre).
    [[nodiscard]] double beyondList(std::size_t k) const { return m_beyondList[k]; }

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
    // Enough work per job that handing jobs out costs little next to it.
    static constexpr std::size_t kCentresPerJob = 32;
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

    struct Scratch {
        std::vector<Neighbour> nearest;
        std::vector<double> distances;
        std::vector<unsigned> order;
    };

    // Keeps the nearest m_listLength + 1 others in a short sorted row while going through the
    // rest; visited nearest first (last reset's order), hardly any of the rest gets in.
    void listNeighbours(const std::vector<std::array<double, 3>>& centres, std::size_t a,
                        bool reuseOrder, Scratch& scratch) {
        const std::size_t others = centres.size() - 1;
        unsigned* const order = m_order.data() + a * others;
        if (!reuseOrder) {
            for (std::size_t n = 0; n < others; ++n) {
                order[n] = static_cast<unsigned>(n < a ? n : n + 1);
            }
        }
        const auto closer = [](const Neighbour& x, const Neighbour& y) {
            return x.distance < y.distance || (x.distance == y.distance && x.index < y.index);
        };
        const std::size_t kept = std::min(others, m_listLength + 1);
        std::vector<Neighbour>& nearest = scratch.nearest;
        nearest.clear();
        scratch.distances.resize(others);
        for (std::size_t n = 0; n < others; ++n) {
            const Neighbour candidate{squaredDistance(centres[a], centres[order[n]]), order[n]};
            scratch.distances[n] = candidate.distance;
            if (nearest.size() == kept && !closer(candidate, nearest.back())) {
                continue;
            }
            if (nearest.size() == kept) {
                nearest.pop_back();
            }
            nearest.insert(std::upper_bound(nearest.begin(), nearest.end(), candidate, closer),
                           candidate);
        }
        // The kept ones lead next time's order; the rest keep their order behind them.
        scratch.order.clear();
        for (const Neighbour& k : nearest) {
            scratch.order.push_back(k.index);
        }
        const Neighbour furthestKept = nearest.back();
        for (std::size_t n = 0; n < others; ++n) {
            if (closer(furthestKept, Neighbour{scratch.distances[n], order[n]})) {
                scratch.order.push_back(order[n]);
            }
        }
        std::copy(scratch.order.begin(), scratch.order.end(), order);
        if (m_listLength < nearest.size()) {
            m_beyondList[a] = std::sqrt(nearest[m_listLength].distance);
        }
        Neighbour* list = m_lists.data() + a * m_listLength;
        for (std::size_t n = 0; n < m_listLength; ++n) {
            list[n] = Neighbour{std::sqrt(nearest[n].distance), nearest[n].index};
        }
    }

    const std::vector<std::array<double, 3>>* m_centres = nullptr;
    std::size_t m_listLength = 0;
    std::vector<Neighbour> m_lists;
    std::vector<double> m_beyondList;
    // Per centre, the other centres from nearest to furthest at the last reset.
    std::vector<unsigned> m_order;
    std::size_t m_orderFor = 0;
    // One per worker, kept between resets.
    std::vector<Scratch> m_scratch;
};

} // namespace nconv::quant
