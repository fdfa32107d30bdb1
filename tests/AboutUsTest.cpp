/*
 * Checks that AboutUs sets itself to a 300 by 200 rectangle with its top left at 10,20 on the test
 * screen, and that its position matches that corner.
 */
#include <gtest/gtest.h>

#include "frame/QuendrelWorld.h"
#include "screens/AboutUs.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"

TEST(AboutUs, ItIsCentredOnTheScreen)
{
    TempTree tree;
    resetGameState();
    gamefixture::prepareScreens(tree);
    AboutUs about(testScreen());
    const Rect r = about.getSize();
    EXPECT_EQ(r.x1, 10.0f);
    EXPECT_EQ(r.y1, 20.0f);
    EXPECT_EQ(r.x2, 310.0f);
    EXPECT_EQ(r.y2, 220.0f);
    EXPECT_EQ(about.position.x, 10.0f);
    EXPECT_EQ(about.position.y, 20.0f);
}
