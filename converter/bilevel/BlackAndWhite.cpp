// Lightness, the separating level, and the two ways to reach two levels.
#include "nconv/BlackAndWhite.h"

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
    constexpr std::size_t kByte = 8;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* const in = lightness.data() + y * width;
        std::uint8_t* const out = indices.data() + y * width;
        for (std::size_t x = kByte; x + kByte <= width; x += kByte) {
            bool canFollow = true;
            for (std::size_t k = x; k < x + kByte && canFollow; ++k) {
                canFollow = out[k] == out[k - kByte] ||
                            std::abs(static_cast<float>(in[k]) - split.level) <= follow;
            }
            if (canFollow) {
                std::copy_n(out + x - kByte, kByte, out + x);
            }
        }
    }
}

// Error diffusion over a band of lightness around the split: values outside it are solid black
// or white, values inside are stretched over the whole range and diffused. On a picture's two
// sides that keeps flat areas solid, which shows a drawing's shapes crisply and keeps runs, and
// shades the transitions; dithering the full range leaves every flat area in noise.
constexpr float kBandHalfWidth = 40.0f;

// Atkinson's kernel, each tap 1/8, visited in serpentine order: it passes on only 3/4 of the
// error, so highlights and shadows settle into solid areas instead of stray dots.
struct Tap {
    int dx;
    std::size_t dy;
};
constexpr Tap kTaps[] = {{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}};
constexpr float kTapWeight = 1.0f / 8.0f;

void diffuse(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
             std::vector<std::uint8_t>& indices) {
    const Split split = splitOf(lightness);
    const float low = std::max(split.level - kBandHalfWidth, split.darkMean);
    const float high = std::min(split.level + kBandHalfWidth, split.lightMean);
    std::array<float, 256> stretched{};
    for (std::size_t value = 0; value < stretched.size(); ++value) {
        stretched[value] =
            std::clamp((static_cast<float>(value) - low) * 255.0f / (high - low), 0.0f, 255.0f);
    }
    // Three rows of pending error, with a margin of two pixels for the taps past either edge.
    constexpr std::size_t kMargin = 2;
    constexpr std::size_t kRows = 3;
    const std::size_t stride = width + 2 * kMargin;
    std::vector<float> errors(kRows * stride, 0.0f);
    for (std::size_t y = 0; y < height; ++y) {
        float* const rows[kRows] = {&errors[(y % kRows) * stride + kMargin],
                                    &errors[((y + 1) % kRows) * stride + kMargin],
                                    &errors[((y + 2) % kRows) * stride + kMargin]};
        const bool backwards = (y & 1) != 0;
        const std::uint8_t* const in = lightness.data() + y * width;
        std::uint8_t* const out = indices.data() + y * width;
        for (std::size_t step = 0; step < width; ++step) {
            const std::size_t x = backwards ? width - 1 - step : step;
            const float value = stretched[in[x]] + rows[0][x];
            const bool light = value >= 127.5f;
            out[x] = light ? kLight : kDark;
            const float share = (value - (light ? 255.0f : 0.0f)) * kTapWeight;
            for (const Tap& tap : kTaps) {
                const std::ptrdiff_t target =
                    static_cast<std::ptrdiff_t>(x) + (backwards ? -tap.dx : tap.dx);
                rows[tap.dy][target] += share;
            }
        }
        std::fill(rows[0] - kMargin, rows[0] - kMargin + stride, 0.0f);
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

IndexedImage toBlackAndWhite(const RgbImage& image, bool dither) {
    const std::size_t count = std::size_t{image.width} * image.height;
    if (image.pixels.size() != count * 3) {
        return {};
    }
    IndexedImage result{
        image.width, image.height, std::vector<std::uint8_t>(count), {{0, 0, 0}, {255, 255, 255}}};
    const std::vector<std::uint8_t> lightness = lightnessOf(image);
    if (dither) {
        diffuse(lightness, image.width, image.height, result.indices);
    } else {
        threshold(lightness, image.width, image.height, result.indices);
    }
    return result;
}

} // namespace nconv
