// Colour reduction: true-colour pixels to at most N palette colours.
#pragma once

#include "nconv/Image.h"

namespace nconv {

struct QuantizeOptions {
    /// At most this many palette entries, 2 to 256.
    int maxColors = 256;
    /// Floyd-Steinberg error diffusion while mapping (off: it breaks the runs that make PCX small).
    bool dither = false;
    /// Worker threads; 0 picks the hardware count. The result is the same for every count.
    unsigned threads = 0;
};

/// Reduces image to at most options.maxColors colours. An image that already has that few
/// distinct colours keeps them exactly. Deterministic for the same input and options.
[[nodiscard]] IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options);

} // namespace nconv
