// A counting sort by tone cell: each of two bands of rows counts its pixels per cell, the counts
// give each band its place within every cell, and each pixel's offset within its cell (with its
// importance) is written there. The cells are then counted apart, one small table each, and every
// sorted pixel's slot gets the index of its colour, which the pixels then read back. The bands
// are cut the same way for any thread count, so the result does not depend on it.
#include "histogram/SortedCount.h"

#include "histogram/ColourEstimate.h"
#include "histogram/PartitionTable.h"
#include "histogram/ToneCells.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace nconv::quant {

namespace {

// Past this the two words per pixel cost more memory than the hash count's tables.
constexpr std::size_t kMostSortedPixels = std::size_t{1} << 21;
// As many colours as the hash count holds exactly.
constexpr std::size_t kMostExactColours = std::size_t{kPartitions} << 16;
constexpr unsigned kCells = kToneCellsPerChannel * kToneCellsPerChannel * kToneCellsPerChannel;
// No tone cell is wider than 16 values, so an offset within a cell takes 4 bits a channel.
constexpr unsigned kOffsetBits = 12;
constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
static_assert(kMaxImportance < (1u << (32 - kOffsetBits)), "a weight fits above the offset");
constexpr std::size_t kBands = 2;
constexpr unsigned kCellsPerJob = 1024;
constexpr std::size_t kSortedPerJob = std::size_t{1} << 16;

struct ChannelPlace {
    std::array<std::uint16_t, 256> cell{};
    std::array<std::uint8_t, 256> offset{};
};

constexpr ChannelPlace kPlace = [] {
    ChannelPlace place{};
    for (unsigned value = 0; value < 256; ++value) {
        const unsigned cell = toneCell(value);
        place.cell[value] = static_cast<std::uint16_t>(cell);
        place.offset[value] = static_cast<std::uint8_t>(value - detail::kToneCellStarts[cell]);
    }
    return place;
}();

unsigned cellOf(const std::uint8_t* pixel) {
    return (unsigned{kPlace.cell[pixel[0]]} << 10) | (unsigned{kPlace.cell[pixel[1]]} << 5) |
           kPlace.cell[pixel[2]];
}

std::uint32_t offsetOf(const std::uint8_t* pixel) {
    return (std::uint32_t{kPlace.offset[pixel[0]]} << 8) |
           (std::uint32_t{kPlace.offset[pixel[1]]} << 4) | kPlace.offset[pixel[2]];
}

Rgb colourAt(unsigned cell, std::uint32_t offset) {
    const auto channel = [](unsigned channelCell, std::uint32_t channelOffset) {
        return static_cast<std::uint8_t>(detail::kToneCellStarts[channelCell] + channelOffset);
    };
    return Rgb{channel(cell >> 10, offset >> 8), channel((cell >> 5) & 31, (offset >> 4) & 15),
               channel(cell & 31, offset & 15)};
}

// Per offset within a cell, its colour's count, summed importance and index among the job's
// colours.
struct OffsetColour {
    std::uint32_t count = 0;
    std::uint32_t weight = 0;
    std::uint32_t index = 0;
};

struct CellTable {
    std::vector<OffsetColour> colours = std::vector<OffsetColour>(std::size_t{1} << kOffsetBits);
    std::vector<std::uint32_t> used;
};

struct JobColours {
    std::vector<HistogramEntry> entries;
    std::vector<std::uint32_t> importance;
};

} // namespace

