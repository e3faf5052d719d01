// Stage 1: counts an image's colours in hash tables split by hash: two halves of the image
// counted apart by two threads, then added up partition by partition, the same way for any
// thread count.
#include "QuantStages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace nconv::quant {

namespace {

// The partition count is fixed, not the thread count: the tables, and so the order of the
// entries, must not depend on how many threads filled them.
constexpr unsigned kPartitionBits = 2;
constexpr unsigned kPartitions = 1u << kPartitionBits;
// About 256K distinct colours in all; past that the grid coarsens so memory stays bounded
// (8 bytes a slot at most half full: about 4 MiB) and the palette search stays fast.
constexpr std::size_t kMaxEntriesPerPartition = std::size_t{1} << 16;
constexpr unsigned kInitialTableBits = 10;
// Below this many pixels a second slice saves less than adding its counts up costs.
constexpr std::size_t kPixelsForTwoSlices = std::size_t{1} << 17;

std::uint32_t hashKey(std::uint32_t key) {
    return key * 0x9E3779B1u;
}

class PartitionTable {
public:
    explicit PartitionTable(std::size_t entryLimit) : m_entryLimit(entryLimit) {
        m_slots.assign(std::size_t{1} << m_tableBits, Slot{});
    }

    /// False when the table would need more entries than its limit.
    bool add(std::uint32_t key, std::uint32_t hash, std::uint32_t count, std::uint32_t importance) {
        std::size_t index = slotIndex(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (;;) {
            Slot& slot = m_slots[index];
            if (slot.keyPlusOne == key + 1) {
                slot.count += count;
                slot.importance += importance;
                return true;
            }
            if (slot.keyPlusOne == 0) {
                break;
            }
            index = (index + 1) & mask;
        }
        if (m_used + 1 > m_entryLimit) {
            return false;
        }
        if ((m_used + 1) * 2 > m_slots.size()) {
            grow();
            index = slotIndex(hash);
            while (m_slots[index].keyPlusOne != 0) {
                index = (index + 1) & (m_slots.size() - 1);
            }
        }
        m_slots[index] = Slot{key + 1, count, importance};
        ++m_used;
        return true;
    }

    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Slot& slot : m_slots) {
            if (slot.keyPlusOne != 0) {
                visit(slot.keyPlusOne - 1, slot.count, slot.importance);
            }
        }
    }

    [[nodiscard]] std::size_t size() const { return m_used; }

private:
    struct Slot {
        std::uint32_t keyPlusOne = 0;
        std::uint32_t count = 0;
        std::uint32_t importance = 0;
    };

    [[nodiscard]] std::size_t slotIndex(std::uint32_t hash) const {
        // The top bits chose the partition; the next ones spread colours within it.
        return (hash << kPartitionBits) >> (32 - m_tableBits);
    }

    void grow() {
        std::vector<Slot> old(std::size_t{1} << (m_tableBits + 1), Slot{});
        old.swap(m_slots);
        ++m_tableBits;
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.keyPlusOne == 0) {
                continue;
            }
            std::size_t index = slotIndex(hashKey(slot.keyPlusOne - 1));
            while (m_slots[index].keyPlusOne != 0) {
                index = (index + 1) & mask;
            }
            m_slots[index] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::size_t m_entryLimit;
    unsigned m_tableBits = kInitialTableBits;
};

std::uint32_t packKey(const std::uint8_t* pixel, std::uint8_t channelMask) {
    return (std::uint32_t{static_cast<std::uint8_t>(pixel[0] & channelMask)} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(pixel[1] & channelMask)} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(pixel[2] & channelMask)};
}

using PartitionTables = std::array<PartitionTable, kPartitions>;

// Counts pixels [begin, end) into tables, with their summed importance (their count when there
// is no map). Runs of equal pixels within a row are looked up once, which makes flat and
// upscaled images cheap.
bool countSlice(const RgbImage& image, const ImportanceMap& importance, std::uint8_t channelMask,
                std::size_t begin, std::size_t end, PartitionTables& tables) {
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
            const std::uint32_t key = packKey(row + x * 3, channelMask);
            std::uint32_t weight = weights[x / kBlockSide];
            std::size_t next = x + 1;
            for (; next < last && packKey(row + next * 3, channelMask) == key; ++next) {
                weight += weights[next / kBlockSide];
            }
            const auto run = static_cast<std::uint32_t>(next - x);
            x = next;
            const std::uint32_t hash = hashKey(key);
            if (!tables[hash >> (32 - kPartitionBits)].add(key, hash, run, weight)) {
                return false;
            }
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
    team.run(slices, [&](std::size_t slice, unsigned) {
        fitted[slice] = countSlice(image, importance, channelMask, pixelCount * slice / slices,
                                   pixelCount * (slice + 1) / slices, sliceTables[slice])
                            ? 1
                            : 0;
    });
    if (std::find(fitted.begin(), fitted.end(), 0) != fitted.end()) {
        return false;
    }
    PartitionTables& tables = sliceTables.front();
    team.run(kPartitions, [&](std::size_t partition, unsigned) {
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
    // At 5 bits there are 32K cells, fewer than one partition's limit, so the loop ends.
    for (int bits = 8; bits >= 5; --bits) {
        if (tryBuild(image, importance, bits, team, histogram)) {
            break;
        }
    }
    return histogram;
}

} // namespace nconv::quant

namespace nconv {

ColorHistogram buildHistogram(const RgbImage& image, unsigned threads) {
    if (!quant::isConsistent(image)) {
        return {};
    }
    quant::WorkerTeam team(threads);
    return quant::buildHistogram(image, quant::importanceOf(image, team), team);
}

} // namespace nconv
