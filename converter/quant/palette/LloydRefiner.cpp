// Lloyd iterations with Hamerly's bounds: each colour keeps a lower bound on the distance to
// every centre but its own, and one distance to its own centre per pass tells whether it must
// search for a nearer one. Sums are integers, so the result does not depend on how the
// colours were shared among threads.
#include "palette/LloydRefiner.h"

#include "nearest/CentreNeighbours.h"
#include "nearest/NearestEntrySearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nconv::quant {

namespace {

// Large enough to amortise handing out a job, small enough to balance two or four threads. A
// few thousand coarse cells searched among many centres are worth splitting too; among a few
// centres a pass is so quick that waking the other threads would cost more than it saves.
constexpr std::size_t kMaxPointsPerJob = 4096;
constexpr std::size_t kJobsWanted = 16;
constexpr std::size_t kPointCentrePairsPerJob = std::size_t{1} << 16;

std::size_t pointsPerJob(std::size_t points, std::size_t centres) {
    const std::size_t fewest = kPointCentrePairsPerJob / std::max<std::size_t>(centres, 1);
    return std::clamp((points + kJobsWanted - 1) / kJobsWanted, std::min(fewest, kMaxPointsPerJob),
                      kMaxPointsPerJob);
}
// Building the neighbour lists costs about as much as searching this many colours per centre.
constexpr std::size_t kPointsPerListEntry = 32;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

using Centre = std::array<double, 3>;

using ClusterSums = PointMoments;

Centre positionOf(const WeightedPoint& point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y),
            static_cast<double>(point.z)};
}

double distanceBetween(const Centre& a, const Centre& b) {
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The axis the full search sorts the centres along. When the neighbour lists will do nearly
// every search, the centres' own axis prunes as well and spares a pass over all the colours.
SearchAxis axisOf(const std::vector<WeightedPoint>& points, const std::vector<Centre>& centres,
                  bool listsSearch) {
    if (listsSearch) {
        return principalAxis(centres, std::vector<double>(centres.size(), 1.0));
    }
    std::vector<Centre> colors;
    std::vector<double> weights;
    colors.reserve(points.size());
    weights.reserve(points.size());
    for (const WeightedPoint& point : points) {
        colors.push_back(positionOf(point));
        weights.push_back(static_cast<double>(point.weight));
    }
    return principalAxis(colors, weights);
}

// The colours that cost most where they are (weight times squared distance bound, ties to
// the lower index), at most count of them, none that sits on its centre.
std::vector<std::size_t> worstServed(const std::vector<WeightedPoint>& points,
                                     const std::vector<double>& upper, std::size_t count) {
    if (count == 0) {
        return {};
    }
    std::vector<double> costs(points.size());
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < points.size(); ++i) {
        costs[i] = upper[i] * upper[i] * points[i].weight;
        if (costs[i] > 0.0) {
            candidates.push_back(i);
        }
    }
    const auto worse = [&](std::size_t a, std::size_t b) {
        return costs[a] > costs[b] || (costs[a] == costs[b] && a < b);
    };
    count = std::min(count, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count),
                      candidates.end(), worse);
    candidates.resize(count);
    return candidates;
}

// How far the latest move of the centres loosened every colour's lower bound. It is applied
// when the colour is next visited, which spares a pass over all the colours per move.
struct Loosening {
    bool pending = false;
    // With the lists of the old positions at hand, a colour's listed rivals loosen its bound
    // by their own moves only; the unlisted ones are at least as far as the list's end, less
    // the colour's distance to its centre, before they moved.
    bool byLists = false;
    // A new centre can be anywhere: nothing is known about the distance to it.
    bool grew = false;
    std::vector<double> listedMove;
    std::vector<double> beyondList;
    std::size_t farthest = 0;
    double largest = 0.0;
    double secondLargest = 0.0;

    /// The lower bound of a colour at toOwn from its centre own, before the move.
    [[nodiscard]] double loosened(double lower, double toOwn, std::size_t own) const {
        const double anyMove = own == farthest ? secondLargest : largest;
        if (byLists) {
            const double unlisted = std::max(lower, beyondList[own] - toOwn);
            return std::min(lower - listedMove[own], unlisted - anyMove);
        }
        return grew ? 0.0 : lower - anyMove;
    }
};

