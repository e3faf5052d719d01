// A pattern in place of error diffusion: no pixel depends on another, so flat areas repeat the
// same short pattern and keep more runs than diffused noise.
#include "mapping/OrderedDither.h"

#include "mapping/ThresholdMatrix.h"
#include "nearest/NearestColorCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace nconv::quant {

namespace {

// The step between a typical entry and its nearest neighbour, per channel: the median, so a
// few near-duplicate entries or one far outlier do not set it.
float typicalGap(const std::vector<Rgb>& palette) {
    if (palette.size() < 2) {
        return 0.0f;
    }
    std::vector<float> nearest;
    nearest.reserve(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int best = -1;
        for (std::size_t j = 0; j < palette.size(); ++j) {
            const int dr = palette[i].r - palette[j].r;
            const int dg = palette[i].g - palette[j].g;
            const int db = palette[i].b - palette[j].b;
            const int distance = dr * dr + dg * dg + db * db;
            if (j != i && distance > 0 && (best < 0 || distance < best)) {
                best = distance;
            }
        }
        if (best > 0) {
            nearest.push_back(std::sqrt(static_cast<float>(best)));
        }
    }
    if (nearest.empty()) {
        return 0.0f;
    }
    const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
    std::nth_element(nearest.begin(), middle, nearest.end());
    // A step along the grey axis moves all three channels: the same distance per channel.
    return *middle / std::sqrt(3.0f);
}

} // namespace

void remapOrdered(const RgbImage& image, const std::vector<Rgb>& palette,
                  const NearestEntryFinder& finder, std::vector<std::uint8_t>& indices) {
    const float gap = typicalGap(palette);
    constexpr unsigned kRanks = kMatrixSide * kMatrixSide;
    std::array<std::array<int, kMatrixSide>, kMatrixSide> offsets{};
    for (std::size_t y = 0; y < kMatrixSide; ++y) {
        for (std::size_t x = 0; x < kMatrixSide; ++x) {
            const float share = (static_cast<float>(kThresholdRanks[y][x]) + 0.5f) / kRanks - 0.5f;
            offsets[y][x] = static_cast<int>(std::lround(share * gap));
        }
    }
    const std::size_t width = image.width;
    NearestColorCache cache(finder);
    for (std::size_t y = 0; y < image.height; ++y) {
        const auto& rowOffsets = offsets[y % kMatrixSide];
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t pixel = y * width + x;
            const int offset = rowOffsets[x % kMatrixSide];
            const std::uint8_t* const c = &image.pixels[pixel * 3];
            // A colour the palette holds exactly stays as it is, as under error diffusion: a
            // picture with few enough colours keeps them, and a flat area stays flat.
            const std::uint8_t nearest = cache.lookup(c[0], c[1], c[2]);
            if (palette[nearest] == Rgb{c[0], c[1], c[2]}) {
                indices[pixel] = nearest;
                continue;
            }
            auto nudged = [offset](std::uint8_t value) {
                return static_cast<std::uint8_t>(std::clamp(value + offset, 0, 255));
            };
            indices[pixel] = cache.lookup(nudged(c[0]), nudged(c[1]), nudged(c[2]));
        }
    }
}

} // namespace nconv::quant
