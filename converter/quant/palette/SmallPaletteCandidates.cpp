// The candidates were measured at 16 and 4 colours on dark astronomy photographs, each against
// the others: the highlight weights win Butteraugli where stars are few and bright, the spread
// scales keep SSIM where faint nebulae fill the frame.
#include "palette/SmallPaletteCandidates.h"

#include "palette/CoarseToFine.h"
#include "palette/Palette.h"
#include "palette/SmallPaletteTones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace nconv::quant {

namespace {

struct Layout {
    double highlightBoost; // 0: the brightest cells keep their weight
    double spreadExponent; // 0: no spread scale
};

// Highlights, highlights with the mild spread, stronger highlights, the mild spread alone, and
// highlights with a deep spread (levels far down in the dark).
constexpr std::array<Layout, 5> kLayouts{{
    {4.0, 0.0},
    {4.0, kDarkSpreadExponent},
    {8.0, 0.0},
    {0.0, kDarkSpreadExponent},
    {4.0, 0.6},
}};

std::uint8_t toByte(double halfSteps) {
    return static_cast<std::uint8_t>(std::clamp(std::round(halfSteps / 2.0), 0.0, 255.0));
}

std::vector<Rgb> laidOut(const CellPoints& cells, std::size_t limit, WorkerTeam& team,
                         const Layout& layout) {
    CellPoints adjusted = cells;
    if (layout.highlightBoost > 0.0) {
        weighHighlights(adjusted, layout.highlightBoost);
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

} // namespace

std::vector<std::vector<Rgb>> darkFieldCandidates(const CellPoints& cells, std::size_t limit,
                                                  WorkerTeam& team, bool firstAdjusted) {
    // One layout per job, each on a team of its own thread: a layout's passes over a few
    // thousand cells are too short to share out well, and the layouts do not depend on each
    // other. A layout is the same on any number of threads, so the result does not change.
    std::vector<std::vector<Rgb>> laidOutPalettes(kLayouts.size() + 1);
    team.run(laidOutPalettes.size(), [&](std::size_t job, unsigned) {
        WorkerTeam alone(1);
        laidOutPalettes[job] = job == 0 ? choosePaletteFromCells(cells, limit, alone, firstAdjusted)
                                        : laidOut(cells, limit, alone, kLayouts[job - 1]);
    });
    std::vector<std::vector<Rgb>> candidates;
    for (std::vector<Rgb>& palette : laidOutPalettes) {
        if (std::find(candidates.begin(), candidates.end(), palette) == candidates.end()) {
            candidates.push_back(std::move(palette));
        }
    }
    return candidates;
}

} // namespace nconv::quant
