// Counting colours with a bit per possible colour: 2 MiB, no hashing, and most pixels of a
// picture repeat their left neighbour's colour, which is checked first.
#include "compare/ColourCount.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Compare {

namespace {

// Marks each palette index that some pixel uses. The scan stops early once as many distinct
// indices have been seen as the palette has entries, capped at 256. For example, with a 16-entry
// palette the loop ends at the pixel where the 16th distinct index first appears.
std::array<bool, 256> entriesInUse(const nconv::IndexedImage& image) {
    std::array<bool, 256> used{};
    std::size_t found = 0;
    const std::size_t available = std::min<std::size_t>(image.palette.size(), used.size());
    for (const std::uint8_t index : image.indices) {
        if (!used[index]) {
            used[index] = true;
            // Every entry seen: nothing further can change the answer.
            if (++found == available) {
                break;
            }
        }
    }
    return used;
}

} // namespace

// Keeps one bit per 24-bit colour: 2^24 bits held in 262144 words of 64 bits. The loop ends when
// the pixels run out or the count reaches limit, so the result never exceeds limit.
int distinctColours(const nconv::RgbImage& image, int limit) {
    constexpr std::size_t kColourSpace = std::size_t{1} << 24;
    std::vector<std::uint64_t> seen(kColourSpace / 64);
    int count = 0;
    // No packed 24-bit colour can equal this value, so the first pixel is always looked up.
    std::uint32_t previous = 0xFFFFFFFFu;
    const std::uint8_t* p = image.pixels.data();
    // Only whole three-byte pixels are read: 10 bytes give 9, that is three pixels, and the last
    // byte is ignored.
    const std::uint8_t* end = p + image.pixels.size() / 3 * 3;
    for (; p != end && count < limit; p += 3) {
        const std::uint32_t colour =
            (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        if (colour == previous) {
            continue;
        }
        previous = colour;
        // The upper bits of the colour choose the word and the low 6 bits choose the bit. For
        // example, colour 65 sets bit 1 of word 1.
        std::uint64_t& word = seen[colour >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (colour & 63u);
        if ((word & bit) == 0) {
            word |= bit;
            ++count;
        }
    }
    return count;
}

// Different palette entries may hold the same colour. The colours of the used entries are
// therefore sorted by packed value and deduplicated, and limit only caps the result.
int distinctColours(const nconv::IndexedImage& image, int limit) {
    const std::array<bool, 256> used = entriesInUse(image);
    std::vector<nconv::Rgb> colours;
    for (std::size_t i = 0; i < image.palette.size() && i < used.size(); ++i) {
        if (used[i]) {
            colours.push_back(image.palette[i]);
        }
    }
    // Packs a colour the same way as the RGB count does, so the sort puts equal colours next to
    // each other.
    const auto key = [](const nconv::Rgb& c) { return (c.r << 16) | (c.g << 8) | c.b; };
    std::sort(colours.begin(), colours.end(),
              [&](const nconv::Rgb& a, const nconv::Rgb& b) { return key(a) < key(b); });
    const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
    return std::min(static_cast<int>(distinct), limit);
}

int paletteEntriesInUse(const nconv::IndexedImage& image) {
    const std::array<bool, 256> used = entriesInUse(image);
    return static_cast<int>(std::count(used.begin(), used.end(), true));
}

} // namespace Compare
