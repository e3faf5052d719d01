// The splash window's geometry in twips.
#include "shell/SplashLayout.h"

#include <gtest/gtest.h>

// One picture size in twips and what it should give: windowHeight is pictureHeight + 415 and
// checkTop is pictureHeight + 20, so a 4000-twip picture gives 4415 and 4020.
struct SplashCase {
    double pictureWidth, pictureHeight;
    double windowHeight, checkTop;
};

class SplashLayoutTest : public testing::TestWithParam<SplashCase> {};

TEST_P(SplashLayoutTest, WindowCheckBoxAndFrameFollowThePicture) {
    const SplashCase c = GetParam();
    const SplashLayout layout = LayoutSplash(QSizeF(c.pictureWidth, c.pictureHeight));
    EXPECT_EQ(layout.window, QSizeF(c.pictureWidth, c.windowHeight));
    EXPECT_EQ(layout.image, QRectF(0, 0, c.pictureWidth, c.windowHeight));
    // The box keeps a fixed left, width and height, and only its top moves with the picture.
    EXPECT_EQ(layout.checkBox, QRectF(120, c.checkTop, 4215, 375));
    EXPECT_EQ(layout.lines[0], QLineF(0, 0, 0, 10000));
    EXPECT_EQ(layout.lines[1], QLineF(0, 0, 10000, 0));
    // The right and bottom lines sit 10 twips inside the window, so x is 5990 for a 6000-wide
    // picture. Every line is 10000 twips long, whatever the window's size.
    EXPECT_EQ(layout.lines[2], QLineF(c.pictureWidth - 10, 0, c.pictureWidth - 10, 10000));
    EXPECT_EQ(layout.lines[3], QLineF(0, c.windowHeight - 10, 10000, c.windowHeight - 10));
}

// The last case has a picture with no height, so the window is only the 415-twip strip that holds
// the box.
INSTANTIATE_TEST_SUITE_P(Pictures, SplashLayoutTest,
                         testing::Values(SplashCase{6000, 4000, 4415, 4020},
                                         SplashCase{7200, 4050, 4465, 4070},
                                         SplashCase{1500, 0, 415, 20}));
