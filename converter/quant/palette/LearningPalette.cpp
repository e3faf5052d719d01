// The least squared error spends a few entries on the spread of the commonest colours: a hue
// few pixels hold (red flowers in foliage, the stars of a dark sky) ends up a shade of its
// neighbours, which the eye sees first. Raising the weight of what is served badly, round after
// round, pulls entries towards such colours; settling each round by the true counts keeps the
// entries at the means of what they serve.
#include "palette/LearningPalette.h"

#include "palette/ChannelSpace.h"
#include "palette/CoarseToFine.h"
#include "palette/SmallPaletteTones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace nconv::quant {

namespace {

using Centre = std::array<double, 3>;

// Measured at 16 colours on the Kodak photographs (whole, shrunk, as 256-colour files) and on
// dark fields: raising the weights by the square root of one plus the error over the mean one
// gained more Butteraugli than a quarter power, and the full power put photos 0.01 below their
// peers' SSIM; scoring by the power 2.5 of the distance gained more than 2.2 (photos-pcx 5.26
// against 5.44), the cube let kodim02's sky flatten (0.013 below its peers' SSIM). Four rounds
// instead of eight lost most of the gain on the whole photographs.
constexpr int kRounds = 8;
constexpr int kPassesPerRound = 3;
constexpr int kSettlingPasses = 4;
// How far a dithered palette's entries move out from the cells' mean, as a share of their
// distance from it. The centres of what each entry serves lie inside the colours, so their
// mixtures could not reach the most saturated or the darkest and lightest: 1.15 took the blurred
// error of the Kodak photographs at 16 colours from 3.95 to 3.48 (1.3: 3.35 at 16, but no better
// at 4 and more bytes).
constexpr double kDitherReach = 1.15;
// A dark field's brightest learnt entry is kept when it serves at most this share of the
// pixels, and the other entries are laid out on this spread scale. Measured at 4 colours on 24
// dark astronomy photographs and checked on 40 others (mean Butteraugli, photos more than 0.01
// below a peer's SSIM; the six layouts judged by their mapping before: 13.03 and none, 11.09 and
// 4 up to 0.059): kept always, 12.01 and 2, 10.85 and 5 up to 0.105 (m20's brightest entry
// serves 3.4 % of the pixels, a lit nebula rather than stars); kept up to 2.5 %, 12.15 and 1
// (ic1848, 0.017), 10.96 and 4 up to 0.026. Deeper spreads held SSIM on the first 24 but lost
// Butteraugli and bytes on the others: 0.78 11.26, 0.72 11.46, both above the peers' bytes.
constexpr double kMostStarShare = 0.025;
constexpr double kDarkFieldSpread = 0.85;

// Per point, its nearest centre (ties to the lower index) and the squared distance to it.
struct Served {
    std::vector<std::uint8_t> nearest;
    std::vector<double> gap;
};

void assign(const std::vector<WeightedPoint>& points, const std::vector<Centre>& centres,
            Served& served) {
    served.nearest.resize(points.size());
    served.gap.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const WeightedPoint& point = points[i];
        std::size_t best = 0;
        double bestGap = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < centres.size(); ++k) {
            const double dx = point.x - centres[k][0];
            const double dy = point.y - centres[k][1];
            const double dz = point.z - centres[k][2];
            const double gap = dx * dx + dy * dy + dz * dz;
            if (gap < bestGap) {
                bestGap = gap;
                best = k;
            }
        }
        served.nearest[i] = static_cast<std::uint8_t>(best);
        served.gap[i] = bestGap;
    }
}

