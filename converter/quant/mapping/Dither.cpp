// Error diffusion is sequential by nature; it runs on one thread, in serpentine order so the
// error does not drift to one side.
#include "mapping/Dither.h"

#include "nearest/NearestColorCache.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace nconv::quant {

namespace {

std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

template <typename Finder>
void diffuse(const RgbImage& image, const std::vector<Rgb>& palette, const Finder& finder,
             std::vector<std::uint8_t>& indices, std::span<const std::uint8_t> skipped) {
    const std::size_t width = image.width;
    // Errors in sixteenths, with one spare column on each side so no edge needs a branch.
    std::vector<int> current((width + 2) * 3, 0);
    std::vector<int> next((width + 2) * 3, 0);
    NearestColorCacheOf<Finder> cache(finder);
    for (std::size_t y = 0; y < image.height; ++y) {
        const bool leftToRight = y % 2 == 0;
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t step = 0; step < width; ++step) {
            const std::size_t x = leftToRight ? step : width - 1 - step;
            const std::size_t pixel = y * width + x;
            const std::size_t slot = (x + 1) * 3;
            // A transparent pixel shows no colour, so it has no error to pass on.
            if (!skipped.empty() && skipped[pixel] != 0) {
                continue;
            }
            std::array<std::uint8_t, 3> wanted{};
            for (std::size_t c = 0; c < 3; ++c) {
                const int carried = current[slot + c];
                const int value =
                    image.pixels[pixel * 3 + c] + (carried >= 0 ? carried + 8 : carried - 8) / 16;
                wanted[c] = clampToByte(value);
            }
            const std::uint8_t index = cache.lookup(wanted[0], wanted[1], wanted[2]);
            indices[pixel] = index;
            const Rgb& chosen = palette[index];
            const std::array<int, 3> error{wanted[0] - chosen.r, wanted[1] - chosen.g,
                                           wanted[2] - chosen.b};
            const std::size_t ahead = leftToRight ? slot + 3 : slot - 3;
            const std::size_t behind = leftToRight ? slot - 3 : slot + 3;
            for (std::size_t c = 0; c < 3; ++c) {
                current[ahead + c] += error[c] * 7;
                next[behind + c] += error[c] * 3;
                next[slot + c] += error[c] * 5;
                next[ahead + c] += error[c];
            }
        }
        current.swap(next);
    }
}

} // namespace

void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped) {
    diffuse(image, palette, finder, indices, skipped);
}

void remapDithered(const RgbImage& image, const std::vector<Rgb>& palette,
                   const WeightedEntryFinder& finder, std::vector<std::uint8_t>& indices,
                   std::span<const std::uint8_t> skipped) {
    diffuse(image, palette, finder, indices, skipped);
}

} // namespace nconv::quant
