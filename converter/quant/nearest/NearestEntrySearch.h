// Exact nearest-colour search over a palette sorted along one axis: a colour's distance to an
// entry is at least their distance along the axis, so the scan stops early in both directions.
#pragma once

#include "nconv/Image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace nconv::quant {

/// An integer direction in colour space; integers keep the pruning bound exact for integer
/// colours.
struct SearchAxis {
    std::array<std::int64_t, 3> direction{1, 1, 1};
    [[nodiscard]] std::int64_t normSquared() const {
        return direction[0] * direction[0] + direction[1] * direction[1] +
               direction[2] * direction[2];
    }
};

/// The direction along which the weighted colours spread most: sorting along it prunes best.
[[nodiscard]] SearchAxis principalAxis(const std::vector<std::array<double, 3>>& colors,
                                       const std::vector<double>& weights);

/// Coord is std::int64_t for a final palette (exact) or double for moving k-means centres.
template <typename Coord>
class NearestEntrySearch {
public:
    struct Match {
        unsigned index = 0;
        Coord distance{};
    };
    struct TwoMatches {
        unsigned index = 0;
        Coord distance{};
        /// Distance to the second-nearest entry; infinite when there is only one entry.
        Coord secondDistance{};
    };

    void reset(const std::vector<std::array<Coord, 3>>& entries, const SearchAxis& axis) {
        m_axis = axis;
        m_normSquared = static_cast<Coord>(axis.normSquared());
        m_entries = entries;
        const std::size_t count = entries.size();
        m_order.resize(count);
        std::iota(m_order.begin(), m_order.end(), 0u);
        std::vector<Coord> projections(count);
        for (std::size_t i = 0; i < count; ++i) {
            projections[i] = project(entries[i][0], entries[i][1], entries[i][2]);
        }
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](unsigned a, unsigned b) { return projections[a] < projections[b]; });
        m_sorted.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& entry = entries[m_order[i]];
            m_sorted[i] = Sorted{projections[m_order[i]], entry[0], entry[1], entry[2]};
        }
    }

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

    /// The nearest entry to (x, y, z); hint is any entry index believed to be close (it only
    /// speeds the search up). Equal distances go to the lower index.
    [[nodiscard]] Match nearest(Coord x, Coord y, Coord z, unsigned hint) const {
        Match best{hint, distance(m_entries[hint], x, y, z)};
        const Coord projection = project(x, y, z);
        const std::size_t count = m_sorted.size();
        const std::size_t start = lowerBound(projection);
        for (std::size_t i = start; i < count; ++i) {
            const Coord along = m_sorted[i].projection - projection;
            if (along * along > best.distance * m_normSquared) {
                break;
            }
            consider(i, x, y, z, best);
        }
        for (std::size_t i = start; i-- > 0;) {
            const Coord along = projection - m_sorted[i].projection;
            if (along * along > best.distance * m_normSquared) {
                break;
            }
            consider(i, x, y, z, best);
        }
        return best;
    }

    /// Like nearest, and also how far the runner-up is (for bounds that skip later searches).
    [[nodiscard]] TwoMatches nearestTwo(Coord x, Coord y, Coord z, unsigned hint) const {
        static_assert(std::numeric_limits<Coord>::has_infinity, "the bound starts unbounded");
        TwoMatches best{hint, distance(m_entries[hint], x, y, z),
                        std::numeric_limits<Coord>::infinity()};
        const Coord projection = project(x, y, z);
        const std::size_t start = lowerBound(projection);
        const auto consider2 = [&](std::size_t sortedIndex) {
            const Sorted& entry = m_sorted[sortedIndex];
            const unsigned index = m_order[sortedIndex];
            if (index == hint) {
                return;
            }
            const Coord dx = entry.x - x;
            const Coord dy = entry.y - y;
            const Coord dz = entry.z - z;
            const Coord d = dx * dx + dy * dy + dz * dz;
            if (d < best.distance || (d == best.distance && index < best.index)) {
                best.secondDistance = best.distance;
                best.index = index;
                best.distance = d;
            } else if (d < best.secondDistance) {
                best.secondDistance = d;
            }
        };
        for (std::size_t i = start; i < m_sorted.size(); ++i) {
            const Coord along = m_sorted[i].projection - projection;
            if (along * along > best.secondDistance * m_normSquared) {
                break;
            }
            consider2(i);
        }
        for (std::size_t i = start; i-- > 0;) {
            const Coord along = projection - m_sorted[i].projection;
            if (along * along > best.secondDistance * m_normSquared) {
                break;
            }
            consider2(i);
        }
        return best;
    }

private:
    [[nodiscard]] std::size_t lowerBound(Coord projection) const {
        return static_cast<std::size_t>(std::lower_bound(m_sorted.begin(), m_sorted.end(),
                                                         projection,
                                                         [](const Sorted& entry, Coord value) {
                                                             return entry.projection < value;
                                                         }) -
                                        m_sorted.begin());
    }

    struct Sorted {
        Coord projection;
        Coord x;
        Coord y;
        Coord z;
    };

    [[nodiscard]] Coord project(Coord x, Coord y, Coord z) const {
        return static_cast<Coord>(m_axis.direction[0]) * x +
               static_cast<Coord>(m_axis.direction[1]) * y +
               static_cast<Coord>(m_axis.direction[2]) * z;
    }

    static Coord distance(const std::array<Coord, 3>& entry, Coord x, Coord y, Coord z) {
        const Coord dx = entry[0] - x;
        const Coord dy = entry[1] - y;
        const Coord dz = entry[2] - z;
        return dx * dx + dy * dy + dz * dz;
    }

    void consider(std::size_t sortedIndex, Coord x, Coord y, Coord z, Match& best) const {
        const Sorted& entry = m_sorted[sortedIndex];
        const Coord dx = entry.x - x;
        const Coord dy = entry.y - y;
        const Coord dz = entry.z - z;
        const Coord d = dx * dx + dy * dy + dz * dz;
        const unsigned index = m_order[sortedIndex];
        if (d < best.distance || (d == best.distance && index < best.index)) {
            best = Match{index, d};
        }
    }

    SearchAxis m_axis;
    Coord m_normSquared{};
    std::vector<std::array<Coord, 3>> m_entries;
    std::vector<unsigned> m_order;
    std::vector<Sorted> m_sorted;
};

/// An exact search over a final palette, sorted along the palette's own principal axis.
[[nodiscard]] NearestEntrySearch<std::int64_t> searchOverPalette(const std::vector<Rgb>& palette);

} // namespace nconv::quant
