#ifndef QUENDREL_SCREENSFIXTURE_H
#define QUENDREL_SCREENSFIXTURE_H

// The fastest-times and closing screens' world: the menu fixture, their own pictures, and a
// fresh table and stack before and after every test.

#include <gtest/gtest.h>

#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

namespace screensfixture {

inline void writeScreenArt(const TempTree& tree)
{
    gamefixture::writePicture(tree.path("gfx/options.png"), 240, 160, 90, 90, 140);
    gamefixture::writePicture(tree.path("gfx/FastestTime.png"), 240, 160, 60, 90, 60);
    gamefixture::writePicture(tree.path("gfx/endgame.png"), 320, 240, 20, 40, 80);
}

using gamefixture::pressAndRelease;

class ScreensTest : public gamefixture::MenuWorldTest {
protected:
    void SetUp() override
    {
        MenuWorldTest::SetUp();
        FastestTime::forget();
        writeScreenArt(tree);
    }
    void TearDown() override
    {
        // The stack first: a screen on it may own the table.
        MenuWorldTest::TearDown();
        FastestTime::forget();
    }
};

} // namespace screensfixture

#endif
