// Squared distances from a pixel to every entry of a small palette, four entries a vector, in
// exact integers, so every target computes the same bytes.
#pragma once

#include "nearest/PaddedPalette.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nconv::quant {

// Four lanes: the width every x86-64 and ARM64 vector unit has; the compiler's generic vectors
// fall back to plain code elsewhere.
inline constexpr std::size_t kLanes = 4;
using KeyLanes = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
using PairLanes = std::int16_t __attribute__((vector_size(2 * kLanes * sizeof(std::int16_t))));

// Keys kept between 2^23 and 2^30 have bits that read as normal, positive single-precision
// numbers in the same order, so one float minimum (SSE2 has none for 32-bit integers) picks
// the key the integer comparison would.
inline constexpr std::int32_t kFloorKey = std::int32_t{1} << 23;

inline KeyLanes lanesMin(KeyLanes a, KeyLanes b) {
#if defined(__SSE2__)
    return std::bit_cast<KeyLanes>(_mm_min_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b)));
#else
    const KeyLanes aIsLess = a < b;
    return (aIsLess & a) | (~aIsLess & b);
#endif
}

// The smallest lane, in every lane, without leaving the vector unit.
inline KeyLanes lanesMinAcross(KeyLanes keys) {
    keys = lanesMin(keys, __builtin_shufflevector(keys, keys, 2, 3, 0, 1));
    return lanesMin(keys, __builtin_shufflevector(keys, keys, 1, 0, 3, 2));
}

// One bit per lane, set where the lane's mask is.
inline std::uint32_t laneBits(KeyLanes mask) {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_ps(std::bit_cast<__m128>(mask)));
#else
    std::uint32_t bits = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        bits |= static_cast<std::uint32_t>(mask[lane] & 1) << lane;
    }
    return bits;
#endif
}

/// A pixel's squared distance to entry c, |p|^2 - 2 p.c + |c|^2 (each channel's term times the
/// palette's weight for it), without the pixel's own squared length, which is the same for every
/// entry, and with lift() added so it is never negative; what is left is a sum of integer products
/// that 16-bit multiply-adds take without rounding. Shifted left by shift bits, to leave room for a
/// tag below.
template <int shift>
class EntryErrorLanes {
public:
    explicit EntryErrorLanes(const PaddedPalette& palette)
        : m_weights(palette.weights()),
          m_lift((m_weights.r + m_weights.g + m_weights.b) * 255 * 255) {
        for (std::size_t k = 0; k < PaddedPalette::kMaxSize; ++k) {
            if (k < palette.size()) {
                const Rgb& color = palette.entry(k);
                const std::int32_t r = color.r;
                const std::int32_t g = color.g;
                const std::int32_t b = color.b;
                set(k, r, g, b, weightedLength(r, g, b));
            } else {
                // Padding: as far as an entry at 1024 in every channel would be from any
                // colour (3 * 769^2 at least), further than any real entry can be, even with
                // every weight at its largest.
                set(k, 0, 0, 0, 3 * 769 * 769);
            }
        }
    }

    /// Added to every key (before the shift) so none is negative.
    [[nodiscard]] std::int32_t lift() const { return m_lift; }

    /// The pixel's own weighted squared length, left out of the keys.
    [[nodiscard]] std::int32_t ownLength(const std::uint8_t* pixel) const {
        return weightedLength(pixel[0], pixel[1], pixel[2]);
    }

    struct Pixel {
        PairLanes redGreen;
        PairLanes blue;
    };

    // The weights go on the pixel's side: 255 times the largest weight fits 16 bits, and the
    // entry's side has no room left.
    [[nodiscard]] Pixel pixelOf(const std::uint8_t* pixel) const {
        const auto r = static_cast<std::int16_t>(pixel[0] * m_weights.r);
        const auto g = static_cast<std::int16_t>(pixel[1] * m_weights.g);
        const auto b = static_cast<std::int16_t>(pixel[2] * m_weights.b);
        return Pixel{PairLanes{r, g, r, g, r, g, r, g}, PairLanes{b, 0, b, 0, b, 0, b, 0}};
    }

    /// Entries 4v to 4v+3.
    [[nodiscard]] KeyLanes keys(std::size_t v, const Pixel& pixel) const {
        return multiplyAdd(pixel.redGreen, m_redGreen[v]) + multiplyAdd(pixel.blue, m_blue[v]) +
               m_squaredLength[v];
    }

private:
    // -2 times the shift's factor still fits 16 bits next to a channel of 255.
    static constexpr std::int32_t kScale = -2 * (1 << shift);
    static_assert(255 * kScale >= -32768);
    // Every real entry stays nearer than the padding: the weighted lengths stay below 3 * 769^2.
    static_assert(3 * ChannelWeights::kMaxWeight * 255 * 255 < 3 * 769 * 769);

    [[nodiscard]] std::int32_t weightedLength(std::int32_t r, std::int32_t g,
                                              std::int32_t b) const {
        return m_weights.r * r * r + m_weights.g * g * g + m_weights.b * b * b;
    }

    void set(std::size_t entry, std::int32_t r, std::int32_t g, std::int32_t b,
             std::int32_t squaredLength) {
        const std::size_t v = entry / kLanes;
        const std::size_t lane = entry % kLanes;
        m_redGreen[v][2 * lane] = static_cast<std::int16_t>(r * kScale);
        m_redGreen[v][2 * lane + 1] = static_cast<std::int16_t>(g * kScale);
        m_blue[v][2 * lane] = static_cast<std::int16_t>(b * kScale);
        m_squaredLength[v][lane] = (squaredLength + m_lift) * (1 << shift);
    }

    static KeyLanes multiplyAdd(PairLanes a, PairLanes b) {
#if defined(__SSE2__)
        return std::bit_cast<KeyLanes>(
            _mm_madd_epi16(std::bit_cast<__m128i>(a), std::bit_cast<__m128i>(b)));
#else
        KeyLanes sums{};
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            sums[lane] = std::int32_t{a[2 * lane]} * b[2 * lane] +
                         std::int32_t{a[2 * lane + 1]} * b[2 * lane + 1];
        }
        return sums;
#endif
    }

    static constexpr std::size_t kVectors = PaddedPalette::kMaxSize / kLanes;
    ChannelWeights m_weights;
    std::int32_t m_lift;
    std::array<PairLanes, kVectors> m_redGreen{};
    std::array<PairLanes, kVectors> m_blue{};
    std::array<KeyLanes, kVectors> m_squaredLength{};
};

} // namespace nconv::quant
