// The colours of the palette layouts that keep their palette in the file header (up to 16
// colours), including the fixed colours of old CGA and EGA files.
#pragma once

#include "PcxHeader.h"
#include "nconv/Image.h"

#include <vector>

namespace nconv::detail {

/// layout.paletteSize() colours for a 1-, 2- or 4-bit layout described by header.
[[nodiscard]] std::vector<Rgb> headerPalette(const PcxHeader& header);

} // namespace nconv::detail
