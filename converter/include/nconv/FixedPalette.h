// Reduction onto a palette given from outside, as games and their tools need it: the entries
// are written exactly as given and in their order, and an index keeps its meaning.
#pragma once

#include "nconv/Image.h"
#include "nconv/PcxDecoder.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace nconv {

struct FixedPalette {
    /// 1 to 256 entries; never merged, dropped or reordered.
    std::vector<Rgb> entries;
    /// Indices no pixel is given.
    std::bitset<256> reserved;
    /// The index for pixels of a fourth plane at less than half opacity, and for pixels of the
    /// key colour; no other pixel takes it.
    std::optional<std::uint8_t> transparent;
    std::optional<Rgb> key;

    /// True for the indices an ordinary pixel may take.
    [[nodiscard]] bool allows(std::size_t index) const {
        return index < entries.size() && !reserved.test(index) && index != transparent;
    }
};

/// Maps decoded onto palette: a pixel of an entry's colour takes that entry (the lowest index
/// among equal entries), any other the nearest allowed entry, or with dither error diffusion
/// over the allowed entries. A palette image whose palette agrees with the given one on every
/// index both have keeps each pixel's index where that index is allowed (or transparent). The
/// result's palette is palette.entries as given. Gives an empty image (no palette) when decoded
/// failed, the palette has no or too many entries, or no entry is allowed.
[[nodiscard]] IndexedImage mapToFixedPalette(DecodedPcx&& decoded, const FixedPalette& palette,
                                             bool dither, unsigned threads);

} // namespace nconv
