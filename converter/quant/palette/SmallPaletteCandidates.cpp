// Measured at 4 colours on the Kodak photographs, whole, shrunk and as 256-colour files, those
// in the weighted channel space on wallpapers too.
#include "palette/SmallPaletteCandidates.h"

#include "palette/ChannelSpace.h"
#include "palette/CoarseToFine.h"
#include "palette/FourEntryLayouts.h"

namespace nconv::quant {

namespace {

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

} // namespace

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

} // namespace nconv::quant
