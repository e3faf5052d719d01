// Stage 1: counts an image's colours in hash tables split by hash: two halves of the image
// counted apart by two threads, then added up partition by partition, the same way for any
// thread count.
#include "histogram/Histogram.h"

#include "histogram/ColourEstimate.h"
#include "histogram/PartitionTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace nconv::quant {

namespace {

// About 256K distinct colours in all; past that the grid coarsens so memory stays bounded
// (8 bytes a slot at most half full: about 4 MiB) and the palette search stays fast.
constexpr std::size_t kMaxEntriesPerPartition = std::size_t{1} << 16;
// Below this many pixels a second slice saves less than adding its counts up costs: up to
// half a megapixel, reading every pixel once per worker (each adding only its own partitions)
// takes the same time on two threads and 7 % less on one.
constexpr std::size_t kPixelsForTwoSlices = std::size_t{1} << 19;

// Far enough for a slot to arrive from memory while the pixels before it are counted.
constexpr std::size_t kPrefetchAhead = 16;

std::uint32_t packKey(const std::uint8_t* pixel, std::uint8_t channelMask) {
    return (std::uint32_t{static_cast<std::uint8_t>(pixel[0] & channelMask)} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(pixel[1] & channelMask)} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(pixel[2] & channelMask)};
}

using PartitionTables = std::array<PartitionTable, kPartitions>;

// Counts pixels [begin, end) into tables, with their summed importance (their count when there
// is no map): only the colours of partitions [firstPartition, endPartition). Runs of equal pixels
// within a row are looked up once, which makes flat and upscaled images cheap.
bool countSlice(const RgbImage& image, const ImportanceMap& importance, std::uint8_t channelMask,
                std::size_t begin, std::size_t end, unsigned firstPartition, unsigned endPartition,
                PartitionTables& tables) {
    if (begin >= end) {
        return true;
    }
    const std::vector<std::uint8_t> ones(
        importance.empty() ? (image.width + kBlockSide - 1) / kBlockSide : 0, 1);
    std::size_t rowStart = begin - begin % image.width;
    for (; rowStart < end; rowStart += image.width) {
        const std::uint8_t* const row = image.pixels.data() + rowStart * 3;
        const std::uint8_t* const weights =
            importance.empty()
                ? ones.data()
                : importance.blockRow(static_cast<std::uint32_t>(rowStart / image.width) /
                                      kBlockSide);
        const std::size_t last = std::min(end - rowStart, std::size_t{image.width});
        std::size_t x = begin > rowStart ? begin - rowStart : 0;
        while (x < last) {
            // The tables are far larger than the caches and colours land in them at random: the
            // slot of a pixel a little further on is fetched while this one is counted.
            if (rowStart + x + kPrefetchAhead < end) {
                const std::uint32_t hash =
                    hashKey(packKey(row + (x + kPrefetchAhead) * 3, channelMask));
                tables[hash >> (32 - kPartitionBits)].prefetch(hash);
            }
            const std::uint32_t key = packKey(row + x * 3, channelMask);
            std::size_t next = x + 1;
            while (next < last && packKey(row + next * 3, channelMask) == key) {
                ++next;
            }
            const std::uint32_t hash = hashKey(key);
            const unsigned partition = hash >> (32 - kPartitionBits);
            if (partition >= firstPartition && partition < endPartition) {
                std::uint32_t weight = 0;
                for (std::size_t i = x; i < next; ++i) {
                    weight += weights[i / kBlockSide];
                }
                const auto run = static_cast<std::uint32_t>(next - x);
                if (!tables[partition].add(key, hash, run, weight)) {
                    return false;
                }
            }
            x = next;
        }
    }
    return true;
}

