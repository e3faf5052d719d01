// Measured at four colours on the Kodak photographs (whole, shrunk, and as 256-colour files):
// one round of error-fed weights kept kodim03's yellow cap (Butteraugli 25.2 to 22.8); two
// entries with the most populous split into three gave kodim07's red flowers an entry (20.3 to
// 13.2). Further rounds of feedback, or splits left unsettled, moved no set's mean by more than
// a hundredth. Laid out for the least sum of distances, kodim02's dominant red got three close
// steps and its SSIM came within 0.01 of ImageMagick's (0.780 to 0.796), Butteraugli held.
#include "palette/FourEntryLayouts.h"

#include "palette/CoarseToFine.h"
#include "palette/LloydRefiner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

namespace nconv::quant {

namespace {

constexpr LloydSettings kRelayoutSettings{64, 5e-4};
// Only a few passes over all cells, to move the borders between the split entries and the
// rest: a full solve would head back to the least-squared-error layout the split departs from.
constexpr LloydSettings kSettleSettings{3, 0.0};
// Passes of the distance layout: 16 gave kodim02 and kodim05 what a full solve did.
constexpr int kDistancePasses = 16;
// Half steps: a cell nearer its entry than one 8-bit step weighs as if at one step, so a cell
// on an entry cannot take all the weight.
constexpr double kLeastDistance = 2.0;

std::uint8_t toByte(double halfSteps) {
    return static_cast<std::uint8_t>(std::clamp(std::round(halfSteps / 2.0), 0.0, 255.0));
}

} // namespace

std::vector<Rgb> paletteOf(const Centres& centres) {
    std::vector<Rgb> palette;
    palette.reserve(centres.size());
    for (const auto& centre : centres) {
        palette.push_back(Rgb{toByte(centre[0]), toByte(centre[1]), toByte(centre[2])});
    }
    return palette;
}

namespace {

double squaredGap(const WeightedPoint& point, const std::array<double, 3>& centre) {
    const double dx = point.x - centre[0];
    const double dy = point.y - centre[1];
    const double dz = point.z - centre[2];
    return dx * dx + dy * dy + dz * dz;
}

// The nearest centre and the squared distance to it; ties go to the earlier centre.
std::pair<std::size_t, double> nearestOf(const WeightedPoint& point, const Centres& centres) {
    std::size_t best = 0;
    double bestGap = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const double gap = squaredGap(point, centres[k]);
        if (gap < bestGap) {
            bestGap = gap;
            best = k;
        }
    }
    return {best, bestGap};
}

} // namespace

Centres errorFedLayout(const CellPoints& cells, const Centres& first, WorkerTeam& team) {
    Centres centres = first;
    if (cells.points.empty() || centres.empty()) {
        return centres;
    }
    std::vector<double> gaps(cells.points.size());
    double total = 0.0;
    double errorSum = 0.0;
    for (std::size_t i = 0; i < cells.points.size(); ++i) {
        gaps[i] = nearestOf(cells.points[i], centres).second;
        total += cells.points[i].weight;
        errorSum += cells.points[i].weight * gaps[i];
    }
    const double meanGap = std::max(1.0, errorSum / std::max(1.0, total));
    std::vector<WeightedPoint> fed = cells.points;
    for (std::size_t i = 0; i < fed.size(); ++i) {
        const double raised = fed[i].weight * std::sqrt(1.0 + gaps[i] / meanGap);
        // Far below 32 bits even for the largest images the decoder takes, so sums cannot wrap.
        fed[i].weight = static_cast<std::uint32_t>(
            std::clamp(std::round(raised), 1.0, static_cast<double>(UINT32_MAX / 64)));
    }
    const std::size_t count = centres.size();
    return refineByLloyd(fed, std::move(centres), {}, count, team, kRelayoutSettings).centres;
}

Centres distanceLayout(const CellPoints& cells, const Centres& first) {
    Centres centres = first;
    if (cells.points.empty() || centres.empty()) {
        return centres;
    }
    // Each pass is one step of the weighted median (a cell's count over its distance to its
    // entry as its weight in the mean), in a fixed order, so the sums are the same on any run.
    std::vector<std::array<double, 4>> sums(centres.size());
    for (int pass = 0; pass < kDistancePasses; ++pass) {
        std::fill(sums.begin(), sums.end(), std::array<double, 4>{});
        for (const WeightedPoint& point : cells.points) {
            const auto [nearest, gap] = nearestOf(point, centres);
            const double weight = point.weight / std::max(kLeastDistance, std::sqrt(gap));
            sums[nearest][0] += weight * point.x;
            sums[nearest][1] += weight * point.y;
            sums[nearest][2] += weight * point.z;
            sums[nearest][3] += weight;
        }
        for (std::size_t k = 0; k < centres.size(); ++k) {
            if (sums[k][3] > 0.0) {
                centres[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3],
                              sums[k][2] / sums[k][3]};
            }
        }
    }
    return centres;
}

Centres dominantSplitLayout(const CellPoints& cells, std::size_t limit, std::size_t first,
                            WorkerTeam& team) {
    Centres centres = findCoarseCentres(cells.points, first, team);
    if (centres.size() < first || first >= limit) {
        return centres;
    }
    std::vector<double> counts(centres.size(), 0.0);
    std::vector<std::size_t> owner(cells.points.size());
    for (std::size_t i = 0; i < cells.points.size(); ++i) {
        owner[i] = nearestOf(cells.points[i], centres).first;
        counts[owner[i]] += cells.points[i].weight;
    }
    const auto dominant =
        static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    std::vector<WeightedPoint> own;
    for (std::size_t i = 0; i < cells.points.size(); ++i) {
        if (owner[i] == dominant) {
            own.push_back(cells.points[i]);
        }
    }
    const Centres split = findCoarseCentres(own, limit - first + 1, team);
    centres.erase(std::next(centres.begin(), static_cast<std::ptrdiff_t>(dominant)));
    centres.insert(centres.end(), split.begin(), split.end());
    return refineByLloyd(cells.points, std::move(centres), {}, limit, team, kSettleSettings)
        .centres;
}

} // namespace nconv::quant
