#include <gtest/gtest.h>

#include <string>

#include "frame/Clock.h"
#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "screens/MainMenu.h"
#include "screens/SplashScreen.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"

class SplashScreenTest : public gamefixture::MenuWorldTest {
protected:
    // Only the stack is emptied afterwards.
    void TearDown() override { winman->reset(); }
};

using gamefixture::menuAlone;
using gamefixture::queueClick;

static void queueKey(const SDLKey key)
{
    gamefixture::queueKeyRelease(key);
}

TEST_F(SplashScreenTest, TheFirstKeyOrClickAnywhereGivesWayToTheMenu)
{
    const struct {
        const char* name;
        void (*input)();
    } cases[] = {
        {"a key of no meaning", [] { queueKey(SDLK_z); }},
        {"the stick while the pointer is shown", [] { queueKey(SDLK_HELP); }},
        {"a click far outside", [] { queueClick(319, 239); }},
        {"START", [] {
             Handheld::pressButton(Handheld::BUTTON_START);
             Handheld::releaseButton(Handheld::BUTTON_START);
         }},
        // The splash screen stays on the stack until the next frame and still takes input:
        // whatever comes second in the frame of the first must not stack a second menu.
        {"a key, then a click in the same frame", [] {
             queueKey(SDLK_z);
             queueClick(319, 239);
         }},
        {"a click, then a key in the same frame", [] {
             queueClick(319, 239);
             queueKey(SDLK_z);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winman->reset();
        winman->push(new SplashScreen(screen));
        runFrames(2);
        ASSERT_TRUE(dynamic_cast<SplashScreen*>(winman->getTop()) != nullptr);
        c.input();
        runFrames(1);
        EXPECT_TRUE(menuAlone());
    }
}

TEST_F(SplashScreenTest, ItGivesWayOnceMoreThanTenSecondsHavePassed)
{
    winman->push(new SplashScreen(screen));
    advanceFakeClock(SplashScreen::SHOW_MS);
    runFrame();
    runFrame();
    ASSERT_TRUE(dynamic_cast<SplashScreen*>(winman->getTop()) != nullptr);
    advanceFakeClock(1);
    runFrame(); // the wait is over: the stack is cleared at the next frame
    runFrame();
    EXPECT_TRUE(menuAlone());
}