std::optional<CountedPixels> countBySorting(const RgbImage& image, const ImportanceMap& importance,
                                            WorkerTeam& team) {
    const std::size_t pixelCount = image.pixels.size() / 3;
    // Sorting a picture whose colours will not fit would only be thrown away.
    if (pixelCount == 0 || pixelCount > kMostSortedPixels ||
        surelyMoreColoursThan(image, kMostExactColours, team)) {
        return std::nullopt;
    }
    // Two bands of whole rows, whatever the thread count: a cell's colours are listed in the
    // order they first come in the sorted pixels, which the bands decide.
    const std::size_t bands = std::min<std::size_t>(kBands, image.height);
    const auto bandRows = [&](std::size_t band) {
        return std::pair<std::size_t, std::size_t>{band * image.height / bands,
                                                   (band + 1) * image.height / bands};
    };
    std::vector<std::vector<std::uint32_t>> places(bands, std::vector<std::uint32_t>(kCells, 0));
    team.run(bands, [&](std::size_t band, unsigned) {
        std::vector<std::uint32_t>& counts = places[band];
        const auto [top, bottom] = bandRows(band);
        const std::uint8_t* pixel = image.pixels.data() + top * image.width * 3;
        const std::uint8_t* const end = image.pixels.data() + bottom * image.width * 3;
        for (; pixel != end; pixel += 3) {
            ++counts[cellOf(pixel)];
        }
    });
    // Cell by cell, band after band: each band's counts become where its pixels of that cell go.
    std::vector<std::uint32_t> cellStarts(kCells + 1);
    std::uint32_t next = 0;
    for (unsigned cell = 0; cell < kCells; ++cell) {
        cellStarts[cell] = next;
        for (std::vector<std::uint32_t>& counts : places) {
            const std::uint32_t count = counts[cell];
            counts[cell] = next;
            next += count;
        }
    }
    cellStarts[kCells] = next;

    // Per sorted pixel its offset and importance, later its colour's index.
    std::vector<std::uint32_t> sorted(pixelCount);
    CountedPixels counted;
    std::vector<std::uint32_t>& slotOfPixel = counted.colourOfPixel;
    slotOfPixel.resize(pixelCount);
    team.run(bands, [&](std::size_t band, unsigned) {
        std::vector<std::uint32_t>& place = places[band];
        const auto [top, bottom] = bandRows(band);
        for (std::size_t y = top; y < bottom; ++y) {
            const std::uint8_t* pixel = image.pixels.data() + y * image.width * 3;
            const std::uint8_t* const weights =
                importance.empty()
                    ? nullptr
                    : importance.blockRow(static_cast<std::uint32_t>(y / kBlockSide));
            std::uint32_t* slots = slotOfPixel.data() + y * image.width;
            for (std::size_t x = 0; x < image.width; ++x, pixel += 3) {
                const std::uint32_t weight = weights == nullptr ? 1 : weights[x / kBlockSide];
                const std::uint32_t slot = place[cellOf(pixel)]++;
                sorted[slot] = offsetOf(pixel) | (weight << kOffsetBits);
                slots[x] = slot;
            }
        }
    });
    places = {};

    const std::size_t cellJobs = kCells / kCellsPerJob;
    std::vector<JobColours> jobColours(cellJobs);
    std::vector<CellTable> tables(team.size());
    team.run(cellJobs, [&](std::size_t job, unsigned worker) {
        CellTable& table = tables[worker];
        JobColours& colours = jobColours[job];
        for (unsigned cell = static_cast<unsigned>(job * kCellsPerJob);
             cell < (job + 1) * kCellsPerJob; ++cell) {
            const std::uint32_t begin = cellStarts[cell];
            const std::uint32_t end = cellStarts[cell + 1];
            if (begin == end) {
                continue;
            }
            table.used.clear();
            for (std::uint32_t s = begin; s < end; ++s) {
                OffsetColour& colour = table.colours[sorted[s] & kOffsetMask];
                if (colour.count == 0) {
                    colour.index = static_cast<std::uint32_t>(table.used.size());
                    table.used.push_back(sorted[s] & kOffsetMask);
                }
                ++colour.count;
                colour.weight += sorted[s] >> kOffsetBits;
            }
            const auto first = static_cast<std::uint32_t>(colours.entries.size());
            for (const std::uint32_t offset : table.used) {
                OffsetColour& colour = table.colours[offset];
                colours.entries.push_back(HistogramEntry{colourAt(cell, offset), colour.count});
                colours.importance.push_back(colour.weight);
                colour.count = 0;
                colour.weight = 0;
            }
            for (std::uint32_t s = begin; s < end; ++s) {
                sorted[s] = first + table.colours[sorted[s] & kOffsetMask].index;
            }
        }
    });

    std::vector<std::uint32_t> jobBases(cellJobs);
    std::size_t total = 0;
    for (std::size_t job = 0; job < cellJobs; ++job) {
        jobBases[job] = static_cast<std::uint32_t>(total);
        total += jobColours[job].entries.size();
    }
    if (total > kMostExactColours) {
        return std::nullopt;
    }
    ColorHistogram& histogram = counted.histogram;
    histogram.bitsPerChannel = 8;
    histogram.pixelCount = pixelCount;
    histogram.entries.reserve(total);
    if (!importance.empty()) {
        histogram.importance.reserve(total);
    }
    for (const JobColours& colours : jobColours) {
        histogram.entries.insert(histogram.entries.end(), colours.entries.begin(),
                                 colours.entries.end());
        if (!importance.empty()) {
            histogram.importance.insert(histogram.importance.end(), colours.importance.begin(),
                                        colours.importance.end());
        }
    }
    team.run(cellJobs, [&](std::size_t job, unsigned) {
        const std::uint32_t end = cellStarts[(job + 1) * kCellsPerJob];
        for (std::uint32_t s = cellStarts[job * kCellsPerJob]; s < end; ++s) {
            sorted[s] += jobBases[job];
        }
    });
    const std::size_t pixelJobs = (pixelCount + kSortedPerJob - 1) / kSortedPerJob;
    team.run(pixelJobs, [&](std::size_t job, unsigned) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kSortedPerJob);
        for (std::size_t i = job * kSortedPerJob; i < end; ++i) {
            slotOfPixel[i] = sorted[slotOfPixel[i]];
        }
    });
    return counted;
}

} // namespace nconv::quant
