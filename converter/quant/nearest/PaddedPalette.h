// A small palette for vector arithmetic: at most kMaxSize entries, and the padded length, a
// multiple of four, that loops over them run to (the lanes fill the padding themselves).
#pragma once

#include "nconv/Image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace nconv::quant {

/// How much each channel's squared difference counts in the distance from a pixel to an entry;
/// each 1 to kMaxWeight.
struct ChannelWeights {
    static constexpr std::int32_t kMaxWeight = 8;
    std::int32_t r = 1;
    std::int32_t g = 1;
    std::int32_t b = 1;
};

/// True when the weights measure as the plain squared distance does (up to a factor).
[[nodiscard]] constexpr bool isPlain(const ChannelWeights& weights) {
    return weights.r == weights.g && weights.g == weights.b;
}

/// Photographs mapped without dithering look closer with green counting most and blue least
/// (measured on small palettes made for them, and on fixed palettes of 216 and 256 entries).
inline constexpr ChannelWeights kPhotoChannelWeights{3, 4, 2};

class PaddedPalette {
public:
    static constexpr std::size_t kMaxSize = 32;

    /// Takes the first kMaxSize entries of palette, measured by weights.
    explicit PaddedPalette(const std::vector<Rgb>& palette, ChannelWeights weights = {})
        : m_size(std::min(palette.size(), kMaxSize)),
          m_weights{std::clamp(weights.r, 1, ChannelWeights::kMaxWeight),
                    std::clamp(weights.g, 1, ChannelWeights::kMaxWeight),
                    std::clamp(weights.b, 1, ChannelWeights::kMaxWeight)} {
        std::copy_n(palette.begin(), m_size, m_entries.begin());
    }

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] const Rgb& entry(std::size_t k) const { return m_entries[k]; }
    [[nodiscard]] const ChannelWeights& weights() const { return m_weights; }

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
    ChannelWeights m_weights;
    std::array<Rgb, kMaxSize> m_entries{};
};

} // namespace nconv::quant
