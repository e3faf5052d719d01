// The first stage: an image's colours counted, exactly while there are not too many of them and
// on a coarser grid past that, each with the summed importance of its pixels.
#pragma once

#include "importance/PixelImportance.h"
#include "nconv/ColorHistogram.h"
#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

namespace nconv::quant {

/// The histogram of a consistent image (see isConsistent) with every colour's summed importance
/// beside its count, or none when importance is empty.
[[nodiscard]] ColorHistogram buildHistogram(const RgbImage& image, const ImportanceMap& importance,
                                            WorkerTeam& team);

} // namespace nconv::quant
