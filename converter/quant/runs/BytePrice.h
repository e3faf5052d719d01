// What a written byte is worth in squared error when rows are planned for runs.
#pragma once

#include <cstddef>

namespace nconv::quant {

/// The price of one written byte, as a share of the image's mean nearest-colour error, that
/// measured best for a palette of paletteSize colours; 0 where planning does not pay.
[[nodiscard]] double bytePriceShareFor(std::size_t paletteSize);

} // namespace nconv::quant
