// The zooms a pane offers: whole multiples when enlarging, so every picture pixel becomes the same
// square of screen pixels.
#pragma once

#include <QSize>

namespace Compare {

inline constexpr double kLargestZoom = 16.0;
inline constexpr double kSmallestZoom = 1.0 / 32.0;

/// The next step up from zoom, at most kLargestZoom.
[[nodiscard]] double zoomIn(double zoom);
/// The next step down from zoom, at least kSmallestZoom.
[[nodiscard]] double zoomOut(double zoom);
/// The largest zoom at which picture fits in view: a whole number when it is 1 or more.
[[nodiscard]] double fitZoom(QSize picture, QSize view);

} // namespace Compare
