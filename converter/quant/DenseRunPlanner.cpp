// Dynamic programming over two states per palette entry and pixel: a run of one of that
// colour, or a longer one.
#include "DenseRunPlanner.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    planRows(pixels, indices, width, 1);
}

void DenseRunPlanner::planRows(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width,
                               std::size_t rows) {
    if (width < 2 || m_startPrice + m_secondPrice <= 0 || m_palette.size() == 0) {
        return;
    }
    // Padded entries are so far away that no plan takes them: their runs of one cost more
    // than any real entry's, and so do their long runs, which start from those.
    m_palette.withPaddedSize([&](auto size) {
        constexpr std::size_t kSize = decltype(size)::value;
        std::size_t row = 0;
        for (; row + 2 <= rows; row += 2) {
            planRowsOf<kSize, 2>(pixels + row * width * 3, indices + row * width, width);
        }
        if (row < rows) {
            planRowsOf<kSize, 1>(pixels + row * width * 3, indices + row * width, width);
        }
    });
}

namespace {
// Four lanes: the width every x86-64 and ARM64 vector unit has; the compiler's generic vectors
// fall back to plain code elsewhere.
constexpr std::size_t kLanes = 4;
using KeyLanes = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
using PairLanes = std::int16_t __attribute__((vector_size(2 * kLanes * sizeof(std::int16_t))));

// Keys are kept between 2^23 and 2^30, where their bits read as single-precision numbers are
// normal, positive and in the same order, so one float minimum (SSE2 has none for 32-bit
// integers) picks the same key the integer comparison would.
constexpr std::int32_t kFloorKey = std::int32_t{1} << 23;

KeyLanes lanesMin(KeyLanes a, KeyLanes b) {
#if defined(__SSE2__)
    return std::bit_cast<KeyLanes>(_mm_min_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b)));
#else
    const KeyLanes aIsLess = a < b;
    return (aIsLess & a) | (~aIsLess & b);
#endif
}

// One bit per lane, set where the lane's mask is.
std::uint32_t laneBits(KeyLanes mask) {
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

// Error terms the state keys carry. A pixel's own squared length is the same for every state,
// so the keys' order does not change when it is swapped for the largest one there is, and what
// is left, |c|^2 + 3 * 255^2 - 2 p.c, never negative, is a sum of
// integer products that 16-bit multiply-adds take without rounding: the same bytes on every
// target. Entries are stored scaled by -2 * 2^kTagBits, which still fits 16 bits.
class ErrorTerms {
public:
    static constexpr std::int32_t kScale = -2 * (1 << 6);

    void set(std::size_t entry, std::int32_t r, std::int32_t g, std::int32_t b,
             std::int32_t squaredLength) {
        const std::size_t v = entry / kLanes;
        const std::size_t lane = entry % kLanes;
        m_redGreen[v][2 * lane] = static_cast<std::int16_t>(r * kScale);
        m_redGreen[v][2 * lane + 1] = static_cast<std::int16_t>(g * kScale);
        m_blue[v][2 * lane] = static_cast<std::int16_t>(b * kScale);
        m_squaredLength[v][lane] = (squaredLength + 3 * 255 * 255) * (1 << 6);
    }

    struct Pixel {
        PairLanes redGreen;
        PairLanes blue;
    };

    static Pixel pixelOf(const std::uint8_t* pixel) {
        const auto r = static_cast<std::int16_t>(pixel[0]);
        const auto g = static_cast<std::int16_t>(pixel[1]);
        const auto b = static_cast<std::int16_t>(pixel[2]);
        return Pixel{PairLanes{r, g, r, g, r, g, r, g}, PairLanes{b, 0, b, 0, b, 0, b, 0}};
    }

    [[nodiscard]] KeyLanes keys(std::size_t v, const Pixel& pixel) const {
        return multiplyAdd(pixel.redGreen, m_redGreen[v]) + multiplyAdd(pixel.blue, m_blue[v]) +
               m_squaredLength[v];
    }

private:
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

    std::array<PairLanes, PaddedPalette::kMaxSize / kLanes> m_redGreen{};
    std::array<PairLanes, PaddedPalette::kMaxSize / kLanes> m_blue{};
    std::array<KeyLanes, PaddedPalette::kMaxSize / kLanes> m_squaredLength{};
};
} // namespace

