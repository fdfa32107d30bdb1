#include <gtest/gtest.h>

#include <string>

#include "frame/QuendrelWorld.h"
#include "screens/FastestTimeScreen.h"
#include "screens/MainMenu.h"
#include "tests/ScreensFixture.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

using screensfixture::ScreensTest;

class FastestTimeScreenTest : public ScreensTest {};

TEST_F(FastestTimeScreenTest, TheScreenAdoptsTheTableInsideItsMargins)
{
    FastestTime::Instance()->addHS("ABC", "first.gms", 2, 30);
    FastestTimeScreen* const shown = new FastestTimeScreen(screen);
    winman->push(shown);
    EXPECT_EQ(shown->position.x, 40.0f);
    EXPECT_EQ(shown->position.y, 40.0f);
    EXPECT_EQ(shown->getWidth(), 240);
    EXPECT_EQ(shown->getHeight(), 160);
    EXPECT_EQ(shown->getControlCount(), 1);
    runFrames(1);
    // Closing the screen saves the table and lets it go; the next use reads it back.
    winman->reset();
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"ABC\" game=\"first.gms\""),
              std::string::npos);
    EXPECT_EQ(FastestTime::Instance()->getCount(), 1);
}

// "Fastest Times" (h) opens it over the menu; a key, the stick's Help key included, or a
// click anywhere, leads to a new menu alone on the stack, and the table is written even
// though nothing changed.
TEST_F(FastestTimeScreenTest, AnyKeyOrClickLeadsToANewMenuAndWritesTheTable)
{
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        std::remove("quendrel.hsc");
        MainMenu* const menu = new MainMenu(screen);
        winman->push(menu);
        runFrames(1);
        EXPECT_TRUE(winman->keyPress(SDLK_h, KMOD_NONE, 0));
        ASSERT_EQ(winman->getCount(), 2);
        ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
        runFrames(1);
        if (round == 0) {
            screensfixture::pressAndRelease(Handheld::BUTTON_UP); // Help: the pointer is on
        } else if (round == 1) {
            // Two keys in one frame still make one menu.
            EXPECT_TRUE(winman->keyPress(SDLK_z, KMOD_NONE, 0));
            EXPECT_TRUE(winman->keyPress(SDLK_q, KMOD_NONE, 0));
            runFrames(1);
        } else {
            EXPECT_TRUE(winman->mouseDown(5, 5)); // outside the window
            runFrames(1);
        }
        ASSERT_EQ(winman->getCount(), 1);
        EXPECT_NE(dynamic_cast<MainMenu*>(winman->getTop()), nullptr);
        EXPECT_NE(winman->getTop(), menu);
        EXPECT_EQ(readFile("quendrel.hsc"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fastesttimes/>\n");
        winman->reset();
    }
}
