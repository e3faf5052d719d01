// Colour reduction end to end: histogram, palette, remap, on one worker team.
#include "nconv/Quantize.h"

#include "CoarseToFine.h"
#include "QuantStages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace nconv::quant {

namespace {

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

std::uint8_t toByte(double halfSteps) {
    const double value = std::round(halfSteps / 2.0);
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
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
    const std::vector<std::array<double, 3>> centres = findCentres(points, limit, team);
    palette.reserve(centres.size());
    for (const auto& centre : centres) {
        palette.push_back(Rgb{toByte(centre[0]), toByte(centre[1]), toByte(centre[2])});
    }
    return palette;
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
    const ColorHistogram histogram = quant::buildHistogram(image, team);
    const std::vector<Rgb> palette = quant::choosePalette(histogram, options.maxColors, team);
    // An image that keeps its exact colours must not lose any of them to a longer run.
    const bool lossless =
        histogram.isExact() &&
        histogram.entries.size() <=
            static_cast<std::size_t>(std::clamp(options.maxColors, kMinColors, kMaxColors));
    const double bytePriceShare =
        options.keepRuns && !lossless ? quant::bytePriceShareFor(palette.size()) : 0.0;
    return quant::remapImage(image, palette, options.dither, bytePriceShare, team);
}

} // namespace nconv
