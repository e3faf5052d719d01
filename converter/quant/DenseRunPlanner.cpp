// Dynamic programming over two states per palette entry and pixel: a run of one of that
// colour, or a longer one.
#include "DenseRunPlanner.h"

#include <algorithm>

namespace nconv::quant {

namespace {
// Prices beyond this buy nothing more (a pixel's error is below 2^18) and would crowd the
// key's range.
constexpr std::int64_t kLargestPrice = std::int64_t{1} << 20;
} // namespace

DenseRunPlanner::DenseRunPlanner(const std::vector<Rgb>& palette, RunPrice price)
    : m_palette(palette),
      m_startPrice(static_cast<Key>(std::clamp<std::int64_t>(price.startPrice, 0, kLargestPrice))),
      m_secondPrice(
          static_cast<Key>(std::clamp<std::int64_t>(price.secondPrice, 0, kLargestPrice))) {}

void DenseRunPlanner::planRow(const std::uint8_t* pixels, std::uint8_t* indices,
                              std::size_t width) {
    if (width < 2 || m_startPrice + m_secondPrice <= 0 || m_palette.size() == 0) {
        return;
    }
    // Padded entries are so far away that no plan takes them: their runs of one cost more
    // than any real entry's, and so do their long runs, which start from those.
    m_palette.withPaddedSize(
        [&](auto size) { planRowOf<decltype(size)::value>(pixels, indices, width); });
}

template <std::size_t size>
void DenseRunPlanner::planRowOf(const std::uint8_t* pixels, std::uint8_t* indices,
                                std::size_t width) {
    m_longFromLong.resize(width * size);
    m_cheapest.resize(width);
    std::array<Key, kMaxPaletteSize> shortKeys{};
    std::array<Key, kMaxPaletteSize> longKeys{};
    std::array<Key, kMaxPaletteSize> shortTags{};
    for (std::size_t k = 0; k < size; ++k) {
        shortTags[k] = static_cast<Key>((k << 1) | 1);
    }
    const Key startStep = m_startPrice << kTagBits;
    // Turns a run of one into a long run of the same entry: the second price, and the tag bit.
    const Key secondStep = (m_secondPrice << kTagBits) - 1;
    // Before the second pixel there is no long run; this never wins against a run of one.
    constexpr Key kNoRun = Key{1} << 29;
    const auto errorKey = [&](std::size_t k, float r, float g, float b) {
        return m_palette.errorOf(k, r, g, b) << kTagBits;
    };
    const auto rebase = [&](std::size_t x, Key cheapest) {
        m_cheapest[x] = cheapest;
        const Key cost = (cheapest >> kTagBits) << kTagBits;
        for (std::size_t k = 0; k < size; ++k) {
            shortKeys[k] -= cost;
            longKeys[k] -= cost;
        }
    };

    // The first pixel's run price is paid by every plan, so it is left out.
    Key cheapest = kNoRun;
    for (std::size_t k = 0; k < size; ++k) {
        shortKeys[k] = errorKey(k, pixels[0], pixels[1], pixels[2]) + shortTags[k];
        longKeys[k] = kNoRun;
        cheapest = std::min(cheapest, shortKeys[k]);
    }
    rebase(0, cheapest);
    for (std::size_t x = 1; x < width; ++x) {
        const float r = pixels[x * 3];
        const float g = pixels[x * 3 + 1];
        const float b = pixels[x * 3 + 2];
        std::uint8_t* const fromLong = &m_longFromLong[x * size];
        cheapest = kNoRun;
        for (std::size_t k = 0; k < size; ++k) {
            const Key error = errorKey(k, r, g, b);
            const Key fromShort = shortKeys[k] + secondStep;
            const bool viaLong = longKeys[k] <= fromShort;
            fromLong[k] = viaLong ? 1 : 0;
            longKeys[k] = (viaLong ? longKeys[k] : fromShort) + error;
            shortKeys[k] = startStep + error + shortTags[k];
            cheapest = std::min({cheapest, longKeys[k], shortKeys[k]});
        }
        rebase(x, cheapest);
    }

    // Walk back from the cheapest end, following where each run came from.
    Key tag = m_cheapest[width - 1] & ((Key{1} << kTagBits) - 1);
    for (std::size_t x = width; x-- > 0;) {
        const auto index = static_cast<std::uint8_t>(tag >> 1);
        indices[x] = index;
        if (x == 0) {
            break;
        }
        const bool isLong = (tag & 1) == 0;
        if (isLong) {
            tag = m_longFromLong[x * size + index] != 0 ? (tag & ~Key{1}) : (tag | 1);
        } else {
            tag = m_cheapest[x - 1] & ((Key{1} << kTagBits) - 1);
        }
    }
}

} // namespace nconv::quant
