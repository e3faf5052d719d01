// Window geometry is given in twips (1440 to the inch); the screen's logical DPI turns them into
// pixels.
#pragma once

#include <QRect>
#include <QWidget>
#include <cmath>

[[nodiscard]] inline int TwipsToPixelsX(const QWidget* widget, double twips) {
    return static_cast<int>(std::lround(twips * widget->logicalDpiX() / 1440.0));
}

[[nodiscard]] inline int TwipsToPixelsY(const QWidget* widget, double twips) {
    return static_cast<int>(std::lround(twips * widget->logicalDpiY() / 1440.0));
}

[[nodiscard]] inline QRect TwipsRect(const QWidget* widget, double left, double top, double width,
                                     double height) {
    return {TwipsToPixelsX(widget, left), TwipsToPixelsY(widget, top),
            TwipsToPixelsX(widget, width), TwipsToPixelsY(widget, height)};
}
