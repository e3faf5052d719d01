// The splash window's geometry.
#include "shell/SplashLayout.h"

SplashLayout LayoutSplash(const QSizeF& pictureTwips) {
    SplashLayout layout;
    // The image rectangle covers the picture plus the strip: a 6000x4000 twip picture gives
    // 6000x4415, since the strip is 375 + 2*20 = 415.
    layout.image = QRectF(0, 0, pictureTwips.width(),
                          pictureTwips.height() + SplashLayout::kStripBelowPicture);
    const double width = layout.image.width();
    const double height = layout.image.height();
    layout.window = QSizeF(width, height);
    // The box's top lies kCheckGap below the picture: 4020 in that example.
    layout.checkBox =
        QRectF(SplashLayout::kCheckLeft, pictureTwips.height() + SplashLayout::kCheckGap,
               SplashLayout::kCheckWidth, SplashLayout::kCheckHeight);
    const double reach = SplashLayout::kLineReach;
    const double inset = SplashLayout::kLineInset;
    // The right and bottom lines sit 10 twips inside the edge so they fall on the last pixel
    // column and row rather than just outside.
    layout.lines = {QLineF(0, 0, 0, reach), QLineF(0, 0, reach, 0),
                    QLineF(width - inset, 0, width - inset, reach),
                    QLineF(0, height - inset, reach, height - inset)};
    return layout;
}
