#ifndef QUENDREL_SCREENSFIXTURE_H
#define QUENDREL_SCREENSFIXTURE_H

// The fastest-times and closing screens' world: the menu fixture, their own pictures, and a
// fresh table and stack before and after every test.

#include <gtest/gtest.h>

#include "FastestTime.h"
#include "GameFixture.h"
#include "Handheld.h"
#include "QuendrelWorld.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowManager.h"

namespace screensfixture {

inline void writeScreenArt(const TempTree& tree)
{
    gamefixture::writePicture(tree.path("gfx/options.png"), 240, 160, 90, 90, 140);
    gamefixture::writePicture(tree.path("gfx/FastestTime.png"), 240, 160, 60, 90, 60);
    gamefixture::writePicture(tree.path("gfx/endgame.png"), 320, 240, 20, 40, 80);
}

// A press and release of a handheld button, a frame each.
inline void pressAndRelease(const int button)
{
    Handheld::pressButton(button);
    runFrames(1);
    Handheld::releaseButton(button);
    runFrames(1);
}

class ScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        FastestTime::forget();
        gamefixture::prepareScreens(tree);
        writeScreenArt(tree);
    }
    void TearDown() override
    {
        // The stack first: a screen on it may own the table.
        winman->reset();
        FastestTime::forget();
        Theme::Instance()->stopMusic();
    }
    TempTree tree;
};

} // namespace screensfixture

#endif
