// Dynamic programming over two states per palette entry and pixel: a run of one of that
// colour, or a longer one.
#include "runs/DenseRunPlanner.h"

#include "nearest/EntryErrorLanes.h"

#include <algorithm>

namespace nconv::quant {

namespace {
// Prices beyond this buy nothing more (a pixel's error is below 2^18 unweighted, 2^21 at the
// largest weights) and would crowd the key's range.
constexpr std::int64_t kLargestPrice = std::int64_t{1} << 20;
} // namespace

DenseRunPlanner::DenseRunPlanner(const std::vector<Rgb>& palette, RunPrice price,
                                 ChannelWeights weights)
    : m_palette(palette, weights),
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

template <std::size_t size, std::size_t rowCount>
void DenseRunPlanner::planRowsOf(const std::uint8_t* pixels, std::uint8_t* indices,
                                 std::size_t width) {
    constexpr std::size_t kVectors = size / kLanes;
    static_assert(size % kLanes == 0);
    m_longFromLong.resize(width * rowCount);
    m_cheapest.resize(width * rowCount);
    const EntryErrorLanes<kTagBits> terms(m_palette);
    std::array<KeyLanes, kVectors> shortTags{};
    for (std::size_t v = 0; v < kVectors; ++v) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            shortTags[v][lane] = static_cast<Key>(((v * kLanes + lane) << 1) | 1);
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
        smallest = lanesMinAcross(smallest);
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
            shortKeys[row][v] =
                terms.keys(v, terms.pixelOf(pixels + row * width * 3)) + shortTags[v] + kFloorKey;
            longKeys[row][v] = KeyLanes{} + kNoRun;
            smallest = lanesMin(smallest, shortKeys[row][v]);
        }
        rebase(row, 0, smallest);
    }
    for (std::size_t x = 1; x < width; ++x) {
        for (std::size_t row = 0; row < rowCount; ++row) {
            const auto pixel = terms.pixelOf(pixels + (row * width + x) * 3);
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
