// A colour's bounds from the last Lloyd pass say at least how far it is from every centre but
// its own; rounding the centres to bytes moves each by at most a known step. When its own
// entry is nearer than that, or nearer than half the gap to that entry's nearest neighbour,
// the colour's entry is known without a search. The pixels then take their colour's entry
// from a hash table.
#include "mapping/HistogramRemap.h"

#include "nearest/CentreNeighbours.h"
#include "nearest/NearestEntrySearch.h"
#include "workers/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace nconv::quant {

namespace {

constexpr std::size_t kColoursPerJob = 4096;
constexpr std::size_t kPixelsPerJob = std::size_t{1} << 15;
// Far enough for a slot to arrive from memory while the pixels before it are looked up.
constexpr std::size_t kPrefetchAhead = 16;
// Rounding a centre to whole bytes moves it by at most half a byte per channel.
const double kRoundingStep = std::sqrt(3.0) / 2.0;
// Keeps floating-point rounding in the bounds from calling a near tie certain.
constexpr double kSlack = 1e-9;

std::uint32_t keyOf(const std::uint8_t* pixel) {
    return (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

std::uint64_t squaredDistance(const Rgb& entry, std::uint32_t key) {
    const std::int64_t dr = std::int64_t{entry.r} - static_cast<std::int64_t>(key >> 16);
    const std::int64_t dg = std::int64_t{entry.g} - static_cast<std::int64_t>((key >> 8) & 0xFF);
    const std::int64_t db = std::int64_t{entry.b} - static_cast<std::int64_t>(key & 0xFF);
    return static_cast<std::uint64_t>(dr * dr + dg * dg + db * db);
}

// Open addressing, at most half full: a slot holds the colour plus one above its entry's index,
// and zero when empty.
class ColourTable {
public:
    explicit ColourTable(std::size_t colours) {
        while ((std::size_t{1} << m_bits) < colours * 2) {
            ++m_bits;
        }
        m_slots.assign(std::size_t{1} << m_bits, 0);
    }

    void insert(std::uint32_t key, std::uint8_t index) {
        std::size_t slot = slotOf(key);
        while (m_slots[slot] != 0) {
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        m_slots[slot] = (std::uint64_t{key} << 16) | (std::uint64_t{index} + 1);
    }

    /// Starts loading the slot a lookup of key would read first.
    void prefetch(std::uint32_t key) const { quant::prefetch(m_slots.data() + slotOf(key)); }

    /// The entry of a colour, or -1 when the colour is not in the table.
    [[nodiscard]] int find(std::uint32_t key) const {
        std::size_t slot = slotOf(key);
        for (;;) {
            const std::uint64_t value = m_slots[slot];
            if (value == 0) {
                return -1;
            }
            if ((value >> 16) == key) {
                return static_cast<int>(value & 0xFFFF) - 1;
            }
            slot = (slot + 1) & (m_slots.size() - 1);
        }
    }

private:
    [[nodiscard]] std::size_t slotOf(std::uint32_t key) const {
        return (key * 0x9E3779B1u) >> (32 - m_bits);
    }

    unsigned m_bits = 4;
    std::vector<std::uint64_t> m_slots;
};

} // namespace

NearestMapping remapThroughHistogram(const RgbImage& image, const ColorHistogram& histogram,
                                     const LloydResult& fit, const std::vector<Rgb>& palette,
                                     WorkerTeam& team,
                                     const std::vector<std::uint32_t>& colourOfPixel) {
    const std::vector<HistogramEntry>& colours = histogram.entries;
    const NearestEntrySearch<std::int64_t> search = searchOverPalette(palette);
    std::vector<std::array<double, 3>> entries;
    for (const Rgb& color : palette) {
        entries.push_back({static_cast<double>(color.r), static_cast<double>(color.g),
                           static_cast<double>(color.b)});
    }
    // Most colours that the bounds leave open sit between their own entry and one of its
    // neighbours, so the neighbour lists settle them in a few steps.
    CentreNeighbours neighbours;
    neighbours.reset(entries, team);
    const std::vector<double> entryGaps = neighbours.halfGaps();
    std::vector<std::uint8_t> entryOf(colours.size());
    const std::size_t colourJobs = (colours.size() + kColoursPerJob - 1) / kColoursPerJob;
    std::vector<std::uint64_t> jobErrors(colourJobs, 0);
    team.run(colourJobs, [&](std::size_t job, unsigned) {
        const std::size_t end = std::min(colours.size(), (job + 1) * kColoursPerJob);
        std::uint64_t error = 0;
        for (std::size_t i = job * kColoursPerJob; i < end; ++i) {
            const unsigned own = fit.assignment[i];
            const Rgb color = colours[i].color;
            const std::uint32_t key =
                (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
            const std::uint64_t ownSquared = squaredDistance(palette[own], key);
            const double toOwn = std::sqrt(static_cast<double>(ownSquared));
            // Every other entry is at least this far: by the fit's bound, or by the triangle
            // through the own entry and its nearest neighbour.
            const double toOthers =
                std::max(fit.lower[i] / 2.0 - kRoundingStep, 2.0 * entryGaps[own] - toOwn);
            unsigned index = own;
            std::uint64_t squared = ownSquared;
            if (!(toOwn < toOthers * (1.0 - kSlack) - kSlack)) {
                const CentreNeighbours::Result near = neighbours.nearestTwo(
                    {static_cast<double>(color.r), static_cast<double>(color.g),
                     static_cast<double>(color.b)},
                    own, static_cast<double>(ownSquared), toOwn);
                index =
                    near.found ? near.index : search.nearest(color.r, color.g, color.b, own).index;
                squared = squaredDistance(palette[index], key);
            }
            entryOf[i] = static_cast<std::uint8_t>(index);
            error += colours[i].count * squared;
        }
        jobErrors[job] = error;
    });
    NearestMapping mapping;
    for (const std::uint64_t error : jobErrors) {
        mapping.error += error;
    }
    const std::size_t pixelCount = image.pixels.size() / 3;
    mapping.indices.resize(pixelCount);
    const std::size_t pixelJobs = (pixelCount + kPixelsPerJob - 1) / kPixelsPerJob;
    if (colourOfPixel.size() == pixelCount) {
        team.run(pixelJobs, [&](std::size_t job, unsigned) {
            const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
            for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
                mapping.indices[i] = entryOf[colourOfPixel[i]];
            }
        });
        return mapping;
    }
    ColourTable table(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb color = colours[i].color;
        table.insert((std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b,
                     entryOf[i]);
    }

    team.run(pixelJobs, [&](std::size_t job, unsigned) {
        const std::size_t end = std::min(pixelCount, (job + 1) * kPixelsPerJob);
        std::uint32_t previousKey = 0;
        std::uint8_t previousIndex = 0;
        bool hasPrevious = false;
        for (std::size_t i = job * kPixelsPerJob; i < end; ++i) {
            // The table is far larger than the caches: the slot of a pixel a little further on
            // is fetched while this one is looked up.
            if (i + kPrefetchAhead < end) {
                table.prefetch(keyOf(&image.pixels[(i + kPrefetchAhead) * 3]));
            }
            const std::uint32_t key = keyOf(&image.pixels[i * 3]);
            if (!hasPrevious || key != previousKey) {
                const int found = table.find(key);
                // Every colour was counted; a search keeps the mapping right even if not.
                previousIndex =
                    found >= 0
                        ? static_cast<std::uint8_t>(found)
                        : static_cast<std::uint8_t>(
                              search.nearest(key >> 16, (key >> 8) & 0xFF, key & 0xFF, 0).index);
                previousKey = key;
                hasPrevious = true;
            }
            mapping.indices[i] = previousIndex;
        }
    });
    return mapping;
}

} // namespace nconv::quant
