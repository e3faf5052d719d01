// The last step of every mapping: entries that no pixel took are left out of the palette.
#pragma once

#include "nconv/Image.h"
#include "workers/WorkerTeam.h"

namespace nconv::quant {

/// Drops entries no pixel uses (duplicates after rounding, or colours the image lost) and
/// renumbers the indices, keeping the entries' order. An image without pixels keeps its
/// palette.
void dropUnusedEntries(IndexedImage& image, WorkerTeam& team);

} // namespace nconv::quant
