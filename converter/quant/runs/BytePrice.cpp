// Shares measured on the corpus photographs at a few palette sizes, on a log scale in between.
#include "runs/BytePrice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace nconv::quant {

namespace {
constexpr std::size_t kLargestPlannedPalette = 128;
} // namespace

double bytePriceShareFor(std::size_t paletteSize) {
    // Past 128 entries the palette sits so close to the best a quantiser reaches on some photos
    // that only what the palette refit wins back could be spent: that saved under 2% of the
    // bytes on the corpus photos and took a quarter of the converter's time.
    if (paletteSize > kLargestPlannedPalette) {
        return 0.0;
    }
    // Measured on the corpus photos, on a log scale of palette size in between; fewer colours
    // leave more room. Below 16 colours a higher price saved bytes where there were plenty to
    // spare and cost SSIM that the eye notices: 0.45 at 4 colours cost 0.002 to 0.004 of the
    // mean on photographs, and at 16 it flattened the faint texture of dark skies (0.016 on one).
    struct Point {
        double log2Size;
        double share;
    };
    constexpr Point kPoints[] = {{2.0, 0.25}, {4.0, 0.18}, {8.0, 0.10}};
    const double x = std::log2(static_cast<double>(std::max<std::size_t>(paletteSize, 4)));
    for (std::size_t i = 1; i < std::size(kPoints); ++i) {
        if (x <= kPoints[i].log2Size) {
            const Point& low = kPoints[i - 1];
            const Point& high = kPoints[i];
            return low.share +
                   (high.share - low.share) * (x - low.log2Size) / (high.log2Size - low.log2Size);
        }
    }
    return kPoints[std::size(kPoints) - 1].share;
}

} // namespace nconv::quant