class Refinement {
public:
    Refinement(const std::vector<WeightedPoint>& points, std::vector<Centre> centres,
               const std::vector<std::uint8_t>& hints, std::size_t targetCount, WorkerTeam& team)
        : m_points(points), m_centres(std::move(centres)), m_targetCount(targetCount), m_team(team),
          m_axis(axisOf(points, m_centres, points.size() >= kPointsPerListEntry * targetCount)),
          m_assignment(points.size(), 0), m_upper(points.size(), kInfinity),
          m_lower(points.size(), 0.0), m_workerSums(team.size()),
          m_pointsPerJob(pointsPerJob(points.size(), targetCount)) {
        for (std::size_t i = 0; i < points.size() && i < hints.size(); ++i) {
            m_assignment[i] = hints[i] < m_centres.size() ? hints[i] : 0;
        }
    }

    LloydResult run(const LloydSettings& settings) {
        double previousError = kInfinity;
        for (int iteration = 0; iteration < settings.maxIterations; ++iteration) {
            assign(iteration == 0);
            const double error = errorOfSums();
            const bool settled =
                error <= 0.0 || (iteration > 0 &&
                                 previousError - error <= previousError * settings.minRelativeGain);
            // The centres returned sit at their colours' means: only moves followed by another
            // pass overshoot.
            const bool last = settled || iteration + 1 == settings.maxIterations;
            const bool reseeded = moveCentres(last ? 1.0 : settings.overshoot);
            if (!reseeded && settled) {
                break;
            }
            previousError = error;
        }
        settleLoosening();
        return LloydResult{std::move(m_centres), std::move(m_assignment), std::move(m_lower)};
    }

private:
    // Points every colour at its nearest centre. The first pass builds the sums from the
    // hinted centres; every pass then searches only for the colours whose bounds no longer rule
    // out a change, and adjusts the sums by the moves.
    void assign(bool firstPass) {
        m_search.reset(m_centres, m_axis);
        // Lists pay off only when there are many more colours than centres to search for.
        const bool useNeighbours = m_points.size() >= kPointsPerListEntry * m_centres.size();
        m_listsFresh = useNeighbours;
        if (useNeighbours) {
            m_neighbours.reset(m_centres, m_team);
        }
        const std::vector<double> gaps =
            useNeighbours ? m_neighbours.halfGaps() : halfGaps(m_centres);
        const std::size_t centreCount = m_centres.size();
        for (std::vector<ClusterSums>& sums : m_workerSums) {
            sums.assign(centreCount, ClusterSums{});
        }
        m_workerQueues.resize(m_team.size());
        const bool loosen = m_loosening.pending;
        m_loosening.pending = false;
        const std::size_t jobs = (m_points.size() + m_pointsPerJob - 1) / m_pointsPerJob;
        m_team.run(jobs, [&](std::size_t job, unsigned worker) {
            std::vector<ClusterSums>& sums = m_workerSums[worker];
            std::vector<std::uint32_t>& queue = m_workerQueues[worker];
            const std::size_t begin = job * m_pointsPerJob;
            const std::size_t end = std::min(m_points.size(), begin + m_pointsPerJob);
            // First every colour's distance to its centre, without branches: which colours
            // need a search is hard to foresee, and a search for them goes in a queue.
            queue.resize(end - begin);
            std::size_t queued = 0;
            for (std::size_t i = begin; i < end; ++i) {
                const WeightedPoint& point = m_points[i];
                const unsigned current = m_assignment[i];
                if (loosen) {
                    m_lower[i] = m_loosening.loosened(m_lower[i], m_upper[i], current);
                }
                const double toCentre = distanceBetween(m_centres[current], positionOf(point));
                m_upper[i] = toCentre;
                // Strictly inside half the gap the centre is the only nearest one, and every
                // other centre is at least twice the gap minus this distance away; the other
                // passes know more from the bounds the last search left.
                const bool settled = firstPass ? toCentre < gaps[current]
                                               : toCentre <= std::max(gaps[current], m_lower[i]);
                if (firstPass) {
                    m_lower[i] = 2.0 * gaps[current] - toCentre;
                    sums[current].add(point, 1);
                }
                queue[queued] = static_cast<std::uint32_t>(i);
                queued += settled ? 0 : 1;
            }
            for (std::size_t q = 0; q < queued; ++q) {
                const std::size_t i = queue[q];
                const WeightedPoint& point = m_points[i];
                const unsigned current = m_assignment[i];
                CentreNeighbours::Result match;
                if (useNeighbours) {
                    match = m_neighbours.nearestTwo(positionOf(point), current,
                                                    m_upper[i] * m_upper[i], m_upper[i]);
                }
                if (!match.found) {
                    const auto full = m_search.nearestTwo(point.x, point.y, point.z, current);
                    match = {true, full.index, full.distance, full.secondDistance};
                }
                m_upper[i] = std::sqrt(match.distance);
                m_lower[i] = std::sqrt(match.secondBound);
                if (match.index != current) {
                    sums[current].add(point, -1);
                    sums[match.index].add(point, 1);
                }
                m_assignment[i] = static_cast<std::uint8_t>(match.index);
            }
        });
        m_totals.resize(centreCount);
        if (firstPass) {
            std::fill(m_totals.begin(), m_totals.end(), ClusterSums{});
        }
        for (const std::vector<ClusterSums>& sums : m_workerSums) {
            for (std::size_t k = 0; k < centreCount; ++k) {
                m_totals[k] += sums[k];
            }
        }
    }

