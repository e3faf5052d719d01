// Coarse-to-fine palette search: variance splits and Lloyd iterations on tone-cell means, then
// a few Lloyd iterations on the exact colours, each starting from its coarse cell's centre.
#include "palette/CoarseToFine.h"

#include "histogram/ToneCells.h"
#include "palette/LloydRefiner.h"
#include "palette/WuSplitter.h"

#include <array>
#include <cstdint>

namespace nconv::quant {

namespace {

// Below this many colours the full histogram is cheap enough to solve directly.
constexpr std::size_t kCoarseFrom = 8192;
// 32 tone cells per channel.
constexpr int kCellBits = 5;

constexpr LloydSettings kCoarseSettings{64, 5e-4};
constexpr LloydSettings kFineSettings{6, 1e-3};
// For many centres the passes stop long before the error settles; overshooting the means
// gets further in fewer of them. Four exact passes at twice the step take off more error (on
// photographs about 0.03 dB more) than six plain ones. The exact passes move the centres far
// more than the last few coarse ones would, so the coarse ones stop once a pass takes off less
// than 3 % of the error: two to four passes at 1.8 times the step end about where six at 1.5
// did (within 0.003 dB on 30 photographs) in half the time.
constexpr LloydSettings kManyCoarseSettings{64, 3e-2, 1.8};
constexpr LloydSettings kManyExactSettings{4, 1e-3, 2.0};
// On a small picture the exact passes are a third of the run, so one fewer is a tenth of its
// time. Three passes at 2.5 times the step end 0.01 to 0.04 dB short of four (0.02 on average
// over 23 photographs of 0.12 to 0.36 MP), with the bytes within 0.1 %. Larger pictures keep
// four: they are cheap next to the other tools' time, and among them kodim02 (0.39 MP, few
// colours) lost 0.17 dB.
constexpr LloydSettings kSmallPictureExactSettings{3, 1e-3, 2.5};
constexpr std::uint64_t kSmallPicturePixels = 350'000;

std::size_t cellOf(const WeightedPoint& point) {
    const auto cell = [](std::int32_t halfSteps) {
        return static_cast<std::size_t>(toneCell(static_cast<unsigned>(halfSteps >> 1)));
    };
    return (cell(point.x) << (2 * kCellBits)) | (cell(point.y) << kCellBits) | cell(point.z);
}

struct CoarseHistogram {
    std::vector<WeightedPoint> points;
    /// For every fine point, the coarse point of its cell.
    std::vector<std::uint32_t> coarseOf;
};

constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};

// The cells of a run of points in the order they first appear, with their sums.
struct CellsOfPart {
    std::vector<std::uint32_t> slotOfCell;
    std::vector<std::uint32_t> cellOfSlot;
    std::vector<PointSums> sums;
};

void sumCells(const std::vector<WeightedPoint>& points,
              const std::vector<std::uint32_t>& layoutWeights, std::size_t begin, std::size_t end,
              CellsOfPart& part, std::vector<std::uint32_t>& slotOfPoint) {
    part.slotOfCell.assign(std::size_t{1} << (3 * kCellBits), kNoSlot);
    for (std::size_t i = begin; i < end; ++i) {
        const WeightedPoint& point = points[i];
        const std::size_t cell = cellOf(point);
        std::uint32_t& slot = part.slotOfCell[cell];
        if (slot == kNoSlot) {
            slot = static_cast<std::uint32_t>(part.sums.size());
            part.sums.emplace_back();
            part.cellOfSlot.push_back(static_cast<std::uint32_t>(cell));
        }
        PointSums& sums = part.sums[slot];
        const std::int64_t w = layoutWeights.empty() ? point.weight : layoutWeights[i];
        sums.weight += w;
        sums.x += w * point.x;
        sums.y += w * point.y;
        sums.z += w * point.z;
        slotOfPoint[i] = slot;
    }
}

// Each cell's point sits at the weighted mean of its colours, rounded to a half step. The two
// halves of the points are summed apart and the second's cells then follow the first's, which
// numbers the cells by first appearance as one pass would.
CoarseHistogram coarsen(const std::vector<WeightedPoint>& points,
                        const std::vector<std::uint32_t>& layoutWeights, WorkerTeam& team) {
    constexpr std::size_t kParts = 2;
    std::array<CellsOfPart, kParts> parts;
    CoarseHistogram coarse;
    coarse.coarseOf.resize(points.size());
    const auto partBegin = [&](std::size_t part) { return points.size() * part / kParts; };
    team.run(kParts, [&](std::size_t part, unsigned) {
        sumCells(points, layoutWeights, partBegin(part), partBegin(part + 1), parts[part],
                 coarse.coarseOf);
    });
    CellsOfPart& merged = parts[0];
    for (std::size_t part = 1; part < kParts; ++part) {
        std::vector<std::uint32_t> slotInMerged(parts[part].sums.size());
        for (std::size_t slot = 0; slot < parts[part].sums.size(); ++slot) {
            std::uint32_t& mergedSlot = merged.slotOfCell[parts[part].cellOfSlot[slot]];
            if (mergedSlot == kNoSlot) {
                mergedSlot = static_cast<std::uint32_t>(merged.sums.size());
                merged.sums.emplace_back();
            }
            merged.sums[mergedSlot] += parts[part].sums[slot];
            slotInMerged[slot] = mergedSlot;
        }
        for (std::size_t i = partBegin(part); i < partBegin(part + 1); ++i) {
            coarse.coarseOf[i] = slotInMerged[coarse.coarseOf[i]];
        }
    }
    coarse.points.reserve(merged.sums.size());
    for (const PointSums& cell : merged.sums) {
        const auto mean = [&](std::int64_t sum) {
            return static_cast<std::int32_t>((2 * sum + cell.weight) / (2 * cell.weight));
        };
        // Cell weights can exceed 32 bits only for images far beyond the decoder's limit.
        coarse.points.push_back(WeightedPoint{mean(cell.x), mean(cell.y), mean(cell.z),
                                              static_cast<std::uint32_t>(cell.weight)});
    }
    return coarse;
}

} // namespace

