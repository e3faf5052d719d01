// A small palette for vector arithmetic: at most kMaxSize entries, and the padded length, a
// multiple of four, that loops over them run to (the lanes fill the padding themselves).
#pragma once

#include "nconv/Image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace nconv::quant {

class PaddedPalette {
public:
    static constexpr std::size_t kMaxSize = 32;

    /// Takes the first kMaxSize entries of palette.
    explicit PaddedPalette(const std::vector<Rgb>& palette)
        : m_size(std::min(palette.size(), kMaxSize)) {
        std::copy_n(palette.begin(), m_size, m_entries.begin());
    }

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] const Rgb& entry(std::size_t k) const { return m_entries[k]; }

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

private:
    std::size_t m_size;
    std::array<Rgb, kMaxSize> m_entries{};
};

} // namespace nconv::quant