    // Applies the latest move's loosening to the colours' bounds, which the result returns.
    void settleLoosening() {
        if (!m_loosening.pending) {
            return;
        }
        m_loosening.pending = false;
        const std::size_t jobs = (m_points.size() + m_pointsPerJob - 1) / m_pointsPerJob;
        m_team.run(jobs, [&](std::size_t job, unsigned) {
            const std::size_t end = std::min(m_points.size(), (job + 1) * m_pointsPerJob);
            for (std::size_t i = job * m_pointsPerJob; i < end; ++i) {
                m_lower[i] = m_loosening.loosened(m_lower[i], m_upper[i], m_assignment[i]);
            }
        });
    }

    [[nodiscard]] double errorOfSums() const {
        double error = 0.0;
        for (const ClusterSums& sums : m_totals) {
            error += sums.errorAtMean();
        }
        return error;
    }

    // Moves each centre overshoot times its way to its cluster's mean, re-seeds empty and
    // missing centres at the worst served colours, and loosens every colour's bounds by how far
    // the centres went. True when centres were re-seeded.
    bool moveCentres(double overshoot) {
        std::vector<double> moved(m_centres.size(), 0.0);
        std::vector<std::size_t> empty;
        for (std::size_t k = 0; k < m_centres.size(); ++k) {
            const ClusterSums& sums = m_totals[k];
            if (sums.weight == 0) {
                empty.push_back(k);
                continue;
            }
            const auto weight = static_cast<double>(sums.weight);
            const Centre& from = m_centres[k];
            const Centre to{from[0] + overshoot * (static_cast<double>(sums.x) / weight - from[0]),
                            from[1] + overshoot * (static_cast<double>(sums.y) / weight - from[1]),
                            from[2] + overshoot * (static_cast<double>(sums.z) / weight - from[2])};
            moved[k] = distanceBetween(from, to);
            m_centres[k] = to;
        }
        const std::size_t missing = m_targetCount - m_centres.size();
        const std::vector<std::size_t> seeds =
            worstServed(m_points, m_upper, empty.size() + missing);
        bool grew = false;
        for (std::size_t s = 0; s < seeds.size(); ++s) {
            const Centre seat = positionOf(m_points[seeds[s]]);
            if (s < empty.size()) {
                moved[empty[s]] = distanceBetween(m_centres[empty[s]], seat);
                m_centres[empty[s]] = seat;
            } else {
                m_centres.push_back(seat);
                m_totals.push_back(ClusterSums{});
                moved.push_back(0.0);
                grew = true;
            }
        }
        // Every bound gets looser by the movement of the centres it refers to.
        Loosening& loosening = m_loosening;
        loosening.pending = true;
        loosening.grew = grew;
        loosening.byLists = m_listsFresh && !grew;
        loosening.farthest = 0;
        loosening.largest = 0.0;
        loosening.secondLargest = 0.0;
        for (std::size_t k = 0; k < moved.size(); ++k) {
            if (moved[k] > loosening.largest) {
                loosening.secondLargest = loosening.largest;
                loosening.largest = moved[k];
                loosening.farthest = k;
            } else if (moved[k] > loosening.secondLargest) {
                loosening.secondLargest = moved[k];
            }
        }
        if (loosening.byLists) {
            loosening.listedMove = m_neighbours.largestListedMove(moved);
            loosening.beyondList.resize(m_centres.size());
            for (std::size_t k = 0; k < m_centres.size(); ++k) {
                loosening.beyondList[k] = m_neighbours.beyondList(k);
            }
        }
        m_listsFresh = false;
        return !seeds.empty();
    }

