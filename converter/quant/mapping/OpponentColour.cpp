#include "mapping/OpponentColour.h"

#include <cmath>
#include <cstddef>

namespace nconv::quant {

namespace {

// Keeps the cube root finite in the dark, where linear light is near 0.
constexpr double kBias = 0.0037930732552754493;
// Cube roots are read from a table with linear steps between its entries: within 2e-5 near
// black, where the curve bends most, and at a fraction of the cost of std::cbrt on every pixel.
constexpr std::size_t kRootSteps = 4096;
constexpr double kMostResponse = 1.0 + kBias;

struct Tables {
    std::array<float, 256> linear{};
    std::array<float, kRootSteps + 2> roots{};
    Tables() {
        for (std::size_t i = 0; i < linear.size(); ++i) {
            const double v = static_cast<double>(i) / 255.0;
            linear[i] =
                static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        const double floor = std::cbrt(kBias);
        for (std::size_t i = 0; i < roots.size(); ++i) {
            const double response = static_cast<double>(i) * kMostResponse / kRootSteps;
            roots[i] = static_cast<float>(std::cbrt(response) - floor);
        }
    }
    [[nodiscard]] float rootOf(float response) const {
        const float position = response * static_cast<float>(kRootSteps / kMostResponse);
        const auto step = static_cast<std::size_t>(position);
        const float along = position - static_cast<float>(step);
        return roots[step] + along * (roots[step + 1] - roots[step]);
    }
};

const Tables& tables() {
    static const Tables kTables;
    return kTables;
}

} // namespace

OpponentColour opponentOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const Tables& t = tables();
    const float lr = t.linear[r];
    const float lg = t.linear[g];
    const float lb = t.linear[b];
    constexpr auto kBiasF = static_cast<float>(kBias);
    const float l = t.rootOf(0.30F * lr + 0.622F * lg + 0.078F * lb + kBiasF);
    const float m = t.rootOf(0.23F * lr + 0.692F * lg + 0.078F * lb + kBiasF);
    const float s = t.rootOf(0.2434227F * lr + 0.2047674F * lg + 0.5518099F * lb + kBiasF);
    return {(l - m) / 2.0F, (l + m) / 2.0F, s};
}

} // namespace nconv::quant
