// Which mapping a palette gets: dithered, planned over all entries of a small palette, or the
// nearest entry per pixel first and the rows planned from there.
#include "mapping/Remap.h"

#include "mapping/Dither.h"
#include "mapping/NearestMapping.h"
#include "mapping/OrderedDither.h"
#include "mapping/SmallPaletteMapping.h"
#include "mapping/UnusedEntries.h"
#include "nearest/NearestEntryFinder.h"
#include "nearest/PaddedPalette.h"
#include "runs/DenseRunPlanner.h"
#include "runs/RowPlanning.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace nconv::quant {

namespace {

// Priced against the image's own error, so a fine palette is not spoiled for a few bytes and a
// coarse one is not spared them.
std::int64_t priceFor(double bytePriceShare, double meanNearestError) {
    return std::llround(bytePriceShare * meanNearestError);
}

IndexedImage indexedImage(const RgbImage& image, std::vector<Rgb> palette,
                          std::vector<std::uint8_t> indices) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette = std::move(palette);
    out.indices = std::move(indices);
    return out;
}

// A palette of at most DenseRunPlanner::kMaxPaletteSize entries, an image at least two pixels
// wide and a positive price: every row is planned over all the entries, which needs no nearest
// mapping first.
IndexedImage planEveryRow(const RgbImage& image, std::vector<Rgb> palette, std::int64_t bytePrice,
                          ChannelWeights weights, WorkerTeam& team) {
    IndexedImage out =
        indexedImage(image, std::move(palette), std::vector<std::uint8_t>(image.pixels.size() / 3));
    planRuns(image, out.palette, RunPrice{bytePrice, bytePrice}, out.indices, team, weights);
    refitPalette(image, out, team);
    dropUnusedEntries(out, team);
    return out;
}

} // namespace

IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette, Dithering dithering,
                        double bytePriceShare, WorkerTeam& team, ChannelWeights weights) {
    std::vector<Rgb> entries = palette;
    if (entries.empty()) {
        entries.push_back(Rgb{});
    }
    if (entries.size() > 256) {
        entries.resize(256);
    }
    std::vector<std::uint8_t> indices(image.pixels.size() / 3);
    if (dithering != Dithering::None) {
        const NearestEntryFinder finder(entries, team);
        if (dithering == Dithering::Pattern) {
            remapOrdered(image, entries, finder, indices);
        } else {
            remapDithered(image, entries, finder, indices);
        }
        IndexedImage out = indexedImage(image, std::move(entries), std::move(indices));
        dropUnusedEntries(out, team);
        return out;
    }
    // A small palette's rows are planned over all its entries, which needs no nearest mapping
    // first, only its error to set the price against; every fourth row measures that well.
    if (bytePriceShare > 0.0 && entries.size() <= DenseRunPlanner::kMaxPaletteSize &&
        image.width >= 2) {
        const double sampledError =
            meanErrorOfSampledRows(image, PaddedPalette(entries, weights), team);
        const std::int64_t bytePrice = priceFor(bytePriceShare, sampledError);
        // Without a price the rows are not planned, and the nearest mapping is the answer.
        if (bytePrice > 0) {
            return planEveryRow(image, std::move(entries), bytePrice, weights, team);
        }
    }
    // Such a small palette is not planned again below (no price, or too narrow an image), so
    // only its nearest mapping needs the weights.
    const std::uint64_t error =
        entries.size() <= PaddedPalette::kMaxSize
            ? remapSmallPalette(image, PaddedPalette(entries, weights), indices, team)
            : remapToNearest(image, entries, indices, team);
    const double meanError =
        indices.empty() ? 0.0 : static_cast<double>(error) / static_cast<double>(indices.size());
    return finishRemap(image, std::move(entries), std::move(indices), meanError, bytePriceShare,
                       team);
}

IndexedImage finishRemap(const RgbImage& image, std::vector<Rgb> palette,
                         std::vector<std::uint8_t> nearest, double meanNearestError,
                         double bytePriceShare, WorkerTeam& team) {
    IndexedImage out = indexedImage(image, std::move(palette), std::move(nearest));
    // An image that keeps its exact colours has no error to trade, so it stays exact.
    if (bytePriceShare > 0.0 && meanNearestError > 0.0) {
        const std::int64_t bytePrice = priceFor(bytePriceShare, meanNearestError);
        planRuns(image, out.palette, RunPrice{bytePrice, bytePrice}, out.indices, team);
        refitPalette(image, out, team);
    }
    dropUnusedEntries(out, team);
    return out;
}

} // namespace nconv::quant
