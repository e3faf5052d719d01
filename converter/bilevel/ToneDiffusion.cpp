// Fine dots: error diffusion over the whole tone range, kept within each area of the picture.
#include "Shading.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace nconv::bilevel {
namespace {

constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kLight = 1;

// Error goes only to neighbours within this many levels of the pixel it comes from, so no dot
// crosses an edge; within an area of the picture every tone keeps its mean. 32 levels cut
// textured photographs into too many areas (tone error up to 0.012 against 0.010).
constexpr int kSameArea = 64;

// A byte whose first two pixels are white is 0xC0 or more and, standing alone, costs a count
// byte: a slight lean to black for the second of them to be decided makes the photographs'
// copies smaller at the same tone error. Twice as much lined the dots of highlights up in
// columns.
constexpr float kLeanOfSecondPixel = 16.0f;

// Around mid-grey diffusion settles into a checkerboard or into columns, whichever the start of
// a row happens to give; in serpentine order a curved edge changes that start from row to row,
// and mid-grey beside it turned into bands of columns. A lean of a few levels to one square of
// the board settles every such area into the same checkerboard (whose bytes repeat, so the
// copies got 1.8 % smaller as well); 2 levels were too few, and 8 left highlights and shadows
// without a visible grid.
constexpr float kCheckerLean = 8.0f;

struct Tap {
    int dx;
    std::size_t dy;
    float weight;
};
// Floyd and Steinberg's kernel: the smallest that spreads every tone without drifting.
constexpr std::array<Tap, 4> kTaps{
    {{1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}}};

} // namespace

void diffuseTones(const std::vector<std::uint8_t>& lightness, std::size_t width, std::size_t height,
                  std::vector<std::uint8_t>& indices) {
    constexpr std::size_t kMargin = 1;
    const std::size_t stride = width + 2 * kMargin;
    std::vector<float> errors(2 * stride, 0.0f);
    for (std::size_t y = 0; y < height; ++y) {
        float* const rows[2] = {&errors[(y % 2) * stride + kMargin],
                                &errors[((y + 1) % 2) * stride + kMargin]};
        const bool backwards = (y & 1) != 0;
        const std::uint8_t* const in = lightness.data() + y * width;
        const std::uint8_t* const below = y + 1 < height ? in + width : nullptr;
        std::uint8_t* const out = indices.data() + y * width;
        for (std::size_t step = 0; step < width; ++step) {
            const std::size_t x = backwards ? width - 1 - step : step;
            const std::uint8_t source = in[x];
            if (source == 0 || source == 255) {
                out[x] = source == 0 ? kDark : kLight;
                continue;
            }
            const float value = static_cast<float>(source) + rows[0][x];
            // The first two pixels of a byte, whichever of them comes second in this row.
            const bool leanToDark = backwards
                                        ? (x & 7) == 0 && x + 1 < width && out[x + 1] == kLight
                                        : (x & 7) == 1 && out[x - 1] == kLight;
            const float checker = ((x + y) & 1) != 0 ? kCheckerLean : -kCheckerLean;
            const bool light = value >= 127.5f + checker + (leanToDark ? kLeanOfSecondPixel : 0.0f);
            out[x] = light ? kLight : kDark;
            const float error = value - (light ? 255.0f : 0.0f);
            std::array<float, 4> weights{};
            std::array<float*, 4> targets{};
            float total = 0.0f;
            for (std::size_t t = 0; t < kTaps.size(); ++t) {
                const std::ptrdiff_t target =
                    static_cast<std::ptrdiff_t>(x) + (backwards ? -kTaps[t].dx : kTaps[t].dx);
                if (target < 0 || target >= static_cast<std::ptrdiff_t>(width)) {
                    continue;
                }
                const std::uint8_t* const row = kTaps[t].dy == 0 ? in : below;
                if (row == nullptr) {
                    continue;
                }
                const std::uint8_t there = row[target];
                // Pure black and white take no error: they stay solid.
                if (there == 0 || there == 255 || std::abs(there - source) > kSameArea) {
                    continue;
                }
                weights[t] = kTaps[t].weight;
                targets[t] = &rows[kTaps[t].dy][target];
                total += kTaps[t].weight;
            }
            if (total > 0.0f) {
                const float scale = error / total;
                for (std::size_t t = 0; t < kTaps.size(); ++t) {
                    if (targets[t] != nullptr) {
                        *targets[t] += weights[t] * scale;
                    }
                }
            }
        }
        std::fill(rows[0] - kMargin, rows[0] - kMargin + stride, 0.0f);
    }
}

} // namespace nconv::bilevel