template <std::size_t size, std::size_t rowCount>
void DenseRunPlanner::planRowsOf(const std::uint8_t* pixels, std::uint8_t* indices,
                                 std::size_t width) {
    constexpr std::size_t kVectors = size / kLanes;
    static_assert(size % kLanes == 0);
    m_longFromLong.resize(width * rowCount);
    m_cheapest.resize(width * rowCount);
    static_assert(ErrorTerms::kScale == -2 * (1 << kTagBits));
    ErrorTerms terms;
    std::array<KeyLanes, kVectors> shortTags{};
    for (std::size_t v = 0; v < kVectors; ++v) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::size_t k = v * kLanes + lane;
            if (k < m_palette.size()) {
                const auto r = static_cast<std::int32_t>(m_palette.reds()[k]);
                const auto g = static_cast<std::int32_t>(m_palette.greens()[k]);
                const auto b = static_cast<std::int32_t>(m_palette.blues()[k]);
                terms.set(k, r, g, b, r * r + g * g + b * b);
            } else {
                // Padding: at least this far from every colour, more than any real entry is.
                constexpr std::int32_t kFar = 3 * 769 * 769;
                terms.set(k, 0, 0, 0, kFar);
            }
            shortTags[v][lane] = static_cast<Key>((k << 1) | 1);
        }
    }
    const Key startStep = m_startPrice << kTagBits;
    // A run of one starts from the cheapest state before, whose key is the floor.
    std::array<KeyLanes, kVectors> shortSteps{};
    for (std::size_t v = 0; v < kVectors; ++v) {
        shortSteps[v] = shortTags[v] + startStep + kFloorKey;
    }
    // Turns a run of one into a long run of the same entry: the second price, and the tag bit.
    const Key secondStep = (m_secondPrice << kTagBits) - 1;
    // Before the second pixel there is no long run; this never wins against a run of one.
    constexpr Key kNoRun = Key{1} << 29;

    // Each pixel depends on the one before through the cheapest state, a chain of a few dozen
    // cycles; rows side by side give the processor independent chains to overlap.
    std::array<std::array<KeyLanes, kVectors>, rowCount> shortKeys{};
    std::array<std::array<KeyLanes, kVectors>, rowCount> longKeys{};
    const auto rebase = [&](std::size_t row, std::size_t x, KeyLanes smallest) {
        // The smallest key into every lane without leaving the vector unit.
        smallest = lanesMin(smallest, __builtin_shufflevector(smallest, smallest, 2, 3, 0, 1));
        smallest = lanesMin(smallest, __builtin_shufflevector(smallest, smallest, 1, 0, 3, 2));
        m_cheapest[row * width + x] = smallest[0];
        const KeyLanes cost = ((smallest >> kTagBits) << kTagBits) - kFloorKey;
        for (std::size_t v = 0; v < kVectors; ++v) {
            shortKeys[row][v] -= cost;
            longKeys[row][v] -= cost;
        }
    };

    // The first pixel's run price is paid by every plan, so it is left out.
    for (std::size_t row = 0; row < rowCount; ++row) {
        KeyLanes smallest = KeyLanes{} + kNoRun;
        for (std::size_t v = 0; v < kVectors; ++v) {
            shortKeys[row][v] = terms.keys(v, ErrorTerms::pixelOf(pixels + row * width * 3)) +
                                shortTags[v] + kFloorKey;
            longKeys[row][v] = KeyLanes{} + kNoRun;
            smallest = lanesMin(smallest, shortKeys[row][v]);
        }
        rebase(row, 0, smallest);
    }
    for (std::size_t x = 1; x < width; ++x) {
        for (std::size_t row = 0; row < rowCount; ++row) {
            const ErrorTerms::Pixel pixel = ErrorTerms::pixelOf(pixels + (row * width + x) * 3);
            std::uint32_t fromLong = 0;
            KeyLanes smallest = KeyLanes{} + kNoRun;
            for (std::size_t v = 0; v < kVectors; ++v) {
                KeyLanes& shortKey = shortKeys[row][v];
                KeyLanes& longKey = longKeys[row][v];
                const KeyLanes error = terms.keys(v, pixel);
                const KeyLanes fromShort = shortKey + secondStep;
                const KeyLanes viaLong = longKey <= fromShort;
                fromLong |= laneBits(viaLong) << (v * kLanes);
                // Equal keys are the same state, so the minimum is the state viaLong chose.
                longKey = lanesMin(longKey, fromShort) + error;
                shortKey = error + shortSteps[v];
                smallest = lanesMin(smallest, lanesMin(longKey, shortKey));
            }
            m_longFromLong[row * width + x] = fromLong;
            rebase(row, x, smallest);
        }
    }

    for (std::size_t row = 0; row < rowCount; ++row) {
        walkBack(&m_longFromLong[row * width], &m_cheapest[row * width], indices + row * width,
                 width);
    }
}

// Walks back from the cheapest end of a row, following where each run came from.
void DenseRunPlanner::walkBack(const std::uint32_t* longFromLong, const Key* cheapest,
                               std::uint8_t* indices, std::size_t width) {
    constexpr Key kTagMask = (Key{1} << kTagBits) - 1;
    Key tag = cheapest[width - 1] & kTagMask;
    for (std::size_t x = width; x-- > 0;) {
        const auto index = static_cast<std::uint8_t>(tag >> 1);
        indices[x] = index;
        if (x == 0) {
            break;
        }
        const bool isLong = (tag & 1) == 0;
        if (isLong) {
            tag = ((longFromLong[x] >> index) & 1) != 0 ? (tag & ~Key{1}) : (tag | 1);
        } else {
            tag = cheapest[x - 1] & kTagMask;
        }
    }
}

} // namespace nconv::quant
