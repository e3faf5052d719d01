// Each k-means centre's nearest other centres, sorted by distance: a colour near its current
// centre can only be nearer to centres close to that one, so a search through this short list
// replaces most scans of the whole palette.
#pragma once

#include "workers/WorkerTeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NCONV_NEIGHBOUR_LANES_SSE2 1
#endif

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
        m_lanes.resize(count * kLaneFloats);
        m_beyondList.assign(count, std::numeric_limits<double>::infinity());
        m_scratch.resize(team.size());
        sortAlongAxis(centres);
        const std::size_t jobs = (count + kCentresPerJob - 1) / kCentresPerJob;
        team.run(jobs, [&](std::size_t job, unsigned worker) {
            Scratch& scratch = m_scratch[worker];
            const std::size_t end = std::min(count, (job + 1) * kCentresPerJob);
            for (std::size_t a = job * kCentresPerJob; a < end; ++a) {
                listBySweep(centres, a, scratch);
                storeList(a, scratch);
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
    /// belonged to); ties go to the lower index. Distances are squared, as NearestEntrySearch's.
    /// ownSquared is position's squared distance to own and toOwn its root. The whole list is
    /// measured at once in single precision, without a branch per neighbour: exact for
    /// whole-number centres and positions (a palette in bytes), and off by rounding only for the
    /// moving centres of the palette search, where a near miss costs nothing but a little error.
    [[nodiscard]] Result nearestTwo(const std::array<double, 3>& position, unsigned own,
                                    double ownSquared, double toOwn) const {
        const Neighbour* list = m_lists.data() + std::size_t{own} * m_listLength;
        const LaneMatch listed =
            measureLanes(m_lanes.data() + std::size_t{own} * kLaneFloats, position);
        Result result{true, own, ownSquared, std::numeric_limits<double>::infinity()};
        if (listed.nearest < std::numeric_limits<float>::infinity()) {
            // Several neighbours at the same distance go to the lowest index.
            unsigned index = list[lowestBit(listed.atNearest)].index;
            for (std::uint32_t rest = listed.atNearest & (listed.atNearest - 1); rest != 0;
                 rest &= rest - 1) {
                index = std::min(index, list[lowestBit(rest)].index);
            }
            const double nearest = listed.nearest;
            if (nearest < result.distance || (nearest == result.distance && index < own)) {
                result.secondBound = std::min<double>(result.distance, listed.second);
                result.index = index;
                result.distance = nearest;
            } else {
                result.secondBound = nearest;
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
    // Per centre, its list's x, y and z in single precision, a lane block each.
    static constexpr std::size_t kLaneFloats = 3 * kListLength;
    // Where a list is shorter, its empty places stand this far off, which squares to infinity.
    static constexpr float kFarAway = 1e30F;

    struct LaneMatch {
        /// The least squared distance to a listed neighbour, and the next one up (equal when
        /// several neighbours share the least).
        float nearest = 0.0F;
        float second = 0.0F;
        /// One bit per list place whose neighbour is at the least distance.
        std::uint32_t atNearest = 0;
    };

    static unsigned lowestBit(std::uint32_t bits) {
#if defined(__GNUC__) || defined(__clang__)
        return static_cast<unsigned>(__builtin_ctz(bits));
#else
        unsigned place = 0;
        for (; (bits & 1U) == 0; bits >>= 1) {
            ++place;
        }
        return place;
#endif
    }

    // The squared distances from position to a list's neighbours, the two least and where the
    // least are.
    static LaneMatch measureLanes(const float* lanes, const std::array<double, 3>& position) {
        const auto x = static_cast<float>(position[0]);
        const auto y = static_cast<float>(position[1]);
        const auto z = static_cast<float>(position[2]);
        constexpr float kNone = std::numeric_limits<float>::infinity();
        LaneMatch match;
#ifdef NCONV_NEIGHBOUR_LANES_SSE2
        constexpr std::size_t kGroups = kListLength / 4;
        const __m128 px = _mm_set1_ps(x);
        const __m128 py = _mm_set1_ps(y);
        const __m128 pz = _mm_set1_ps(z);
        const __m128 none = _mm_set1_ps(kNone);
        __m128 squared[kGroups];
        __m128 least = none;
        for (std::size_t g = 0; g < kGroups; ++g) {
            const __m128 dx = _mm_sub_ps(_mm_loadu_ps(lanes + 4 * g), px);
            const __m128 dy = _mm_sub_ps(_mm_loadu_ps(lanes + kListLength + 4 * g), py);
            const __m128 dz = _mm_sub_ps(_mm_loadu_ps(lanes + 2 * kListLength + 4 * g), pz);
            squared[g] =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            least = _mm_min_ps(least, squared[g]);
        }
        const auto leastOf = [](__m128 v) {
            v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
            v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
            return v;
        };
        least = leastOf(least);
        match.nearest = _mm_cvtss_f32(least);
        __m128 rest = none;
        for (std::size_t g = 0; g < kGroups; ++g) {
            const __m128 at = _mm_cmpeq_ps(squared[g], least);
            match.atNearest |= static_cast<std::uint32_t>(_mm_movemask_ps(at)) << (4 * g);
            rest = _mm_min_ps(rest, _mm_or_ps(_mm_and_ps(at, none), _mm_andnot_ps(at, squared[g])));
        }
        match.second = _mm_cvtss_f32(leastOf(rest));
#else
        std::array<float, kListLength> squared;
        match.nearest = kNone;
        for (std::size_t n = 0; n < kListLength; ++n) {
            const float dx = lanes[n] - x;
            const float dy = lanes[kListLength + n] - y;
            const float dz = lanes[2 * kListLength + n] - z;
            squared[n] = dx * dx + dy * dy + dz * dz;
            match.nearest = std::min(match.nearest, squared[n]);
        }
        match.second = kNone;
        for (std::size_t n = 0; n < kListLength; ++n) {
            const bool at = squared[n] == match.nearest;
            match.atNearest |= at ? std::uint32_t{1} << n : 0U;
            match.second = at ? match.second : std::min(match.second, squared[n]);
        }
#endif
        if ((match.atNearest & (match.atNearest - 1)) != 0) {
            match.second = match.nearest;
        }
        return match;
    }

    // Enough work per job that handing jobs out costs little next to it.
    static constexpr std::size_t kCentresPerJob = 32;
    static constexpr double kSlack = 1e-9;
    static constexpr double kStretchSquared = (1.0 + kSlack) * (1.0 + kSlack);
    // 1 / sqrt(3): projections on the unit diagonal are never longer than the distances.
    static constexpr double kUnitDiagonal = 0.57735026918962576;

    struct Neighbour {
        double distance = 0.0;
        unsigned index = 0;
    };

    static bool closer(const Neighbour& x, const Neighbour& y) {
        return x.distance < y.distance || (x.distance == y.distance && x.index < y.index);
    }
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
        return reach > reachBeyond(squaredLimit);
    }
    static double reachBeyond(double squaredLimit) {
        return std::sqrt(squaredLimit) * (1.0 + kSlack) + kSlack;
    }

    struct Scratch {
        std::vector<Neighbour> nearest;
    };

    // The list and the first centre past it.
    [[nodiscard]] std::size_t keptPerCentre(std::size_t count) const {
        return std::min(count - 1, m_listLength + 1);
    }

    // The centres in order along the diagonal, the direction colours spread most along in
    // most pictures, and where each centre stands in that order.
    void sortAlongAxis(const std::vector<std::array<double, 3>>& centres) {
        const std::size_t count = centres.size();
        m_sorted.resize(count);
        std::vector<unsigned> order(count);
        for (std::size_t k = 0; k < count; ++k) {
            order[k] = static_cast<unsigned>(k);
        }
        const auto along = [&](unsigned k) {
            return (centres[k][0] + centres[k][1] + centres[k][2]) * kUnitDiagonal;
        };
        std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
            const double pa = along(a);
            const double pb = along(b);
            return pa < pb || (pa == pb && a < b);
        });
        m_placeOf.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            m_sorted[i] = Placed{along(order[i]), order[i]};
            m_placeOf[order[i]] = static_cast<unsigned>(i);
        }
    }

    // Keeps the nearest others sorted by (distance, index), which orders them fully whatever
    // order they are met in. The sweep goes out from a along the diagonal, nearest there
    // first, so the cut tightens early; a centre further along the diagonal than the cut is
    // further in space too, and so is every one past it.
    void listBySweep(const std::vector<std::array<double, 3>>& centres, std::size_t a,
                     Scratch& scratch) const {
        const std::size_t count = centres.size();
        const std::size_t kept = keptPerCentre(count);
        std::vector<Neighbour>& nearest = scratch.nearest;
        nearest.resize(kept);
        std::size_t filled = 0;
        const std::array<double, 3>& centre = centres[a];
        const auto consider = [&](std::size_t b) {
            const Neighbour candidate{squaredDistance(centre, centres[b]),
                                      static_cast<unsigned>(b)};
            if (filled == kept) {
                if (!closer(candidate, nearest[kept - 1])) {
                    return;
                }
                --filled;
            }
            std::size_t slot = filled++;
            for (; slot > 0 && closer(candidate, nearest[slot - 1]); --slot) {
                nearest[slot] = nearest[slot - 1];
            }
            nearest[slot] = candidate;
        };
        const std::size_t place = m_placeOf[a];
        const double here = m_sorted[place].along;
        // The cut, squared, past which no centre can enter the list.
        const auto outOfReach = [&](double along) {
            const double gap = along - here;
            return filled == kept &&
                   gap * gap > nearest[kept - 1].distance * kStretchSquared + kSlack;
        };
        std::size_t up = place + 1;
        std::size_t down = place;
        bool upOpen = up < count;
        bool downOpen = down > 0;
        while (upOpen || downOpen) {
            const bool goUp = upOpen && (!downOpen || m_sorted[up].along - here <=
                                                          here - m_sorted[down - 1].along);
            if (goUp) {
                if (outOfReach(m_sorted[up].along)) {
                    upOpen = false;
                    continue;
                }
                consider(m_sorted[up].index);
                upOpen = ++up < count;
            } else {
                if (outOfReach(m_sorted[down - 1].along)) {
                    downOpen = false;
                    continue;
                }
                consider(m_sorted[--down].index);
                downOpen = down > 0;
            }
        }
    }

    // Stores scratch.nearest, the kept centres in order, as a's list.
    void storeList(std::size_t a, const Scratch& scratch) {
        const std::vector<Neighbour>& nearest = scratch.nearest;
        const std::size_t kept = nearest.size();
        if (m_listLength < kept) {
            m_beyondList[a] = std::sqrt(nearest[m_listLength].distance);
        }
        Neighbour* list = m_lists.data() + a * m_listLength;
        for (std::size_t n = 0; n < m_listLength; ++n) {
            list[n] = Neighbour{std::sqrt(nearest[n].distance), nearest[n].index};
        }
        float* lanes = m_lanes.data() + a * kLaneFloats;
        for (std::size_t n = 0; n < kListLength; ++n) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                lanes[axis * kListLength + n] =
                    n < m_listLength ? static_cast<float>((*m_centres)[nearest[n].index][axis])
                                     : kFarAway;
            }
        }
    }

    const std::vector<std::array<double, 3>>* m_centres = nullptr;
    std::size_t m_listLength = 0;
    std::vector<Neighbour> m_lists;
    std::vector<float> m_lanes;
    std::vector<double> m_beyondList;
    struct Placed {
        double along = 0.0;
        unsigned index = 0;
    };
    // The centres sorted along the diagonal, and each centre's place in that order.
    std::vector<Placed> m_sorted;
    std::vector<unsigned> m_placeOf;
    // One per worker, kept between resets.
    std::vector<Scratch> m_scratch;
};

} // namespace nconv::quant
