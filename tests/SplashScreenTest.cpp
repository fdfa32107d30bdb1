#include <gtest/gtest.h>

#include <string>

#include "Clock.h"
#include "GameFixture.h"
#include "Handheld.h"
#include "MainMenu.h"
#include "QuendrelWorld.h"
#include "SplashScreen.h"
#include "TestSupport.h"

class SplashScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        gamefixture::prepareScreens(tree);
    }
    void TearDown() override { winman->reset(); }

    static bool menuAlone()
    {
        return winman->getCount() == 1 && dynamic_cast<MainMenu*>(winman->getTop()) != nullptr;
    }

    TempTree tree;
};

static void queueKey(const SDLKey key)
{
    SDL_Event event = {};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

static void queueClick(const Uint16 x, const Uint16 y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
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
