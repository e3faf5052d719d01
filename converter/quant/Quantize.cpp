// Colour reduction end to end, on one worker team: importance, histogram, palette, mapping, runs.
// Each public stage is a thin entry into its folder; quantize() takes one of three routes
// through them.
#include "nconv/Quantize.h"

#include "histogram/CellMeans.h"
#include "histogram/FewColours.h"
#include "histogram/Histogram.h"
#include "histogram/SortedCount.h"
#include "importance/PixelImportance.h"
#include "mapping/HistogramRemap.h"
#include "mapping/PaletteLook.h"
#include "mapping/Remap.h"
#include "palette/CoarseToFine.h"
#include "palette/LearningPalette.h"
#include "palette/Palette.h"
#include "palette/SmallPaletteCandidates.h"
#include "palette/SmallPaletteTones.h"
#include "runs/BytePrice.h"
#include "workers/WorkerTeam.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace nconv {

namespace {

// Palettes of up to this many entries are laid out by pixel counts alone.
constexpr std::size_t kMostLaidOutByCount = 4;
// The palette size whose candidates are judged by their colour error (fewer entries were not
// measured).
constexpr std::size_t kFewEntries = 4;
// Small palettes of ordinary photographs are mapped with the photo channel weights
// (measured at 4 to 16 colours).
constexpr std::size_t kFewestMappedByWeights = 4;
constexpr std::size_t kMostMappedByWeights = 16;

std::size_t paletteLimit(int maxColors) {
    return static_cast<std::size_t>(std::clamp(maxColors, kMinColors, kMaxColors));
}

// Dark fields and dithered images keep the plain squared distance.
quant::ChannelWeights mappingWeights(std::size_t limit, bool mostlyDark, bool dither) {
    const bool weighted =
        !mostlyDark && !dither && limit >= kFewestMappedByWeights && limit <= kMostMappedByWeights;
    return weighted ? quant::kPhotoChannelWeights : quant::ChannelWeights{};
}

Dithering ditheringOf(const QuantizeOptions& options) {
    if (!options.dither) {
        return Dithering::None;
    }
    return options.ordered ? Dithering::Pattern : Dithering::FineDots;
}

double bytePriceShare(const QuantizeOptions& options, std::size_t paletteSize) {
    return options.keepRuns ? quant::bytePriceShareFor(paletteSize) : 0.0;
}

// Route 1, small palettes: entries from the cell means of the pixels, so the exact colours
// need not be counted. Four entries each span a whole tone range; laid out by flatness they
// left the highlights and stars of dark photos without one (Butteraugli 12.7 to 13.3 there).
IndexedImage reduceByCellMeans(const RgbImage& image, std::size_t limit,
                               const QuantizeOptions& options, quant::WorkerTeam& team) {
    const bool laidOutByFlatness = limit > kMostLaidOutByCount;
    const quant::CellPoints cells = quant::cellMeans(
        image, laidOutByFlatness ? quant::importanceOf(image, team) : quant::ImportanceMap{}, team);
    // At four entries or fewer a dark field's entries go to its stars or to steps in its faint
    // nebulae: one rule for all cost up to 0.1 SSIM on one photograph while winning Butteraugli
    // on others, and the learnt palette alone gave the stars their entry but cost up to 0.13.
    const bool mostlyDark = quant::isMostlyDark(cells);
    const bool darkField = laidOutByFlatness && mostlyDark;
    // With few entries each pixel's choice between two is a visible step, and the eye sees one
    // in green or red more than in blue: weighing the channels so, in the nearest entry and in
    // the run plans, took Butteraugli at 16 colours from 8.96 to 8.75 on the wallpapers and
    // from 10.79 to 9.73 on four others, PSNR held; at 4 colours from 20.29 to 19.96 on the
    // wallpapers and 13.08 to 12.77 on the Kodak photographs. The price follows the weighted
    // error, so bytes barely move.
    const quant::ChannelWeights mappedBy = mappingWeights(limit, mostlyDark, options.dither);
    std::vector<Rgb> palette;
    if (options.dither && options.ordered) {
        // A pattern's mixtures were measured with the plain palette; the learnt one was not.
        palette = quant::choosePaletteFromCells(cells, limit, team);
    } else if (options.dither) {
        // Mixed by the dither, the learnt entries reach the colours at the edges: blurred error
        // at 16 colours 4.13 to 2.96 on the Kodak photographs, at 4 colours 13.61 to 11.33.
        palette = quant::learnDitherPalette(cells, limit, team);
    } else if (laidOutByFlatness) {
        // The palette learns in the space the mapping measures, so what it learns to serve is
        // what the mapping will serve. It replaced three layouts judged by their local error
        // (and six for dark fields judged by their highlights) at less cost: Butteraugli at 16
        // colours 5.57 to 5.30 on the Kodak photographs, 4.21 to 4.19 on dark fields.
        palette = quant::learnPalette(cells, limit, team, mappedBy);
    } else if (mostlyDark) {
        // Its stars need an entry of their own and its faint sky steps deep in the dark, which
        // no one layout gave: learnt first, then the sky's steps laid out again. It replaced six
        // layouts judged by their mapping: Butteraugli 13.03 to 12.15 on dark fields (11.09 to
        // 10.96 on others), the worst SSIM below a peer's 0.059 to 0.026.
        palette = quant::learnDarkFieldPalette(cells, limit, team);
    } else if (limit == kFewEntries) {
        // At four entries a lost hue or a flattened dominant colour is what the eye sees first,
        // and the layout with the least squared error often has one or the other. Layouts in
        // the mapping's weighted channel space join them.
        quant::FewEntryCandidates candidates =
            quant::fewEntryCandidates(cells, limit, team, mappedBy);
        const std::size_t kept =
            quant::leastColourError(image, candidates.palettes, team, candidates.preferences);
        palette = std::move(candidates.palettes[kept]);
    } else {
        palette = quant::choosePaletteFromCells(cells, limit, team);
    }
    const double share =
        bytePriceShare(options, palette.size()) * (darkField ? quant::kDarkFieldPriceScale : 1.0);
    return quant::remapImage(image, palette, ditheringOf(options), share, team, mappedBy);
}

// Route 2, most photographs: the palette search ends knowing, for nearly every colour, which
// entry is nearest; mapping the pixels through their colours reuses that instead of searching
// again.
IndexedImage mapThroughHistogram(const RgbImage& image, const ColorHistogram& histogram,
                                 const std::vector<std::uint32_t>& colourOfPixel,
                                 quant::PaletteChoice choice, double bytePriceShare,
                                 quant::WorkerTeam& team) {
    quant::NearestMapping nearest = quant::remapThroughHistogram(
        image, histogram, choice.search, choice.palette, team, colourOfPixel);
    const double meanError = static_cast<double>(nearest.error) /
                             static_cast<double>(std::max<std::size_t>(1, nearest.indices.size()));
    return quant::finishRemap(image, std::move(choice.palette), std::move(nearest.indices),
                              meanError, bytePriceShare, team);
}

// Route 3, everything else (the image's own colours when few enough, a coarse histogram,
// dithering): the stages as the public header offers them, each pixel searched for its entry.
IndexedImage mapEveryPixel(const RgbImage& image, const quant::PaletteChoice& choice,
                           Dithering dithering, double bytePriceShare, quant::WorkerTeam& team) {
    return quant::remapImage(image, choice.palette, dithering, bytePriceShare, team);
}

} // namespace

