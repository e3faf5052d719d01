// The dark-field candidates were measured at 16 and 4 colours on dark astronomy photographs, each
// against the others: the highlight weights win Butteraugli where stars are few and bright, the
// spread scales keep SSIM where faint nebulae fill the frame. The ordinary ones were measured at
// 16 colours on the Kodak photographs, whole, shrunk and as 256-colour files, and on wallpapers;
// the few-entry ones at 4 colours on the same photographs, those in the weighted channel space
// on the wallpapers too.
#include "palette/SmallPaletteCandidates.h"

#include "palette/ChannelSpace.h"
#include "palette/CoarseToFine.h"
#include "palette/FourEntryLayouts.h"
#include "palette/Palette.h"
#include "palette/SmallPaletteTones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace nconv::quant {

namespace {

struct Layout {
    double highlightBoost; // 0: the brightest cells keep their weight
    double spreadExponent; // 0: no spread scale
};

// When the split and the distance layout are kept for their block SSIM. On the Kodak
// photographs at 4 colours the split gained 0.021 to 0.027 at 1.04 to 1.05 times the picked
// palette's colour error where ImageMagick's SSIM was 0.02 above ours (kodim06); it gained 0.010
// to 0.014 (kodim10 shrunk, a wallpaper) or erred 1.08 to 1.14 times as much (kodim13, 18 and
// 22) where it cost Butteraugli for nothing. The distance layout gained 0.012 to 0.024 at up to
// 1.13 times the colour error where it closed such a gap (kodim02, kodim05); with the channel
// weights kodim05's gained 0.0119 and fell 0.0103 short of ImageMagick's SSIM, where the split
// closes it.
constexpr SsimPreference kSplitPreference{0.02, 1.06};
constexpr SsimPreference kDistancePreference{0.012, 1.15};

// Highlights, highlights with the mild spread, stronger highlights, the mild spread alone, and
// highlights with a deep spread (levels far down in the dark).
constexpr std::array<Layout, 5> kLayouts{{
    {kUsualHighlightBoost, 0.0},
    {kUsualHighlightBoost, kDarkSpreadExponent},
    {8.0, 0.0},
    {0.0, kDarkSpreadExponent},
    {kUsualHighlightBoost, 0.6},
}};

std::uint8_t toByte(double halfSteps) {
    return static_cast<std::uint8_t>(std::clamp(std::round(halfSteps / 2.0), 0.0, 255.0));
}

// highlights is the cells' highlightThreshold, read only when the layout raises highlights.
std::vector<Rgb> laidOut(const CellPoints& cells, std::size_t limit, WorkerTeam& team,
                         const Layout& layout, double highlights = 0.0) {
    CellPoints adjusted = cells;
    if (layout.highlightBoost > 0.0) {
        weighHighlights(adjusted, layout.highlightBoost, highlights);
    }
    if (layout.spreadExponent > 0.0) {
        toDarkSpreadScale(adjusted.points, layout.spreadExponent);
    }
    std::vector<std::array<double, 3>> centres =
        findCellCentres(adjusted.points, adjusted.layoutWeights, limit, team);
    if (layout.spreadExponent > 0.0) {
        fromDarkSpreadScale(centres, layout.spreadExponent);
    }
    std::vector<Rgb> palette;
    palette.reserve(centres.size());
    for (const auto& centre : centres) {
        palette.push_back(Rgb{toByte(centre[0]), toByte(centre[1]), toByte(centre[2])});
    }
    return palette;
}

// The cells weighed by their count over their mean importance: busy texture counts up to four
// times a flat area of the same size, so the colours of busy areas get entries of their own
// where the squared error merged them into their neighbours'.
std::vector<Rgb> textureWeighted(const CellPoints& cells, std::size_t limit, WorkerTeam& team) {
    if (cells.layoutWeights.size() != cells.points.size()) {
        return choosePaletteFromCells(cells, limit, team);
    }
    CellPoints textured = cells;
    for (std::size_t i = 0; i < textured.points.size(); ++i) {
        const double count = textured.points[i].weight;
        const double importance = std::max(1.0, static_cast<double>(cells.layoutWeights[i]));
        textured.points[i].weight =
            static_cast<std::uint32_t>(std::max(1.0, std::round(count * count / importance)));
    }
    textured.layoutWeights.clear();
    return laidOut(textured, limit, team, Layout{0.0, 0.0});
}

// Identical palettes once each, in the order given.
std::vector<std::vector<Rgb>> withoutRepeats(std::vector<std::vector<Rgb>> palettes) {
    std::vector<std::vector<Rgb>> candidates;
    for (std::vector<Rgb>& palette : palettes) {
        if (std::find(candidates.begin(), candidates.end(), palette) == candidates.end()) {
            candidates.push_back(std::move(palette));
        }
    }
    return candidates;
}

// Lays out every palette as a job of its own on a team of one thread, side by side: one
// layout's passes over a few thousand cells are too short to share out well, and the layouts
// do not depend on each other. A layout is the same on any number of threads, so the
// candidates do not change; identical palettes appear once, in the order of the layouts.
std::vector<std::vector<Rgb>>
sideBySide(std::size_t count, WorkerTeam& team,
           const std::function<std::vector<Rgb>(std::size_t, WorkerTeam&)>& layOut) {
    std::vector<std::vector<Rgb>> palettes(count);
    team.run(count, [&](std::size_t job, unsigned) {
        WorkerTeam alone(1);
        palettes[job] = layOut(job, alone);
    });
    return withoutRepeats(std::move(palettes));
}

} // namespace

