// At four entries or fewer an ordinary photograph's entries can go to a lost hue, a dominant
// colour's texture or the squared error. No one rule wins on every photograph, so several
// palettes are laid out and the mapping that looks best is kept (see PaletteLook).
#pragma once

#include "histogram/CellMeans.h"
#include "mapping/PaletteLook.h"
#include "nconv/Image.h"
#include "nearest/PaddedPalette.h"
#include "workers/WorkerTeam.h"

#include <cstddef>
#include <vector>

namespace nconv::quant {

/// Palettes for a photograph that is not a dark field at 2 to 4 colours, and per palette when
/// the judge keeps it for its block SSIM (see leastColourError).
struct FewEntryCandidates {
    std::vector<std::vector<Rgb>> palettes;
    std::vector<SsimPreference> preferences;
};

/// Palettes of at most limit colours (2 to 4) for the cells of a photograph that is not a dark
/// field, in this order: the one choosePaletteFromCells gives, the error-fed layout, the layout
/// of limit - 2 entries with the most populous split into three, and the distance layout (see
/// FourEntryLayouts); then, unless mappedBy weighs every channel alike, the first three again
/// in mappedBy's channel space. Identical palettes may repeat.
[[nodiscard]] FewEntryCandidates fewEntryCandidates(const CellPoints& cells, std::size_t limit,
                                                    WorkerTeam& team,
                                                    const ChannelWeights& mappedBy = {});

} // namespace nconv::quant