std::vector<std::array<double, 3>> findCoarseCentres(const std::vector<WeightedPoint>& cells,
                                                     std::size_t targetCount, WorkerTeam& team) {
    BoxSplit split = splitByVariance(cells, static_cast<int>(targetCount));
    return refineByLloyd(cells, std::move(split.centres), split.boxOfPoint, targetCount, team,
                         kCoarseSettings)
        .centres;
}

std::vector<std::array<double, 3>> findCellCentres(const std::vector<WeightedPoint>& cells,
                                                   const std::vector<std::uint32_t>& layoutWeights,
                                                   std::size_t targetCount, WorkerTeam& team) {
    if (layoutWeights.size() != cells.size()) {
        return findCoarseCentres(cells, targetCount, team);
    }
    std::vector<WeightedPoint> laidOut = cells;
    for (std::size_t i = 0; i < laidOut.size(); ++i) {
        laidOut[i].weight = layoutWeights[i];
    }
    BoxSplit split = splitByVariance(laidOut, static_cast<int>(targetCount));
    LloydResult layout = refineByLloyd(laidOut, std::move(split.centres), split.boxOfPoint,
                                       targetCount, team, kCoarseSettings);
    return refineByLloyd(cells, std::move(layout.centres), layout.assignment, targetCount, team,
                         kFineSettings)
        .centres;
}

LloydResult findCentres(const std::vector<WeightedPoint>& points, std::size_t targetCount,
                        WorkerTeam& team, const std::vector<std::uint32_t>& layoutWeights) {
    const int boxes = static_cast<int>(targetCount);
    if (points.size() < kCoarseFrom) {
        BoxSplit split = splitByVariance(points, boxes);
        return refineByLloyd(points, std::move(split.centres), split.boxOfPoint, targetCount, team);
    }
    const CoarseHistogram coarse = coarsen(points, layoutWeights, team);
    if (targetCount <= kCoarseOnlyUpTo) {
        return LloydResult{findCoarseCentres(coarse.points, targetCount, team), {}, {}};
    }
    BoxSplit split = splitByVariance(coarse.points, boxes);
    LloydResult rough = refineByLloyd(coarse.points, std::move(split.centres), split.boxOfPoint,
                                      targetCount, team, kManyCoarseSettings);
    std::vector<std::uint8_t> hints(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        hints[i] = rough.assignment[coarse.coarseOf[i]];
    }
    std::uint64_t pixels = 0;
    for (const WeightedPoint& point : points) {
        pixels += point.weight;
    }
    return refineByLloyd(points, std::move(rough.centres), hints, targetCount, team,
                         pixels < kSmallPicturePixels ? kSmallPictureExactSettings
                                                      : kManyExactSettings);
}

} // namespace nconv::quant
