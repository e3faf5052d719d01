// Lightness, the separating level, and the three ways to reach two levels.
#include "nconv/BlackAndWhite.h"

#include "Shading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace nconv {
namespace {

constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kLight = 1;
constexpr std::uint8_t kFlatLevel = 127;

// Where the split falls and the mean lightness on either side of it.
struct Split {
    float level = kFlatLevel + 0.5f; ///< between the darkest light and lightest dark value
    float darkMean = 0.0f;
    float lightMean = 255.0f;
};

Split splitOf(const std::vector<std::uint8_t>& lightness) {
    LightnessHistogram histogram{};
    for (const std::uint8_t l : lightness) {
        ++histogram[l];
    }
    const std::uint8_t level = separatingLevel(histogram);
    double counts[2] = {0.0, 0.0};
    double sums[2] = {0.0, 0.0};
    for (std::size_t value = 0; value < histogram.size(); ++value) {
        const std::size_t side = value > level ? 1 : 0;
        counts[side] += static_cast<double>(histogram[value]);
        sums[side] += static_cast<double>(value) * static_cast<double>(histogram[value]);
    }
    Split split;
    split.level = static_cast<float>(level) + 0.5f;
    if (counts[0] > 0.0 && counts[1] > 0.0) {
        split.darkMean = static_cast<float>(sums[0] / counts[0]);
        split.lightMean = static_cast<float>(sums[1] / counts[1]);
    }
    return split;
}

// A pixel this close to the split is as good black as white; when all such pixels of a byte
// (8 pixels of a row) can take the previous byte's values, the byte extends that byte's run.
// Bounded by the gap between the two sides, so the strokes of a faint drawing never move.
constexpr float kMaxFollowDistance = 6.0f;
constexpr float kFollowShareOfGap = 1.0f / 8.0f;

void threshold(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
               std::vector<std::uint8_t>& indices) {
    const Split split = splitOf(lightness);
    for (std::size_t i = 0; i < lightness.size(); ++i) {
        indices[i] = static_cast<float>(lightness[i]) > split.level ? kLight : kDark;
    }
    const float follow =
        std::min(kMaxFollowDistance, (split.lightMean - split.darkMean) * kFollowShareOfGap);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* const in = lightness.data() + y * width;
        bilevel::followPreviousBytes(indices.data() + y * width, width, [&](std::size_t x) {
            return std::abs(static_cast<float>(in[x]) - split.level) <= follow;
        });
    }
}

} // namespace

std::vector<std::uint8_t> lightnessOf(const RgbImage& image) {
    const std::size_t count = image.pixels.size() / 3;
    std::vector<std::uint8_t> lightness(count);
    const std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        // The weights in 16-bit fixed point sum to 65536, so white stays 255.
        lightness[i] = static_cast<std::uint8_t>(
            (19595u * p[0] + 38470u * p[1] + 7471u * p[2] + 32768u) >> 16);
    }
    return lightness;
}

std::uint8_t separatingLevel(const LightnessHistogram& histogram) {
    double total = 0.0;
    double sum = 0.0;
    for (std::size_t level = 0; level < histogram.size(); ++level) {
        total += static_cast<double>(histogram[level]);
        sum += static_cast<double>(level) * static_cast<double>(histogram[level]);
    }
    // Otsu's criterion: the split whose two class means lie furthest apart, weighted by how
    // many pixels each class holds.
    double darkCount = 0.0;
    double darkSum = 0.0;
    double best = 0.0;
    int first = -1;
    int last = -1;
    for (int level = 0; level < 255; ++level) {
        darkCount += static_cast<double>(histogram[static_cast<std::size_t>(level)]);
        darkSum += level * static_cast<double>(histogram[static_cast<std::size_t>(level)]);
        const double lightCount = total - darkCount;
        if (darkCount == 0.0 || lightCount == 0.0) {
            continue;
        }
        const double gap = darkSum / darkCount - (sum - darkSum) / lightCount;
        const double between = darkCount * lightCount * gap * gap;
        // Splits inside an empty stretch of the histogram score exactly the same: the middle
        // of the stretch keeps the most room on both sides.
        if (between > best) {
            best = between;
            first = last = level;
        } else if (between == best && level == last + 1) {
            last = level;
        }
    }
    if (first < 0) {
        return kFlatLevel;
    }
    return static_cast<std::uint8_t>((first + last) / 2);
}

IndexedImage toBlackAndWhite(const RgbImage& image, Dithering dithering) {
    const std::size_t count = std::size_t{image.width} * image.height;
    if (image.pixels.size() != count * 3) {
        return {};
    }
    IndexedImage result{
        image.width, image.height, std::vector<std::uint8_t>(count), {{0, 0, 0}, {255, 255, 255}}};
    const std::vector<std::uint8_t> lightness = lightnessOf(image);
    switch (dithering) {
    case Dithering::None:
        threshold(lightness, image.width, image.height, result.indices);
        break;
    case Dithering::FineDots:
        bilevel::diffuseTones(lightness, image.width, image.height, result.indices);
        break;
    case Dithering::Pattern:
        bilevel::orderedPattern(lightness, image.width, image.height, result.indices);
        break;
    }
    return result;
}

} // namespace nconv
