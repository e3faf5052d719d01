// Cell means from the pixels: every worker sums into its own grid and the grids are added up,
// integer sums throughout, so the points are the same for any thread count.
#include "histogram/CellMeans.h"

#include "histogram/ToneCells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nconv::quant {

namespace {

constexpr unsigned kCellBits = 5;
constexpr std::size_t kCellCount = std::size_t{1} << (3 * kCellBits);
// Large enough to amortise handing out a job, small enough to balance the workers.
constexpr std::size_t kPixelsPerJob = std::size_t{1} << 14;

struct CellSums {
    std::uint64_t count = 0;
    std::uint64_t r = 0;
    std::uint64_t g = 0;
    std::uint64_t b = 0;
    std::uint64_t importance = 0;
};

std::size_t cellOf(const std::uint8_t* pixel) {
    const auto cell = [](std::uint8_t value) { return std::size_t{toneCell(value)}; };
    return (cell(pixel[0]) << (2 * kCellBits)) | (cell(pixel[1]) << kCellBits) | cell(pixel[2]);
}

// Runs of one colour, common in flat and upscaled images, are added once.
void addPixels(const std::uint8_t* pixels, std::size_t begin, std::size_t end, std::uint64_t weight,
               std::vector<CellSums>& grid) {
    std::size_t i = begin;
    while (i < end) {
        const std::uint8_t* pixel = pixels + i * 3;
        std::size_t run = 1;
        while (i + run < end && pixel[run * 3] == pixel[0] && pixel[run * 3 + 1] == pixel[1] &&
               pixel[run * 3 + 2] == pixel[2]) {
            ++run;
        }
        CellSums& cell = grid[cellOf(pixel)];
        cell.count += run;
        cell.r += run * pixel[0];
        cell.g += run * pixel[1];
        cell.b += run * pixel[2];
        cell.importance += run * weight;
        i += run;
    }
}

// One row, in stretches of blocks that share a weight (flat areas are long stretches).
void addRow(const RgbImage& image, std::size_t y, const ImportanceMap& importance,
            std::vector<CellSums>& grid) {
    const std::size_t width = image.width;
    const std::uint8_t* row = image.pixels.data() + y * width * 3;
    if (importance.empty()) {
        addPixels(row, 0, width, 1, grid);
        return;
    }
    const std::uint8_t* weights = importance.blockRow(static_cast<std::uint32_t>(y / kBlockSide));
    const std::size_t blocks = importance.blocksPerRow();
    std::size_t block = 0;
    while (block < blocks) {
        std::size_t end = block + 1;
        while (end < blocks && weights[end] == weights[block]) {
            ++end;
        }
        addPixels(row, block * kBlockSide, std::min(width, end * kBlockSide), weights[block], grid);
        block = end;
    }
}

} // namespace

CellPoints cellMeans(const RgbImage& image, const ImportanceMap& importance, WorkerTeam& team) {
    const std::size_t rowsPerJob =
        std::max<std::size_t>(1, kPixelsPerJob / std::max(1u, image.width));
    const std::size_t jobs = (image.height + rowsPerJob - 1) / rowsPerJob;
    std::vector<std::vector<CellSums>> workerGrids(team.size());
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        std::vector<CellSums>& grid = workerGrids[worker];
        if (grid.empty()) {
            grid.resize(kCellCount);
        }
        const std::size_t end = std::min<std::size_t>(image.height, (job + 1) * rowsPerJob);
        for (std::size_t y = job * rowsPerJob; y < end; ++y) {
            addRow(image, y, importance, grid);
        }
    });
    CellPoints cells;
    for (std::size_t c = 0; c < kCellCount; ++c) {
        CellSums cell;
        for (const std::vector<CellSums>& grid : workerGrids) {
            if (grid.empty()) {
                continue;
            }
            cell.count += grid[c].count;
            cell.r += grid[c].r;
            cell.g += grid[c].g;
            cell.b += grid[c].b;
            cell.importance += grid[c].importance;
        }
        if (cell.count == 0) {
            continue;
        }
        // The mean in half steps, 2 * sum / count, rounded to the nearest integer.
        const auto mean = [&](std::uint64_t sum) {
            return static_cast<std::int32_t>((4 * sum + cell.count) / (2 * cell.count));
        };
        cells.points.push_back(WeightedPoint{mean(cell.r), mean(cell.g), mean(cell.b),
                                             static_cast<std::uint32_t>(cell.count)});
        if (!importance.empty()) {
            cells.layoutWeights.push_back(static_cast<std::uint32_t>(cell.importance));
        }
    }
    return cells;
}

} // namespace nconv::quant
