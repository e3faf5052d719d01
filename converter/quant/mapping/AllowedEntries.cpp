// The allowed entries become a palette of their own, without repeats, so the nearest-entry
// search and the error diffusion run on it unchanged; its indices are then put back into the
// fixed palette's. Keeping the entries in their order makes the search's ties to the lower
// index ties to the lowest index of the fixed palette.
#include "mapping/AllowedEntries.h"

#include "mapping/Dither.h"
#include "mapping/NearestMapping.h"
#include "nearest/NearestEntryFinder.h"
#include "nearest/WeightedEntryFinder.h"

#include <algorithm>
#include <array>

namespace nconv::quant {

void mapOntoAllowedEntries(const RgbImage& image, const std::vector<Rgb>& palette,
                           const std::bitset<256>& allowed, bool dither,
                           std::span<const std::uint8_t> skipped,
                           std::vector<std::uint8_t>& indices, WorkerTeam& team,
                           ChannelWeights weights) {
    std::vector<Rgb> choices;
    std::array<std::uint8_t, 256> original{};
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 256); ++i) {
        if (allowed.test(i) &&
            std::find(choices.begin(), choices.end(), palette[i]) == choices.end()) {
            original[choices.size()] = static_cast<std::uint8_t>(i);
            choices.push_back(palette[i]);
        }
    }
    std::vector<std::uint8_t> mapped(indices.size());
    if (dither && isPlain(weights)) {
        const NearestEntryFinder finder(choices, team);
        remapDithered(image, choices, finder, mapped, skipped);
    } else if (dither) {
        remapDithered(image, choices, WeightedEntryFinder(choices, weights), mapped, skipped);
    } else {
        (void)remapToNearest(image, choices, mapped, team, weights);
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (skipped.empty() || skipped[i] == 0) {
            indices[i] = original[mapped[i]];
        }
    }
}

} // namespace nconv::quant
