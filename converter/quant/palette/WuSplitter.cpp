// Variance-minimising box splitting on cumulative moment tables: any box's pixel count and colour
// sums come from eight table reads, so each candidate cut costs O(1).
#include "palette/WuSplitter.h"

#include "histogram/ToneCells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nconv::quant {

namespace {

constexpr int kCellBits = 5;
// One zero plane in front of each axis keeps the inclusion-exclusion reads in range.
constexpr int kSide = (1 << kCellBits) + 1;

// A box's weight and weighted coordinates. The cuts are chosen by spreadGain alone, so the
// squares PointMoments also keeps are left out: the tables are a fifth smaller and quicker to
// clear and sum up.
using Moments = PointSums;

// Half-open on the low side: the box holds cells lo+1 .. hi on each axis.
struct Box {
    std::array<int, 3> lo{0, 0, 0};
    std::array<int, 3> hi{kSide - 1, kSide - 1, kSide - 1};
    // The best cut found for this box and how much error it removes.
    int cutAxis = -1;
    int cutAt = 0;
    double gain = 0.0;
};

class MomentGrid {
public:
    explicit MomentGrid(const std::vector<WeightedPoint>& points)
        : m_cells(static_cast<std::size_t>(kSide * kSide * kSide)) {
        for (const WeightedPoint& point : points) {
            at(cellOf(point.x), cellOf(point.y), cellOf(point.z)).add(point);
        }
        accumulate();
    }

    [[nodiscard]] Moments volume(const std::array<int, 3>& lo, const std::array<int, 3>& hi) const {
        Moments sum = at(hi[0], hi[1], hi[2]);
        sum -= at(hi[0], hi[1], lo[2]);
        sum -= at(hi[0], lo[1], hi[2]);
        sum += at(hi[0], lo[1], lo[2]);
        sum -= at(lo[0], hi[1], hi[2]);
        sum += at(lo[0], hi[1], lo[2]);
        sum += at(lo[0], lo[1], hi[2]);
        sum -= at(lo[0], lo[1], lo[2]);
        return sum;
    }

    // Half-step coordinates fall into the 32 tone cells of their byte value, after the zero plane.
    static int cellOf(std::int32_t halfSteps) {
        return static_cast<int>(toneCell(static_cast<unsigned>(halfSteps >> 1))) + 1;
    }

private:
    [[nodiscard]] const Moments& at(int r, int g, int b) const {
        return m_cells[static_cast<std::size_t>((r * kSide + g) * kSide + b)];
    }
    Moments& at(int r, int g, int b) {
        return m_cells[static_cast<std::size_t>((r * kSide + g) * kSide + b)];
    }

    // Turns cell moments into cumulative ones: entry (r, g, b) sums every cell at or below it.
    // Summed along one axis at a time, which takes three additions per cell instead of seven.
    void accumulate() {
        for (int r = 1; r < kSide; ++r) {
            for (int g = 1; g < kSide; ++g) {
                for (int b = 2; b < kSide; ++b) {
                    at(r, g, b) += at(r, g, b - 1);
                }
            }
        }
        for (int r = 1; r < kSide; ++r) {
            for (int g = 2; g < kSide; ++g) {
                for (int b = 1; b < kSide; ++b) {
                    at(r, g, b) += at(r, g - 1, b);
                }
            }
        }
        for (int r = 2; r < kSide; ++r) {
            for (int g = 1; g < kSide; ++g) {
                for (int b = 1; b < kSide; ++b) {
                    at(r, g, b) += at(r - 1, g, b);
                }
            }
        }
    }

    std::vector<Moments> m_cells;
};

// Finds the cut that leaves the least error in the two halves; gain stays 0 when the box's
// weight sits in a single cell on every axis.
void findBestCut(const MomentGrid& grid, Box& box) {
    const Moments whole = grid.volume(box.lo, box.hi);
    const double wholeGain = whole.spreadGain();
    box.cutAxis = -1;
    box.gain = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (int cut = box.lo[axis] + 1; cut < box.hi[axis]; ++cut) {
            std::array<int, 3> lowerHi = box.hi;
            lowerHi[axis] = cut;
            const Moments lower = grid.volume(box.lo, lowerHi);
            if (lower.weight == 0) {
                continue;
            }
            Moments upper = whole;
            upper -= lower;
            if (upper.weight == 0) {
                break;
            }
            const double gain = lower.spreadGain() + upper.spreadGain() - wholeGain;
            if (gain > box.gain) {
                box.gain = gain;
                box.cutAxis = static_cast<int>(axis);
                box.cutAt = cut;
            }
        }
    }
}

} // namespace

BoxSplit splitByVariance(const std::vector<WeightedPoint>& points, int maxBoxes) {
    if (points.empty()) {
        return {};
    }
    const MomentGrid grid(points);
    std::vector<Box> boxes(1);
    maxBoxes = std::min(maxBoxes, 256);
    findBestCut(grid, boxes[0]);
    // Always split the box whose cut removes the most error: greedy in the total error.
    while (boxes.size() < static_cast<std::size_t>(maxBoxes)) {
        std::size_t chosen = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            if (boxes[i].gain > boxes[chosen].gain) {
                chosen = i;
            }
        }
        if (boxes[chosen].cutAxis < 0) {
            break;
        }
        Box upper = boxes[chosen];
        const auto axis = static_cast<std::size_t>(boxes[chosen].cutAxis);
        boxes[chosen].hi[axis] = boxes[chosen].cutAt;
        upper.lo[axis] = boxes[chosen].cutAt;
        findBestCut(grid, boxes[chosen]);
        findBestCut(grid, upper);
        boxes.push_back(upper);
    }
    BoxSplit split;
    split.centres.reserve(boxes.size());
    std::vector<std::uint8_t> boxOfCell(static_cast<std::size_t>(kSide * kSide * kSide), 0);
    for (const Box& box : boxes) {
        const Moments sum = grid.volume(box.lo, box.hi);
        const auto weight = static_cast<double>(sum.weight);
        const auto boxIndex = static_cast<std::uint8_t>(split.centres.size());
        split.centres.push_back({static_cast<double>(sum.x) / weight,
                                 static_cast<double>(sum.y) / weight,
                                 static_cast<double>(sum.z) / weight});
        for (int r = box.lo[0] + 1; r <= box.hi[0]; ++r) {
            for (int g = box.lo[1] + 1; g <= box.hi[1]; ++g) {
                for (int b = box.lo[2] + 1; b <= box.hi[2]; ++b) {
                    boxOfCell[static_cast<std::size_t>((r * kSide + g) * kSide + b)] = boxIndex;
                }
            }
        }
    }
    split.boxOfPoint.reserve(points.size());
    for (const WeightedPoint& point : points) {
        const int cell =
            (MomentGrid::cellOf(point.x) * kSide + MomentGrid::cellOf(point.y)) * kSide +
            MomentGrid::cellOf(point.z);
        split.boxOfPoint.push_back(boxOfCell[static_cast<std::size_t>(cell)]);
    }
    return split;
}

} // namespace nconv::quant
