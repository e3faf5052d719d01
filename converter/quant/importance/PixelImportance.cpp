// Weights from local contrast: per 4x4 block the colour sums of a quarter of its pixels, then the
// variance over the 3x3 blocks around it. Each job owns a band of block rows and recomputes the
// rows at its edges, so the weights do not depend on how the bands were shared out.
#include "importance/PixelImportance.h"

#include <algorithm>
#include <array>

namespace nconv::quant {

namespace {

constexpr std::uint32_t kBlockRowsPerJob = 8;

// Pixel count, colour sums per channel and the sum of squares over all channels.
struct BlockSums {
    std::int32_t n = 0;
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    std::int32_t squares = 0;

    void add(const std::uint8_t* pixel) {
        ++n;
        r += pixel[0];
        g += pixel[1];
        b += pixel[2];
        squares += pixel[0] * pixel[0] + pixel[1] * pixel[1] + pixel[2] * pixel[2];
    }
    BlockSums& operator+=(const BlockSums& o) {
        n += o.n;
        r += o.r;
        g += o.g;
        b += o.b;
        squares += o.squares;
        return *this;
    }
};

// One block row's sums over every other pixel of every other row (a quarter of the pixels is
// plenty to tell texture from flat), each block already added to its left and right neighbours.
void sumRow(const RgbImage& image, std::uint32_t blockRow, std::uint32_t blocksPerRow,
            std::vector<BlockSums>& plain, std::vector<BlockSums>& across) {
    std::fill(plain.begin(), plain.end(), BlockSums{});
    const std::uint32_t top = blockRow * kBlockSide;
    const std::uint32_t bottom = std::min(top + kBlockSide, image.height);
    for (std::uint32_t y = top; y < bottom; y += 2) {
        const std::uint8_t* pixel = image.pixels.data() + std::size_t{y} * image.width * 3;
        for (std::uint32_t x = 0; x < image.width; x += 2, pixel += 6) {
            plain[x / kBlockSide].add(pixel);
        }
    }
    across[0] = plain[0];
    for (std::uint32_t bx = 1; bx < blocksPerRow; ++bx) {
        across[bx] = plain[bx];
        across[bx] += plain[bx - 1];
        across[bx - 1] += plain[bx];
    }
}

// An error of variance e added to a window of variance v lowers its structural similarity by
// about e / (2v + C), C being that measure's contrast constant for 8-bit values; the weight
// follows that, scaled so flat areas get kMaxImportance. Variances are per channel, in whole
// levels squared; past the table's end every weight is 1.
constexpr std::uint32_t kVarianceSteps = 256;
constexpr double kContrastConstant = 58.5;

constexpr std::array<std::uint8_t, kVarianceSteps> kWeightOfVariance = [] {
    std::array<std::uint8_t, kVarianceSteps> table{};
    for (std::uint32_t v = 0; v < kVarianceSteps; ++v) {
        const double weight = kMaxImportance * kContrastConstant / (2.0 * v + kContrastConstant);
        // Rounded to the nearest whole weight, never below 1.
        const auto whole = static_cast<std::uint32_t>(weight + 0.5);
        table[v] = static_cast<std::uint8_t>(whole < 1 ? 1 : whole);
    }
    return table;
}();

std::uint8_t weightOf(const BlockSums& window) {
    const std::int64_t n = window.n;
    const std::int64_t spread = n * window.squares - (std::int64_t{window.r} * window.r +
                                                      std::int64_t{window.g} * window.g +
                                                      std::int64_t{window.b} * window.b);
    const auto variance = static_cast<std::uint64_t>(spread / (3 * n * n));
    return kWeightOfVariance[std::min<std::uint64_t>(variance, kVarianceSteps - 1)];
}

} // namespace

ImportanceMap::ImportanceMap(std::uint32_t imageWidth, std::uint32_t imageHeight)
    : m_blocksPerRow((imageWidth + kBlockSide - 1) / kBlockSide),
      m_blockRows((imageHeight + kBlockSide - 1) / kBlockSide),
      m_weights(std::size_t{m_blocksPerRow} * m_blockRows, 1) {}

ImportanceMap importanceOf(const RgbImage& image, WorkerTeam& team) {
    // Past the decoder's pixel limit a colour's summed weight could overflow its count.
    if (image.width == 0 || image.height == 0 ||
        std::uint64_t{image.width} * image.height > (std::uint64_t{1} << 28)) {
        return {};
    }
    ImportanceMap map(image.width, image.height);
    const std::uint32_t blocksPerRow = map.blocksPerRow();
    const std::uint32_t blockRows = map.blockRows();
    const std::size_t jobs = (blockRows + kBlockRowsPerJob - 1) / kBlockRowsPerJob;
    team.run(jobs, [&](std::size_t job, unsigned) {
        const auto first = static_cast<std::uint32_t>(job * kBlockRowsPerJob);
        const std::uint32_t end = std::min(blockRows, first + kBlockRowsPerJob);
        std::vector<BlockSums> plain(blocksPerRow);
        // The rows above, at and below the current one, rotating.
        std::array<std::vector<BlockSums>, 3> rows;
        for (std::vector<BlockSums>& row : rows) {
            row.assign(blocksPerRow, BlockSums{});
        }
        if (first > 0) {
            sumRow(image, first - 1, blocksPerRow, plain, rows[0]);
        }
        sumRow(image, first, blocksPerRow, plain, rows[1]);
        for (std::uint32_t by = first; by < end; ++by) {
            if (by + 1 < blockRows) {
                sumRow(image, by + 1, blocksPerRow, plain, rows[2]);
            } else {
                std::fill(rows[2].begin(), rows[2].end(), BlockSums{});
            }
            std::uint8_t* weights = map.blockRow(by);
            for (std::uint32_t bx = 0; bx < blocksPerRow; ++bx) {
                BlockSums window = rows[1][bx];
                if (by > 0) {
                    window += rows[0][bx];
                }
                window += rows[2][bx];
                weights[bx] = weightOf(window);
            }
            std::swap(rows[0], rows[1]);
            std::swap(rows[1], rows[2]);
        }
    });
    return map;
}

} // namespace nconv::quant
