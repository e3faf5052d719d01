// Where the splash window's parts go, in twips, worked out from the picture's size alone.
#pragma once

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <array>

struct SplashLayout {
    static constexpr double kCheckLeft = 120;
    static constexpr double kCheckWidth = 4215;
    static constexpr double kCheckHeight = 375;
    static constexpr double kCheckGap = 20;
    /// The white strip below the picture holds the check box with a gap above and below it, so
    /// the box never covers the picture.
    static constexpr double kStripBelowPicture = kCheckHeight + 2 * kCheckGap;
    static constexpr double kLineReach = 10000;
    static constexpr double kLineInset = 10;

    QRectF image;    // Image1: the picture and the white strip below it
    QSizeF window;   // the window's client size
    QRectF checkBox; // Check1
    /// Line1 (left), Line2 (top), Line3 (right), Line4 (bottom): the frame along the edges.
    std::array<QLineF, 4> lines;
};

/// The layout for a picture of the given size in twips.
[[nodiscard]] SplashLayout LayoutSplash(const QSizeF& pictureTwips);
