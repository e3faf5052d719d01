// Whether an image has so few colours that it can keep them all, found without counting them.
#pragma once

#include "nconv/Image.h"

#include <cstddef>

namespace nconv::quant {

/// True when image has at most limit distinct colours. Stops at the first colour past limit.
[[nodiscard]] bool hasAtMostColours(const RgbImage& image, std::size_t limit);

} // namespace nconv::quant
