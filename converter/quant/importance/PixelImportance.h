// How much each pixel's colour error shows: a small weight per 4x4 block of the image, high in
// flat and gently shaded areas and low in busy texture, where the texture itself hides errors.
#pragma once

#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

/// The weight of a pixel in a flat area, against 1 in busy texture. Larger weights moved more
/// entries into flat areas than the eye gained from.
inline constexpr std::uint32_t kMaxImportance = 4;
/// The weights hold for square blocks of this many pixels a side.
inline constexpr std::uint32_t kBlockSide = 4;

class ImportanceMap {
public:
    ImportanceMap() = default;
    ImportanceMap(std::uint32_t imageWidth, std::uint32_t imageHeight);

    [[nodiscard]] bool empty() const { return m_weights.empty(); }
    [[nodiscard]] std::uint32_t blocksPerRow() const { return m_blocksPerRow; }
    [[nodiscard]] std::uint32_t blockRows() const { return m_blockRows; }
    /// The weights (1 to kMaxImportance) of the blocks of one row of blocks.
    [[nodiscard]] const std::uint8_t* blockRow(std::uint32_t row) const {
        return m_weights.data() + std::size_t{row} * m_blocksPerRow;
    }
    [[nodiscard]] std::uint8_t* blockRow(std::uint32_t row) {
        return m_weights.data() + std::size_t{row} * m_blocksPerRow;
    }

private:
    std::uint32_t m_blocksPerRow = 0;
    std::uint32_t m_blockRows = 0;
    std::vector<std::uint8_t> m_weights;
};

/// The weights of a consistent image (see isConsistent); empty for an empty image. Each block's
/// weight falls with the colour variance of the 12x12 pixels around it, the way an error's
/// visibility falls with the contrast it hides in.
[[nodiscard]] ImportanceMap importanceOf(const RgbImage& image, WorkerTeam& team);

} // namespace nconv::quant