// One attempt at a given precision; nothing when a table outgrows its limit.
bool tryBuild(const RgbImage& image, const ImportanceMap& importance, int bitsPerChannel,
              WorkerTeam& team, ColorHistogram& histogram) {
    const std::size_t pixelCount = image.pixels.size() / 3;
    const std::size_t limit =
        pixelCount < kMaxEntriesPerPartition ? pixelCount + 1 : kMaxEntriesPerPartition;
    const auto channelMask = static_cast<std::uint8_t>(0xFFu << (8 - bitsPerChannel));
    // The image is counted in slices, each into its own tables, and the slices' tables are
    // then added up partition by partition. The slices depend on the size alone, so the result
    // does not depend on how many threads counted them.
    const std::size_t slices = pixelCount >= kPixelsForTwoSlices ? 2 : 1;
    std::vector<PartitionTables> sliceTables;
    for (std::size_t slice = 0; slice < slices; ++slice) {
        sliceTables.push_back(PartitionTables{PartitionTable(limit), PartitionTable(limit),
                                              PartitionTable(limit), PartitionTable(limit)});
    }
    std::vector<char> fitted(std::max<std::size_t>(slices, kPartitions), 1);
    if (slices == 1) {
        // One slice is counted by partition groups, a group per worker: every job reads all the
        // pixels but adds only its own partitions' colours, so each table fills exactly as in
        // one pass, whatever the grouping.
        const unsigned groups = std::min(team.size(), kPartitions);
        team.run(groups, [&](std::size_t group, unsigned) {
            const auto first = static_cast<unsigned>(group * kPartitions / groups);
            const auto end = static_cast<unsigned>((group + 1) * kPartitions / groups);
            fitted[group] = countSlice(image, importance, channelMask, 0, pixelCount, first, end,
                                       sliceTables.front())
                                ? 1
                                : 0;
        });
    } else {
        team.run(slices, [&](std::size_t slice, unsigned) {
            fitted[slice] =
                countSlice(image, importance, channelMask, pixelCount * slice / slices,
                           pixelCount * (slice + 1) / slices, 0, kPartitions, sliceTables[slice])
                    ? 1
                    : 0;
        });
    }
    if (std::find(fitted.begin(), fitted.end(), 0) != fitted.end()) {
        return false;
    }
    PartitionTables& tables = sliceTables.front();
    // A lone slice has nothing to add up, and waking the workers for nothing costs.
    team.run(slices > 1 ? kPartitions : 0, [&](std::size_t partition, unsigned) {
        for (std::size_t slice = 1; slice < slices; ++slice) {
            sliceTables[slice][partition].forEach(
                [&](std::uint32_t key, std::uint32_t count, std::uint32_t weight) {
                    if (!tables[partition].add(key, hashKey(key), count, weight)) {
                        fitted[partition] = 0;
                    }
                });
        }
    });
    if (std::find(fitted.begin(), fitted.end(), 0) != fitted.end()) {
        return false;
    }
    std::size_t total = 0;
    for (const PartitionTable& table : tables) {
        total += table.size();
    }
    histogram.bitsPerChannel = bitsPerChannel;
    histogram.pixelCount = pixelCount;
    histogram.entries.clear();
    histogram.entries.reserve(total);
    histogram.importance.clear();
    if (!importance.empty()) {
        histogram.importance.reserve(total);
    }
    for (const PartitionTable& table : tables) {
        table.forEach([&](std::uint32_t key, std::uint32_t count, std::uint32_t weight) {
            if (!importance.empty()) {
                histogram.importance.push_back(weight);
            }
            histogram.entries.push_back(HistogramEntry{Rgb{static_cast<std::uint8_t>(key >> 16),
                                                           static_cast<std::uint8_t>(key >> 8),
                                                           static_cast<std::uint8_t>(key)},
                                                       count});
        });
    }
    return true;
}

} // namespace

ColorHistogram buildHistogram(const RgbImage& image, const ImportanceMap& importance,
                              WorkerTeam& team) {
    ColorHistogram histogram;
    // More colours than all partitions hold leave one of them over its limit: an exact count
    // would only find that out part of the way through the image.
    const bool tooManyForExact =
        surelyMoreColoursThan(image, kPartitions * kMaxEntriesPerPartition, team);
    // At 5 bits there are 32K cells, fewer than one partition's limit, so the loop ends.
    for (int bits = tooManyForExact ? 7 : 8; bits >= 5; --bits) {
        if (tryBuild(image, importance, bits, team, histogram)) {
            break;
        }
    }
    return histogram;
}

} // namespace nconv::quant