ColorHistogram buildHistogram(const RgbImage& image, unsigned threads) {
    if (!isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(threads);
    return quant::buildHistogram(image, quant::importanceOf(image, team), team);
}

std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors, unsigned threads) {
    quant::WorkerTeam team(threads);
    return quant::choosePalette(histogram, paletteLimit(maxColors), team).palette;
}

IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette, bool dither,
                        unsigned threads) {
    if (!isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(threads);
    return quant::remapImage(image, palette, dither ? Dithering::FineDots : Dithering::None, 0.0,
                             team);
}

IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options) {
    if (!isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(options.threads);
    const std::size_t limit = paletteLimit(options.maxColors);
    if (limit <= quant::kCoarseOnlyUpTo && !image.pixels.empty() &&
        !quant::hasAtMostColours(image, limit)) {
        return reduceByCellMeans(image, limit, options, team);
    }
    const quant::ImportanceMap importance = quant::importanceOf(image, team);
    // Most pictures are small enough to count by sorting, which also tells every pixel's colour.
    std::optional<quant::CountedPixels> sorted = quant::countBySorting(image, importance, team);
    const ColorHistogram histogram =
        sorted ? std::move(sorted->histogram) : quant::buildHistogram(image, importance, team);
    const std::vector<std::uint32_t> colourOfPixel =
        sorted ? std::move(sorted->colourOfPixel) : std::vector<std::uint32_t>{};
    quant::PaletteChoice choice = quant::choosePalette(histogram, limit, team);
    const double share = bytePriceShare(options, choice.palette.size());
    const bool searchedExactColours = histogram.isExact() && !choice.search.assignment.empty() &&
                                      choice.search.assignment.size() == histogram.entries.size();
    if (!options.dither && searchedExactColours) {
        return mapThroughHistogram(image, histogram, colourOfPixel, std::move(choice), share, team);
    }
    return mapEveryPixel(image, choice, ditheringOf(options), share, team);
}

} // namespace nconv
