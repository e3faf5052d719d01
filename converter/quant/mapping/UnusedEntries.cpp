// Which entries are used is gathered per worker and merged, then the indices renumbered.
#include "mapping/UnusedEntries.h"

#include "workers/PixelJobs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

void dropUnusedEntries(IndexedImage& image, WorkerTeam& team) {
    const std::size_t pixelCount = image.indices.size();
    if (pixelCount == 0) {
        return; // an image without pixels still gets a palette of one colour
    }
    // Each worker marks indices in its own flag array, so no two threads write the same array. The
    // arrays are merged once all jobs finish.
    std::array<bool, 256> used{};
    const std::size_t jobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    std::vector<std::array<bool, 256>> seen(team.size(), std::array<bool, 256>{});
    team.run(jobs, [&](std::size_t job, unsigned worker) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            seen[worker][image.indices[i]] = true;
        }
    });
    for (const auto& workerSeen : seen) {
        for (std::size_t k = 0; k < used.size(); ++k) {
            used[k] = used[k] || workerSeen[k];
        }
    }
    // This maps each old index to its new one, keeping palette order. With entries 0, 2 and 4 of
    // five used, 0 stays 0, 2 becomes 1 and 4 becomes 2.
    std::array<std::uint8_t, 256> renumber{};
    std::vector<Rgb> kept;
    for (std::size_t k = 0; k < image.palette.size(); ++k) {
        if (used[k]) {
            renumber[k] = static_cast<std::uint8_t>(kept.size());
            kept.push_back(image.palette[k]);
        }
    }
    // When every entry is used, the indices already match the palette, so the renumbering pass is
    // skipped.
    if (kept.size() == image.palette.size()) {
        return;
    }
    image.palette = std::move(kept);
    // The second pass uses the same job split as the first. Each job rewrites only its own range
    // of indices.
    team.run(jobs, [&](std::size_t job, unsigned) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            image.indices[i] = renumber[image.indices[i]];
        }
    });
}

} // namespace nconv::quant
