// A small per-thread cache of recent colours in front of the exact nearest-entry finder: most of
// a photograph's pixels repeat a colour seen shortly before.
#pragma once

#include "nearest/NearestEntryFinder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

// 256 KiB per thread: sits in the L2 cache and holds most of a photo's distinct colours.
inline constexpr unsigned kCacheBits = 16;

// Direct-mapped: one 32-bit slot holds a colour (high 24 bits) and its palette index (low 8).
// A slot only ever holds colours that hash to it, so a zero slot (black, index 0) can only be
// mistaken for a hit in the one slot black hashes to, which starts out holding another colour.
/// Finder is anything with the finder's nearest(r, g, b, hint).
template <typename Finder>
class NearestColorCacheOf {
public:
    explicit NearestColorCacheOf(const Finder& finder)
        : m_finder(finder), m_slots(std::size_t{1} << kCacheBits, 0) {
        m_slots[slotOf(0)] = 1u << 8;
    }

    std::uint8_t lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint32_t key = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        std::uint32_t& slot = m_slots[slotOf(key)];
        if ((slot >> 8) != key) {
            // Neighbouring pixels are alike, so the last answer bounds the search tightly.
            slot = (key << 8) | m_finder.nearest(r, g, b, m_last);
        }
        m_last = slot & 0xFFu;
        return static_cast<std::uint8_t>(m_last);
    }

private:
    static std::size_t slotOf(std::uint32_t key) {
        return (key * 0x9E3779B1u) >> (32 - kCacheBits);
    }

    const Finder& m_finder;
    std::vector<std::uint32_t> m_slots;
    unsigned m_last = 0;
};

using NearestColorCache = NearestColorCacheOf<NearestEntryFinder>;

} // namespace nconv::quant
