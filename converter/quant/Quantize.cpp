// Colour reduction end to end: histogram, palette, remap, on one worker team.
#include "nconv/Quantize.h"

#include "CellMeans.h"
#include "CoarseToFine.h"
#include "HistogramRemap.h"
#include "QuantStages.h"
#include "SmallPaletteTones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace nconv::quant {

namespace {

// Palettes of up to this many entries are laid out by pixel counts alone.
constexpr std::size_t kMostLaidOutByCount = 4;

std::uint32_t keyOf(const Rgb& color) {
    return (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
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

// Photographs exceed any small limit within a few pixels, so this rarely reads far.
bool hasAtMostColours(const RgbImage& image, std::size_t limit) {
    std::vector<std::uint32_t> seen;
    seen.reserve(limit + 1);
    std::uint32_t previous = ~std::uint32_t{0};
    const std::uint8_t* pixel = image.pixels.data();
    const std::uint8_t* const end = pixel + image.pixels.size();
    for (; pixel != end; pixel += 3) {
        const std::uint32_t key = keyOf(Rgb{pixel[0], pixel[1], pixel[2]});
        if (key == previous) {
            continue;
        }
        previous = key;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
            if (seen.size() == limit) {
                return false;
            }
            seen.push_back(key);
        }
    }
    return true;
}

} // namespace

bool isConsistent(const RgbImage& image) {
    const std::uint64_t pixelCount = std::uint64_t{image.width} * image.height;
    return pixelCount < (std::uint64_t{1} << 32) && image.pixels.size() / 3 == pixelCount &&
           image.pixels.size() % 3 == 0;
}

std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors, WorkerTeam& team) {
    const auto limit = static_cast<std::size_t>(std::clamp(maxColors, kMinColors, kMaxColors));
    if (histogram.entries.empty()) {
        return {Rgb{}};
    }
    std::vector<Rgb> palette;
    if (histogram.isExact() && histogram.entries.size() <= limit) {
        for (const HistogramEntry& entry : histogram.entries) {
            palette.push_back(entry.color);
        }
        std::sort(palette.begin(), palette.end(),
                  [](const Rgb& a, const Rgb& b) { return keyOf(a) < keyOf(b); });
        return palette;
    }
    const std::vector<WeightedPoint> points = pointsOf(histogram);
    return paletteOf(findCentresFor(histogram, points, limit, team).centres);
}

} // namespace nconv::quant

namespace nconv {

std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors, unsigned threads) {
    quant::WorkerTeam team(threads);
    return quant::choosePalette(histogram, maxColors, team);
}

IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options) {
    if (!quant::isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(options.threads);
    const auto bytePriceShare = [&](std::size_t paletteSize) {
        return options.keepRuns ? quant::bytePriceShareFor(paletteSize) : 0.0;
    };
    const auto limit =
        static_cast<std::size_t>(std::clamp(options.maxColors, kMinColors, kMaxColors));
    // Small palettes come from the cell means alone, so the exact colours need not be counted.
    if (limit <= quant::kCoarseOnlyUpTo && !image.pixels.empty() &&
        !quant::hasAtMostColours(image, limit)) {
        // Four entries each span a whole tone range; laid out by flatness they left the
        // highlights and stars of dark photos without one (Butteraugli 12.7 to 13.3 there).
        const bool laidOutByFlatness = limit > quant::kMostLaidOutByCount;
        quant::CellPoints cells = quant::cellMeans(
            image, laidOutByFlatness ? quant::importanceOf(image, team) : quant::ImportanceMap{},
            team);
        // At four entries the same adjustments lost more SSIM in the dark than they won in
        // Butteraugli, so there the squared error alone still decides.
        const bool darkField = laidOutByFlatness && quant::isMostlyDark(cells);
        if (darkField) {
            quant::weighHighlights(cells);
            quant::toDarkSpreadScale(cells.points);
        }
        std::vector<std::array<double, 3>> centres =
            quant::findCellCentres(cells.points, cells.layoutWeights, limit, team);
        if (darkField) {
            quant::fromDarkSpreadScale(centres);
        }
        const std::vector<Rgb> palette = quant::paletteOf(centres);
        const double share =
            bytePriceShare(palette.size()) * (darkField ? quant::kDarkFieldPriceScale : 1.0);
        return quant::remapImage(image, palette, options.dither, share, team);
    }
    const ColorHistogram histogram =
        quant::buildHistogram(image, quant::importanceOf(image, team), team);
    if (!options.dither && histogram.isExact() && histogram.entries.size() > limit) {
        // The palette search ends knowing, for nearly every colour, which centre is nearest;
        // mapping the pixels through their colours reuses that instead of searching again.
        const std::vector<quant::WeightedPoint> points = quant::pointsOf(histogram);
        const quant::LloydResult fit = quant::findCentresFor(histogram, points, limit, team);
        std::vector<Rgb> palette = quant::paletteOf(fit.centres);
        const double share = bytePriceShare(palette.size());
        if (fit.assignment.size() != points.size()) {
            return quant::remapImage(image, palette, false, share, team);
        }
        quant::NearestMapping nearest =
            quant::remapThroughHistogram(image, histogram, fit, palette, team);
        const double meanError =
            static_cast<double>(nearest.error) /
            static_cast<double>(std::max<std::size_t>(1, nearest.indices.size()));
        return quant::finishRemap(image, std::move(palette), std::move(nearest.indices), meanError,
                                  share, team);
    }
    const std::vector<Rgb> palette = quant::choosePalette(histogram, options.maxColors, team);
    return quant::remapImage(image, palette, options.dither, bytePriceShare(palette.size()), team);
}

} // namespace nconv
