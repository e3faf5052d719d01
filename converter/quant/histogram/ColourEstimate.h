// A quick estimate of how many distinct colours an image has, to skip an exact count that is
// sure to run out of room.
#pragma once

#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

#include <cstddef>

namespace nconv::quant {

/// True only when image surely has more than count distinct colours: the estimate exceeds count
/// by far more than its error. False does not mean it has fewer. image must be consistent.
[[nodiscard]] bool surelyMoreColoursThan(const RgbImage& image, std::size_t count,
                                         WorkerTeam& team);

} // namespace nconv::quant
