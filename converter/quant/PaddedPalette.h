// A small palette laid out for vector arithmetic: one array per channel, padded to a fixed
// length with entries further from every colour than any real entry can be.
#pragma once

#include "nconv/Image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

class PaddedPalette {
public:
    static constexpr std::size_t kMaxSize = 32;

    /// Takes the first kMaxSize entries of palette.
    explicit PaddedPalette(const std::vector<Rgb>& palette)
        : m_size(std::min(palette.size(), kMaxSize)) {
        m_red.fill(kOutOfReach);
        m_green.fill(kOutOfReach);
        m_blue.fill(kOutOfReach);
        for (std::size_t k = 0; k < m_size; ++k) {
            m_red[k] = palette[k].r;
            m_green[k] = palette[k].g;
            m_blue[k] = palette[k].b;
        }
    }

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] const float* reds() const { return m_red.data(); }
    [[nodiscard]] const float* greens() const { return m_green.data(); }
    [[nodiscard]] const float* blues() const { return m_blue.data(); }

    /// Calls visit with the smallest padded length (4, 8, 16 or 32) that holds the palette,
    /// as a compile-time constant, so loops over the entries can be unrolled and vectorised.
    template <typename Visit>
    decltype(auto) withPaddedSize(Visit&& visit) const {
        if (m_size <= 4) {
            return visit(std::integral_constant<std::size_t, 4>{});
        }
        if (m_size <= 8) {
            return visit(std::integral_constant<std::size_t, 8>{});
        }
        if (m_size <= 16) {
            return visit(std::integral_constant<std::size_t, 16>{});
        }
        return visit(std::integral_constant<std::size_t, kMaxSize>{});
    }

    /// Further than any real entry from every colour (its squared distance is at least 3 *
    /// 769^2, above 3 * 255^2), yet near enough that every distance stays below 2^23.
    static constexpr float kOutOfReach = 1024.0F;

private:
    std::size_t m_size;
    std::array<float, kMaxSize> m_red{};
    std::array<float, kMaxSize> m_green{};
    std::array<float, kMaxSize> m_blue{};
};

} // namespace nconv::quant