// Every centre to the weighted mean of the points it serves; a centre that serves none moves
// onto the point that costs most where it is (weight times squared distance; ties to the
// lower index), one point per idle centre.
void moveCentres(const std::vector<WeightedPoint>& points, const std::vector<double>& weights,
                 const Served& served, std::vector<Centre>& centres) {
    std::vector<std::array<double, 4>> sums(centres.size(), std::array<double, 4>{});
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::array<double, 4>& sum = sums[served.nearest[i]];
        sum[0] += weights[i] * points[i].x;
        sum[1] += weights[i] * points[i].y;
        sum[2] += weights[i] * points[i].z;
        sum[3] += weights[i];
    }
    std::vector<std::size_t> idle;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        if (sums[k][3] > 0.0) {
            centres[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3],
                          sums[k][2] / sums[k][3]};
        } else {
            idle.push_back(k);
        }
    }
    if (idle.empty()) {
        return;
    }
    std::vector<std::size_t> order;
    std::vector<double> costs(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        costs[i] = weights[i] * served.gap[i];
        if (costs[i] > 0.0) {
            order.push_back(i);
        }
    }
    const std::size_t moved = std::min(idle.size(), order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(moved),
                      order.end(), [&](std::size_t a, std::size_t b) {
                          return costs[a] > costs[b] || (costs[a] == costs[b] && a < b);
                      });
    for (std::size_t j = 0; j < moved; ++j) {
        const WeightedPoint& point = points[order[j]];
        centres[idle[j]] = {static_cast<double>(point.x), static_cast<double>(point.y),
                            static_cast<double>(point.z)};
    }
}

std::uint8_t toByte(double halfSteps) {
    return static_cast<std::uint8_t>(std::clamp(std::round(halfSteps / 2.0), 0.0, 255.0));
}

std::vector<Rgb> paletteOf(const std::vector<Centre>& centres) {
    std::vector<Rgb> palette;
    palette.reserve(centres.size());
    for (const Centre& centre : centres) {
        palette.push_back(Rgb{toByte(centre[0]), toByte(centre[1]), toByte(centre[2])});
    }
    return palette;
}

double lightnessOf(const Centre& centre) {
    return 0.3 * centre[0] + 0.59 * centre[1] + 0.11 * centre[2];
}

} // namespace

std::vector<std::array<double, 3>> refineFromErrors(const std::vector<WeightedPoint>& points,
                                                    std::vector<std::array<double, 3>> centres) {
    if (points.empty() || centres.empty()) {
        return centres;
    }
    std::vector<double> base(points.size());
    double total = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        base[i] = points[i].weight;
        total += base[i];
    }
    // Points that weigh nothing have no error to learn from.
    if (total <= 0.0) {
        return centres;
    }
    Served served;
    assign(points, centres, served);
    const auto scoreOf = [&](const Served& of) {
        double sum = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The distance to the power 2.5, as the squared distance times its fourth root: far
            // cheaper than a power, and the score only orders the rounds.
            const double gap = of.gap[i];
            sum += base[i] * gap * std::sqrt(std::sqrt(gap));
        }
        return sum;
    };
    std::vector<Centre> best = centres;
    double bestScore = scoreOf(served);
    std::vector<double> adjusted = base;
    for (int round = 0; round < kRounds; ++round) {
        double error = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            error += base[i] * served.gap[i];
        }
        const double meanGap = error / total;
        if (meanGap <= 0.0) {
            break;
        }
        double adjustedTotal = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Grown from the last round's, so a colour served badly round after round gains most.
            adjusted[i] = (base[i] + adjusted[i]) * std::sqrt(1.0 + served.gap[i] / meanGap);
            adjustedTotal += adjusted[i];
        }
        // Kept to the scale of the counts, so rounds of growth cannot overflow.
        for (double& weight : adjusted) {
            weight *= total / adjustedTotal;
        }
        for (int pass = 0; pass < kPassesPerRound; ++pass) {
            moveCentres(points, adjusted, served, centres);
            assign(points, centres, served);
        }
        std::vector<Centre> settled = centres;
        Served settledServed = served;
        for (int pass = 0; pass < kSettlingPasses; ++pass) {
            moveCentres(points, base, settledServed, settled);
            assign(points, settled, settledServed);
        }
        const double score = scoreOf(settledServed);
        if (score < bestScore) {
            bestScore = score;
            best = std::move(settled);
        }
    }
    return best;
}

