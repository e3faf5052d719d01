// Run planning for small palettes: follows every palette entry at every pixel, which for a few
// colours costs less than choosing which ones to follow, and always finds the cheapest plan.
#pragma once

#include "nearest/PaddedPalette.h"
#include "runs/RunPlanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

class DenseRunPlanner {
public:
    static constexpr std::size_t kMaxPaletteSize = PaddedPalette::kMaxSize;

    /// palette holds 1 to kMaxPaletteSize colours; a pixel's error is its squared distance
    /// to the entry by weights.
    DenseRunPlanner(const std::vector<Rgb>& palette, RunPrice price, ChannelWeights weights = {});

    /// Same contract as RunPlanner::planRow; the indices it is given are not needed. The plan
    /// is the cheapest there is when price.secondPrice <= price.startPrice, as it is for PCX
    /// (a run of two takes two bytes, like two lone pixels); otherwise a run that stops and
    /// starts again in the same colour may be priced as two.
    void planRow(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width);

    /// planRow for rows consecutive rows of width pixels each; quicker than one at a time.
    void planRows(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width,
                  std::size_t rows);

private:
    template <std::size_t size, std::size_t rowCount>
    void planRowsOf(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width);

    // A state's cost and its identity in one number: the cost, relative to the cheapest plan
    // so far, above the palette index and a bit that is clear for a long run, so that the
    // smallest key is the cheapest state, ties going to the lower index and then to the
    // long run. A long run costs at most two run prices and two pixel errors more than the
    // cheapest plan (it can always be restarted), so keys stay far inside 32 bits.
    using Key = std::int32_t;
    static constexpr int kTagBits = 6;

    static void walkBack(const std::uint32_t* longFromLong, const Key* cheapest,
                         std::uint8_t* indices, std::size_t width);

    PaddedPalette m_palette;
    Key m_startPrice;
    Key m_secondPrice;
    // Per pixel, a bit per entry: set when the entry's long run went on from a long run, clear
    // when from a run of one; and per pixel the key of the cheapest state there.
    std::vector<std::uint32_t> m_longFromLong;
    std::vector<Key> m_cheapest;
};

} // namespace nconv::quant
