// Zoom steps of the comparison panes.
#include "compare/ZoomSteps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Compare {

namespace {

// Ascending; both searches below rely on this order.
constexpr std::array<double, 18> kSteps = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6,
                                           1.0 / 4,  1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,     2.0,
                                           3.0,      4.0,      6.0,      8.0,      12.0,    16.0};
// Fit zooms fall between steps; this keeps a step that is already reached from counting as ahead.
constexpr double kSame = 1e-9;

} // namespace

double zoomIn(double zoom) {
    // First step clearly above zoom: 0.4 gives 1/2, while 1.0 skips itself and gives 2.
    const auto next = std::find_if(kSteps.begin(), kSteps.end(),
                                   [&](double step) { return step > zoom * (1 + kSame); });
    // Past the top step, zoom stays at kLargestZoom.
    return next == kSteps.end() ? kLargestZoom : *next;
}

double zoomOut(double zoom) {
    // Scanned from the top, so the largest step clearly below zoom is found.
    const auto next = std::find_if(kSteps.rbegin(), kSteps.rend(),
                                   [&](double step) { return step < zoom * (1 - kSame); });
    return next == kSteps.rend() ? kSmallestZoom : *next;
}

double fitZoom(QSize picture, QSize view) {
    if (picture.isEmpty() || view.isEmpty()) {
        return 1.0;
    }
    // The tighter axis decides: picture 300x200 in view 1000x700 gives min(3.33, 3.5) = 3.33.
    const double zoom = std::min(static_cast<double>(view.width()) / picture.width(),
                                 static_cast<double>(view.height()) / picture.height());
    if (zoom >= 1.0) {
        // Rounded down so that 3.33 becomes 3 and the picture still fits.
        return std::min(std::floor(zoom), kLargestZoom);
    }
    return std::max(zoom, kSmallestZoom);
}

} // namespace Compare
