// Cell means from the pixels: every worker sums into its own grid and the grids are added up,
// integer sums throughout, so the points are the same for any thread count.
#include "CellMeans.h"

#include "ToneCells.h"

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
};

std::size_t cellOf(const std::uint8_t* pixel) {
    const auto cell = [](std::uint8_t value) { return std::size_t{toneCell(value)}; };
    return (cell(pixel[0]) << (2 * kCellBits)) | (cell(pixel[1]) << kCellBits) | cell(pixel[2]);
}

// Runs of one colour, common in flat and upscaled images, are added once.
void addPixels(const std::uint8_t* pixels, std::size_t begin, std::size_t end,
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
        i += run;
    }
}

} // namespace

std::vector<WeightedPoint> cellMeans(const RgbImage& image, WorkerTeam& team) {
    const std::size_t pixelCount = image.pixels.size() / 3;
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::vector<CellSums>> workerGrids(team.size());
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        std::vector<CellSums>& grid = workerGrids[worker];
        if (grid.empty()) {
            grid.resize(kCellCount);
        }
        addPixels(image.pixels.data(), job * kPixelsPerJob,
                  std::min(pixelCount, (job + 1) * kPixelsPerJob), grid);
    });
    std::vector<WeightedPoint> points;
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
        }
        if (cell.count == 0) {
            continue;
        }
        // The mean in half steps, 2 * sum / count, rounded to the nearest integer.
        const auto mean = [&](std::uint64_t sum) {
            return static_cast<std::int32_t>((4 * sum + cell.count) / (2 * cell.count));
        };
        points.push_back(WeightedPoint{mean(cell.r), mean(cell.g), mean(cell.b),
                                       static_cast<std::uint32_t>(cell.count)});
    }
    return points;
}

} // namespace nconv::quant
