// Reduction onto a given palette: first the pixels whose index is settled before any colour is
// compared (transparent ones, and a source already drawn on the palette), then the rest mapped
// onto the entries they may take.
#include "nconv/FixedPalette.h"

#include "mapping/AllowedEntries.h"
#include "workers/WorkerTeam.h"

#include <algorithm>

namespace nconv {

namespace {

constexpr std::uint8_t kHalfOpacity = 128;

// A source drawn on the given palette, as the game's own tools leave it: its indices already
// mean what they should.
bool agreesWith(const IndexedImage& source, const std::vector<Rgb>& entries) {
    const std::size_t shared = std::min(source.palette.size(), entries.size());
    return std::equal(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(shared),
                      source.palette.begin());
}

} // namespace

IndexedImage mapToFixedPalette(DecodedPcx&& decoded, const FixedPalette& palette, bool dither,
                               unsigned threads) {
    std::bitset<256> allowed;
    for (std::size_t i = 0; i < palette.entries.size() && i < allowed.size(); ++i) {
        allowed.set(i, palette.allows(i));
    }
    if (!decoded.ok() || palette.entries.size() > std::size_t{256} || allowed.none()) {
        return {};
    }
    const std::size_t pixelCount = std::size_t{decoded.info.width} * decoded.info.height;
    std::vector<std::uint8_t> indices(pixelCount, 0);
    std::vector<std::uint8_t> settled(pixelCount, 0);
    const bool indexed = !decoded.isTrueColour();
    if (indexed && decoded.indexed.indices.size() != pixelCount) {
        return {};
    }
    const auto colourOf = [&](std::size_t i) {
        if (indexed) {
            return decoded.indexed.palette[decoded.indexed.indices[i]];
        }
        const std::uint8_t* pixel = &decoded.rgb.pixels[i * 3];
        return Rgb{pixel[0], pixel[1], pixel[2]};
    };
    const bool keepsIndices = indexed && agreesWith(decoded.indexed, palette.entries);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        // The key is the colour as stored, before any opacity is laid over white.
        const bool transparent =
            palette.transparent && ((!decoded.alpha.empty() && decoded.alpha[i] < kHalfOpacity) ||
                                    (palette.key && colourOf(i) == *palette.key));
        if (transparent) {
            indices[i] = *palette.transparent;
            settled[i] = 1;
        } else if (keepsIndices) {
            const std::uint8_t own = decoded.indexed.indices[i];
            if (palette.allows(own) || own == palette.transparent) {
                indices[i] = own;
                settled[i] = 1;
            }
        }
    }
    IndexedImage out;
    out.width = decoded.info.width;
    out.height = decoded.info.height;
    if (std::find(settled.begin(), settled.end(), 0) != settled.end()) {
        const RgbImage rgb = toRgb(std::move(decoded));
        quant::WorkerTeam team(threads);
        // Weighing the channels as for the converter's own small palettes gains here too. On six
        // photographs with a 256-entry game palette, mean Butteraugli 6.54 to 5.78 undithered (PSNR
        // 0.1 dB lower, still 1 dB above the peer's remap) and 4.69 to 4.06 dithered; the
        // web-safe cube, whose nearest entry is found channel by channel, maps the same either way.
        quant::mapOntoAllowedEntries(rgb, palette.entries, allowed, dither, settled, indices, team,
                                     quant::kPhotoChannelWeights);
    }
    out.indices = std::move(indices);
    out.palette = palette.entries;
    return out;
}

} // namespace nconv
