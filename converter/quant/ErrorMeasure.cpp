// The quantisation error: mean squared error per RGB sample and PSNR.
#include "nconv/Quantize.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace nconv {

// Returns none when the images' sizes disagree or an index falls outside the palette; otherwise
// the error per channel sample, never per pixel.
std::optional<QuantizationError> measureError(const RgbImage& original,
                                              const IndexedImage& reduced) {
    const std::size_t pixelCount = reduced.indices.size();
    // The last check ties the index count to the stated size, widened before multiplying so large
    // dimensions do not wrap.
    if (original.width != reduced.width || original.height != reduced.height ||
        original.pixels.size() != pixelCount * 3 ||
        pixelCount != std::size_t{original.width} * original.height) {
        return std::nullopt;
    }
    // Each pixel adds at most 3 * 255^2 = 195075.
    std::uint64_t squaredSum = 0;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::size_t index = reduced.indices[i];
        if (index >= reduced.palette.size()) {
            return std::nullopt;
        }
        const Rgb& color = reduced.palette[index];
        const std::uint8_t* pixel = &original.pixels[i * 3];
        const int dr = pixel[0] - color.r;
        const int dg = pixel[1] - color.g;
        const int db = pixel[2] - color.b;
        squaredSum += static_cast<std::uint64_t>(dr * dr + dg * dg + db * db);
    }
    QuantizationError error;
    // Empty or exact images keep the default mean error, with infinite PSNR.
    if (pixelCount == 0 || squaredSum == 0) {
        error.psnr = std::numeric_limits<double>::infinity();
        return error;
    }
    error.meanSquaredError =
        static_cast<double>(squaredSum) / (3.0 * static_cast<double>(pixelCount));
    error.psnr = 10.0 * std::log10(255.0 * 255.0 / error.meanSquaredError);
    return error;
}

} // namespace nconv
