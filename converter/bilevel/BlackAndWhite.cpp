// Lightness, the separating level, and the two ways to reach two levels.
#include "nconv/BlackAndWhite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace nconv {
namespace {

constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kLight = 1;
constexpr std::uint8_t kFlatLevel = 127;

struct Tap {
    int dx;
    int dy;
    float weight;
};

struct Kernel {
    std::vector<Tap> taps;
    bool serpentine;
};

Kernel experimentKernel() {
    const char* name = std::getenv("NCONV_BW_KERNEL");
    const std::string k = name ? name : "fs-serp";
    auto norm = [](std::vector<Tap> taps, float divisor) {
        for (Tap& t : taps) {
            t.weight /= divisor;
        }
        return taps;
    };
    const std::vector<Tap> fs = norm({{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16);
    const std::vector<Tap> jarvis = norm({{1, 0, 7},
                                          {2, 0, 5},
                                          {-2, 1, 3},
                                          {-1, 1, 5},
                                          {0, 1, 7},
                                          {1, 1, 5},
                                          {2, 1, 3},
                                          {-2, 2, 1},
                                          {-1, 2, 3},
                                          {0, 2, 5},
                                          {1, 2, 3},
                                          {2, 2, 1}},
                                         48);
    const std::vector<Tap> stucki = norm({{1, 0, 8},
                                          {2, 0, 4},
                                          {-2, 1, 2},
                                          {-1, 1, 4},
                                          {0, 1, 8},
                                          {1, 1, 4},
                                          {2, 1, 2},
                                          {-2, 2, 1},
                                          {-1, 2, 2},
                                          {0, 2, 4},
                                          {1, 2, 2},
                                          {2, 2, 1}},
                                         42);
    const std::vector<Tap> sierra = norm({{1, 0, 5},
                                          {2, 0, 3},
                                          {-2, 1, 2},
                                          {-1, 1, 4},
                                          {0, 1, 5},
                                          {1, 1, 4},
                                          {2, 1, 2},
                                          {-1, 2, 2},
                                          {0, 2, 3},
                                          {1, 2, 2}},
                                         32);
    const std::vector<Tap> atkinson =
        norm({{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}, 8);
    const std::vector<Tap> sierraLite = norm({{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}}, 4);
    if (k == "fs")
        return {fs, false};
    if (k == "jarvis")
        return {jarvis, true};
    if (k == "stucki")
        return {stucki, true};
    if (k == "sierra")
        return {sierra, true};
    if (k == "atkinson")
        return {atkinson, true};
    if (k == "sierralite")
        return {sierraLite, true};
    return {fs, true};
}

void threshold(const std::vector<std::uint8_t>& lightness, std::vector<std::uint8_t>& indices) {
    LightnessHistogram histogram{};
    for (const std::uint8_t l : lightness) {
        ++histogram[l];
    }
    const std::uint8_t level = separatingLevel(histogram);
    for (std::size_t i = 0; i < lightness.size(); ++i) {
        indices[i] = lightness[i] > level ? kLight : kDark;
    }
}

void diffuse(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
             std::vector<std::uint8_t>& indices) {
    const Kernel kernel = experimentKernel();
    constexpr std::size_t kMargin = 2;
    constexpr std::size_t kRows = 3;
    const std::size_t stride = width + 2 * kMargin;
    std::vector<float> errors(kRows * stride, 0.0f);
    for (std::size_t y = 0; y < height; ++y) {
        float* const rows[kRows] = {&errors[(y % kRows) * stride + kMargin],
                                    &errors[((y + 1) % kRows) * stride + kMargin],
                                    &errors[((y + 2) % kRows) * stride + kMargin]};
        const bool backwards = kernel.serpentine && (y & 1) != 0;
        const std::uint8_t* in = lightness.data() + y * width;
        std::uint8_t* out = indices.data() + y * width;
        for (std::size_t step = 0; step < width; ++step) {
            const std::size_t x = backwards ? width - 1 - step : step;
            const float value = static_cast<float>(in[x]) + rows[0][x];
            const bool light = value >= 127.5f;
            out[x] = light ? kLight : kDark;
            const float error = value - (light ? 255.0f : 0.0f);
            for (const Tap& tap : kernel.taps) {
                const std::ptrdiff_t dx = backwards ? -tap.dx : tap.dx;
                rows[tap.dy][static_cast<std::ptrdiff_t>(x) + dx] += error * tap.weight;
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
        threshold(lightness, result.indices);
    }
    return result;
}

} // namespace nconv