    const std::vector<WeightedPoint>& m_points;
    std::vector<Centre> m_centres;
    std::size_t m_targetCount;
    WorkerTeam& m_team;
    SearchAxis m_axis;
    NearestEntrySearch<double> m_search;
    CentreNeighbours m_neighbours;
    // True while m_neighbours describes the centres before their latest move.
    bool m_listsFresh = false;
    std::vector<std::uint8_t> m_assignment;
    // Per colour, its distance to its centre as the last pass found it.
    std::vector<double> m_upper;
    std::vector<double> m_lower;
    Loosening m_loosening;
    std::vector<std::vector<ClusterSums>> m_workerSums;
    // Per worker, the colours of the job at hand that need a search.
    std::vector<std::vector<std::uint32_t>> m_workerQueues;
    std::vector<ClusterSums> m_totals;
    std::size_t m_pointsPerJob;
};

} // namespace

// Half the distance from each centre to its nearest other centre: a colour closer than that to
// its own centre cannot be nearer to any other.
std::vector<double> halfGaps(const std::vector<std::array<double, 3>>& centres) {
    // Swept in order along the diagonal, outwards from each centre: one further along it than
    // the nearest found so far is further in space too, and so is every one past it.
    const std::size_t count = centres.size();
    std::vector<double> along(count);
    std::vector<unsigned> order(count);
    for (std::size_t k = 0; k < count; ++k) {
        along[k] = centres[k][0] + centres[k][1] + centres[k][2];
        order[k] = static_cast<unsigned>(k);
    }
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return along[a] < along[b] || (along[a] == along[b] && a < b);
    });
    std::vector<double> gaps(count);
    for (std::size_t place = 0; place < count; ++place) {
        const Centre& centre = centres[order[place]];
        const double here = along[order[place]];
        double nearestSquared = kInfinity;
        // The diagonal's unit vector is (1, 1, 1) / sqrt(3): a gap of g along the sums is a
        // distance of at least g / sqrt(3).
        const auto outOfReach = [&](unsigned other) {
            const double gap = along[other] - here;
            return gap * gap > 3.0 * nearestSquared * (1.0 + 1e-9) + 1e-9;
        };
        const auto consider = [&](unsigned other) {
            const double dx = centre[0] - centres[other][0];
            const double dy = centre[1] - centres[other][1];
            const double dz = centre[2] - centres[other][2];
            nearestSquared = std::min(nearestSquared, dx * dx + dy * dy + dz * dz);
        };
        for (std::size_t up = place + 1; up < count && !outOfReach(order[up]); ++up) {
            consider(order[up]);
        }
        for (std::size_t down = place; down-- > 0 && !outOfReach(order[down]);) {
            consider(order[down]);
        }
        gaps[order[place]] = std::sqrt(nearestSquared) / 2.0;
    }
    return gaps;
}

LloydResult refineByLloyd(const std::vector<WeightedPoint>& points, std::vector<Centre> centres,
                          const std::vector<std::uint8_t>& hints, std::size_t targetCount,
                          WorkerTeam& team, const LloydSettings& settings) {
    targetCount = std::min(targetCount, points.size());
    if (centres.size() > targetCount) {
        centres.resize(targetCount);
    }
    if (points.empty() || targetCount == 0) {
        return LloydResult{std::move(centres), {}, {}};
    }
    if (centres.empty()) {
        centres.push_back(positionOf(points.front()));
    }
    Refinement refinement(points, std::move(centres), hints, targetCount, team);
    return refinement.run(settings);
}

} // namespace nconv::quant