std::vector<Rgb> learnPalette(const CellPoints& cells, std::size_t limit, WorkerTeam& team,
                              const ChannelWeights& space) {
    CellPoints spaced = cells;
    toChannelSpace(spaced.points, space);
    const std::vector<Centre> first =
        findCellCentres(spaced.points, spaced.layoutWeights, limit, team);
    // The errors count as much as the layout weighs them: by flatness, where the eye sees a step
    // most (on the shrunk kodim05 and kodim06 the counts alone gave up 0.013 of SSIM).
    if (spaced.layoutWeights.size() == spaced.points.size()) {
        for (std::size_t i = 0; i < spaced.points.size(); ++i) {
            spaced.points[i].weight = spaced.layoutWeights[i];
        }
    }
    std::vector<Centre> centres = refineFromErrors(spaced.points, first);
    fromChannelSpace(centres, space);
    return paletteOf(centres);
}

std::vector<Rgb> learnDarkFieldPalette(const CellPoints& cells, std::size_t limit,
                                       WorkerTeam& team) {
    // The learning gives the stars an entry, but spends the others on the mid-tones and leaves
    // one entry for the whole sky, whose faint texture SSIM then misses (m51-vasey 0.56 against
    // ImageMagick's 0.63); steps laid out on the spread scale keep it.
    const std::vector<Centre> learnt = refineFromErrors(
        cells.points, findCellCentres(cells.points, cells.layoutWeights, limit, team));
    if (learnt.size() < 2) {
        return paletteOf(learnt);
    }
    std::size_t brightest = 0;
    for (std::size_t k = 1; k < learnt.size(); ++k) {
        if (lightnessOf(learnt[k]) > lightnessOf(learnt[brightest])) {
            brightest = k;
        }
    }
    Served served;
    assign(cells.points, learnt, served);
    std::vector<WeightedPoint> rest;
    double starWeight = 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i < cells.points.size(); ++i) {
        total += cells.points[i].weight;
        if (served.nearest[i] == brightest) {
            starWeight += cells.points[i].weight;
        } else {
            rest.push_back(cells.points[i]);
        }
    }
    const bool keepStars = starWeight <= kMostStarShare * total && !rest.empty();
    if (!keepStars) {
        rest = cells.points;
    }
    toDarkSpreadScale(rest, kDarkFieldSpread);
    std::vector<Centre> centres = findCoarseCentres(rest, keepStars ? limit - 1 : limit, team);
    fromDarkSpreadScale(centres, kDarkFieldSpread);
    if (keepStars) {
        centres.push_back(learnt[brightest]);
    }
    return paletteOf(centres);
}

std::vector<Rgb> learnDitherPalette(const CellPoints& cells, std::size_t limit, WorkerTeam& team) {
    std::vector<Rgb> palette = learnPalette(cells, limit, team);
    std::array<double, 4> sums{};
    for (const WeightedPoint& point : cells.points) {
        const double weight = point.weight;
        sums[0] += weight * point.x;
        sums[1] += weight * point.y;
        sums[2] += weight * point.z;
        sums[3] += weight;
    }
    if (sums[3] <= 0.0) {
        return palette;
    }
    const auto reach = [&](std::uint8_t value, std::size_t channel) {
        const double mean = sums[channel] / sums[3] / 2.0;
        return static_cast<std::uint8_t>(
            std::clamp(std::round(mean + kDitherReach * (value - mean)), 0.0, 255.0));
    };
    for (Rgb& entry : palette) {
        entry = Rgb{reach(entry.r, 0), reach(entry.g, 1), reach(entry.b, 2)};
    }
    return palette;
}

} // namespace nconv::quant
