// The palette search in half-step units, its centres rounded back to bytes at the end.
#include "palette/Palette.h"

#include "palette/CoarseToFine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace nconv::quant {

namespace {

std::uint32_t keyOf(const Rgb& color) {
    return (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
}

std::uint8_t toByte(double halfSteps) {
    const double value = std::round(halfSteps / 2.0);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

std::vector<Rgb> paletteOf(const std::vector<std::array<double, 3>>& centres) {
    std::vector<Rgb> palette;
    palette.reserve(centres.size());
    for (const auto& centre : centres) {
        palette.push_back(Rgb{toByte(centre[0]), toByte(centre[1]), toByte(centre[2])});
    }
    return palette;
}

// Each entry stands at the centre of its cell, in half steps so the centre stays an integer.
std::vector<WeightedPoint> pointsOf(const ColorHistogram& histogram) {
    const int centreOffset = (1 << (8 - histogram.bitsPerChannel)) - 1;
    std::vector<WeightedPoint> points;
    points.reserve(histogram.entries.size());
    for (const HistogramEntry& entry : histogram.entries) {
        points.push_back(WeightedPoint{entry.color.r * 2 + centreOffset,
                                       entry.color.g * 2 + centreOffset,
                                       entry.color.b * 2 + centreOffset, entry.count});
    }
    return points;
}

// Importance decides how many centres each region of colours gets; the counts then settle them,
// so the squared error stays about where it was while flat areas get the finer steps.
LloydResult findCentresFor(const ColorHistogram& histogram,
                           const std::vector<WeightedPoint>& points, std::size_t limit,
                           WorkerTeam& team) {
    static const std::vector<std::uint32_t> kNone;
    const bool weighted = histogram.importance.size() == histogram.entries.size();
    return findCentres(points, limit, team, weighted ? histogram.importance : kNone);
}

} // namespace

PaletteChoice choosePalette(const ColorHistogram& histogram, std::size_t limit, WorkerTeam& team) {
    PaletteChoice choice;
    if (histogram.entries.empty()) {
        choice.palette.push_back(Rgb{});
        return choice;
    }
    if (histogram.isExact() && histogram.entries.size() <= limit) {
        for (const HistogramEntry& entry : histogram.entries) {
            choice.palette.push_back(entry.color);
        }
        std::sort(choice.palette.begin(), choice.palette.end(),
                  [](const Rgb& a, const Rgb& b) { return keyOf(a) < keyOf(b); });
        return choice;
    }
    const std::vector<WeightedPoint> points = pointsOf(histogram);
    choice.search = findCentresFor(histogram, points, limit, team);
    choice.palette = paletteOf(choice.search.centres);
    return choice;
}

std::vector<Rgb> choosePaletteFromCells(const CellPoints& cells, std::size_t limit,
                                        WorkerTeam& team) {
    return paletteOf(findCellCentres(cells.points, cells.layoutWeights, limit, team));
}

} // namespace nconv::quant
