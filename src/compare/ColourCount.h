// Colour counts of decoded pictures, for the facts under each pane. Qt-free.
#pragma once

#include "nconv/Image.h"

namespace Compare {

/// The number of distinct colours among the pixels, counted up to limit: an image with limit or
/// more colours gives limit, and the count stops there (a photograph stops within a few rows).
[[nodiscard]] int distinctColours(const nconv::RgbImage& image, int limit);
/// The same for a palette image: the distinct colours of the entries its pixels use.
[[nodiscard]] int distinctColours(const nconv::IndexedImage& image, int limit);
/// How many palette entries at least one pixel uses.
[[nodiscard]] int paletteEntriesInUse(const nconv::IndexedImage& image);

} // namespace Compare