std::vector<std::vector<Rgb>> ordinaryCandidates(const CellPoints& cells, std::size_t limit,
                                                 WorkerTeam& team) {
    return sideBySide(3, team, [&](std::size_t job, WorkerTeam& alone) {
        switch (job) {
        case 0:
            return choosePaletteFromCells(cells, limit, alone);
        case 1:
            return textureWeighted(cells, limit, alone);
        default:
            return laidOut(cells, limit, alone, Layout{0.0, kDarkSpreadExponent});
        }
    });
}

FewEntryCandidates fewEntryCandidates(const CellPoints& cells, std::size_t limit, WorkerTeam& team,
                                      const ChannelWeights& mappedBy) {
    // The four layouts on the plain squared distance and, unless the mapping is plain too, all
    // but the distance layout in the mapping's channel space: laid out there alone they won the
    // wallpapers' gardens and meadows but lost kodim07's red flowers and 0.03 of kodim02's SSIM;
    // a distance layout there was never kept. Per space the error-fed and distance layouts start
    // from the first one's centres, so they share a job. Duplicates stay, so every palette keeps
    // its place and margin; ties go to the earlier.
    constexpr std::size_t kPlain = 4;
    const bool twoSpaces = !isPlain(mappedBy);
    CellPoints weighted;
    if (twoSpaces) {
        weighted = cells;
        toChannelSpace(weighted.points, mappedBy);
    }
    FewEntryCandidates candidates;
    candidates.palettes.resize(twoSpaces ? kPlain + 3 : kPlain);
    team.run(twoSpaces ? 4 : 2, [&](std::size_t job, unsigned) {
        WorkerTeam alone(1);
        const bool plain = job < 2;
        const CellPoints& points = plain ? cells : weighted;
        const ChannelWeights weights = plain ? ChannelWeights{} : mappedBy;
        const auto paletteBack = [&](Centres centres) {
            fromChannelSpace(centres, weights);
            return paletteOf(centres);
        };
        std::vector<Rgb>* const ofSpace = &candidates.palettes[plain ? 0 : kPlain];
        if (job % 2 == 0) {
            const Centres first =
                findCellCentres(points.points, points.layoutWeights, limit, alone);
            ofSpace[1] = paletteBack(errorFedLayout(points, first, alone));
            if (plain) {
                ofSpace[3] = paletteBack(distanceLayout(points, first));
            }
            ofSpace[0] = paletteBack(first);
        } else {
            ofSpace[2] =
                paletteBack(dominantSplitLayout(points, limit, limit > 2 ? limit - 2 : 1, alone));
        }
    });
    // Only the plain split and distance layout are kept for their block SSIM: the same margins
    // for their channel-space twins changed no choice.
    candidates.preferences = {SsimPreference{}, SsimPreference{}, kSplitPreference,
                              kDistancePreference};
    return candidates;
}

std::vector<std::vector<Rgb>> darkFieldCandidates(const CellPoints& cells, std::size_t limit,
                                                  WorkerTeam& team, bool firstAdjusted) {
    // The adjusted first palette is the layout of the usual highlights and spread: laid out as
    // such it comes first, and is not laid out again. Every highlight layout raises the same
    // cells, found once.
    const Layout usual{kUsualHighlightBoost, kDarkSpreadExponent};
    std::vector<Layout> layouts;
    for (const Layout& layout : kLayouts) {
        const bool sameAsUsual = layout.highlightBoost == usual.highlightBoost &&
                                 layout.spreadExponent == usual.spreadExponent;
        if (!(firstAdjusted && sameAsUsual)) {
            layouts.push_back(layout);
        }
    }
    const double highlights = highlightThreshold(cells);
    return sideBySide(layouts.size() + 1, team, [&](std::size_t job, WorkerTeam& alone) {
        if (job == 0) {
            return firstAdjusted ? laidOut(cells, limit, alone, usual, highlights)
                                 : choosePaletteFromCells(cells, limit, alone, false);
        }
        return laidOut(cells, limit, alone, layouts[job - 1], highlights);
    });
}

} // namespace nconv::quant
