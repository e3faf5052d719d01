// Rows are planned independently in jobs of whole rows. Planning moved pixels away from their
// nearest entries, so each entry is no longer the mean of its pixels; moving it there takes back
// part of the error the longer runs cost. Integer sums come out the same whatever thread adds
// which pixel.
#include "runs/RowPlanning.h"

#include "runs/DenseRunPlanner.h"
#include "workers/PixelJobs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace nconv::quant {

namespace {

template <typename Planner>
void planRunsWith(const RgbImage& image, const std::vector<Rgb>& palette, RunPrice price,
                  std::vector<std::uint8_t>& indices, WorkerTeam& team, ChannelWeights weights) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    if (width < 2) {
        return;
    }
    const std::size_t rowsPerJob = std::max<std::size_t>(1, kPixelsPerJob / width);
    const std::size_t jobs = (height + rowsPerJob - 1) / rowsPerJob;
    std::vector<Planner> planners(team.size(), [&] {
        if constexpr (std::is_same_v<Planner, DenseRunPlanner>) {
            return Planner(palette, price, weights);
        } else {
            return Planner(palette, price);
        }
    }());
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        const std::size_t firstRow = job * rowsPerJob;
        const std::size_t endRow = std::min(height, firstRow + rowsPerJob);
        if constexpr (std::is_same_v<Planner, DenseRunPlanner>) {
            planners[worker].planRows(&image.pixels[firstRow * width * 3],
                                      &indices[firstRow * width], width, endRow - firstRow);
        } else {
            for (std::size_t y = firstRow; y < endRow; ++y) {
                planners[worker].planRow(&image.pixels[y * width * 3], &indices[y * width], width);
            }
        }
    });
}

} // namespace

void planRuns(const RgbImage& image, const std::vector<Rgb>& palette, RunPrice price,
              std::vector<std::uint8_t>& indices, WorkerTeam& team, ChannelWeights weights) {
    if (palette.size() <= DenseRunPlanner::kMaxPaletteSize) {
        planRunsWith<DenseRunPlanner>(image, palette, price, indices, team, weights);
    } else {
        planRunsWith<RunPlanner>(image, palette, price, indices, team, weights);
    }
}

void refitPalette(const RgbImage& image, IndexedImage& out, WorkerTeam& team) {
    const std::size_t pixelCount = out.indices.size();
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    using Sums = std::array<std::array<std::uint64_t, 4>, 256>;
    std::vector<Sums> sums(team.size(), Sums{});
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        Sums& own = sums[worker];
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            auto& sum = own[out.indices[i]];
            sum[0] += image.pixels[i * 3];
            sum[1] += image.pixels[i * 3 + 1];
            sum[2] += image.pixels[i * 3 + 2];
            sum[3] += 1;
        }
    });
    for (std::size_t k = 0; k < out.palette.size(); ++k) {
        std::array<std::uint64_t, 4> total{};
        for (const Sums& own : sums) {
            for (std::size_t c = 0; c < 4; ++c) {
                total[c] += own[k][c];
            }
        }
        if (total[3] == 0) {
            continue;
        }
        // The integer nearest the mean is the best integer for a sum of squares.
        const auto meanOf = [&](std::size_t c) {
            return static_cast<std::uint8_t>((total[c] * 2 + total[3]) / (total[3] * 2));
        };
        out.palette[k] = Rgb{meanOf(0), meanOf(1), meanOf(2)};
    }
}

} // namespace nconv::quant
