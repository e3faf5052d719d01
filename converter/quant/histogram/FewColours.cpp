// A short list of the colours seen so far; photographs exceed any small limit within a few
// pixels, so this rarely reads far.
#include "histogram/FewColours.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nconv::quant {

bool hasAtMostColours(const RgbImage& image, std::size_t limit) {
    std::vector<std::uint32_t> seen;
    seen.reserve(limit + 1);
    std::uint32_t previous = ~std::uint32_t{0};
    const std::uint8_t* pixel = image.pixels.data();
    const std::uint8_t* const end = pixel + image.pixels.size();
    for (; pixel != end; pixel += 3) {
        const std::uint32_t key =
            (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
        if (key == previous) {
            continue;
        }
        previous = key;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
            if (seen.size() == limit) {
                return false;
            }
            seen.push_back(key);
        }
    }
    return true;
}

} // namespace nconv::quant
