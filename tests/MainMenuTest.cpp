#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "frame/GP2X.h"
#include "frame/Handheld.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "screens/AboutUs.h"
#include "screens/MainMenu.h"
#include "screens/OptionsScreen.h"
#include "screens/SplashScreen.h"
#include "tests/GameFixture.h"
#include "tests/ScreensFixture.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TestSupport.h"
#include "widgets/Button.h"

// Reads the menu's buttons.
class MenuProbe : public MainMenu {
public:
    explicit MenuProbe(SDL_Surface* target) : MainMenu(target) {}
    Button* button(int index)
    {
        DListIterator<IWidget*> it(&controls);
        it.toFirst();
        for (int i = 0; i < index && it.isValid(); i++) {
            it.next();
        }
        return it.isValid() ? dynamic_cast<Button*>(it.current()) : nullptr;
    }
};

class MainMenuTest : public gamefixture::MenuWorldTest {
};

using gamefixture::pressAndRelease;

static void releaseKey(const SDLKey key)
{
    gamefixture::queueKeyRelease(key);
    runFrames(1);
}

TEST_F(MainMenuTest, FiveButtonsWithTheirAccessKeysAndTheMenuMusic)
{
    MenuProbe* const menu = new MenuProbe(screen);
    winman->push(menu);
    const struct {
        const char* caption;
        int key;
        int y;
    } expected[] = {{"New Game", SDLK_ESCAPE, 40}, {"Fastest Times", SDLK_h, 68},
                    {"Options", SDLK_o, 96},       {"About Us", SDLK_a, 152},
                    {"Quit", SDLK_q, 180}};
    ASSERT_EQ(menu->getControlCount(), 5);
    for (int i = 0; i < 5; i++) {
        Button* const b = menu->button(i);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->getCaption(), expected[i].caption);
        EXPECT_EQ(b->getAccessKey(), expected[i].key);
        EXPECT_EQ(b->getFont(), FONT_MENU);
        EXPECT_EQ(b->position.x, 32.0f);
        EXPECT_EQ(b->position.y, static_cast<float>(expected[i].y));
        EXPECT_EQ(b->getWidth(), 104);
        EXPECT_EQ(b->getHeight(), 26);
    }
    EXPECT_STREQ(Theme::getPlayingFilename(), "../snd/mainmenu.ogg");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    runFrames(1);
}

TEST_F(MainMenuTest, WithSoundOffTheMenuStartsNoMusic)
{
    Options::Instance()->setSoundEnabled(false);
    winman->push(new MainMenu(screen));
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(MainMenuTest, AOpensTheAboutScreenAndAnyKeyOrClickUncoversTheSameMenu)
{
    MainMenu* const menu = new MainMenu(screen);
    winman->push(menu);
    runFrames(1);
    for (int round = 0; round < 2; round++) {
        releaseKey(SDLK_a);
        ASSERT_EQ(winman->getCount(), 2);
        AboutUs* const about = dynamic_cast<AboutUs*>(winman->getTop());
        ASSERT_NE(about, nullptr);
        if (round == 0) {
            releaseKey(SDLK_HELP);
        } else {
            EXPECT_TRUE(winman->mouseDown(2, 2)); // outside the about screen
            runFrames(1);
        }
        EXPECT_EQ(winman->getCount(), 1);
        EXPECT_EQ(winman->getTop(), menu);
    }
}

// Holds a direction of the stick for the frames given, then lets go.
static void holdStick(const int button, const int frames)
{
    Handheld::pressButton(button);
    runFrames(frames);
    Handheld::releaseButton(button);
    runFrames(1);
}

// X is the pointer's button: letting go of it gives the key x and, at the top of the next
// frame, a click at the pointer. Over "Options" the click presses it; when the key has
// already closed the about screen, the click belongs to that press and the menu uncovered
// underneath must not take it.
TEST_F(MainMenuTest, XThatClosesTheAboutScreenPressesNoMenuButtonUnderThePointer)
{
    screensfixture::writeScreenArt(tree);
    MainMenu* const menu = new MainMenu(screen);
    winman->push(menu);
    runFrames(1);
    holdStick(Handheld::BUTTON_DOWN_RIGHT, 17);
    holdStick(Handheld::BUTTON_DOWN, 15);
    int x = 0;
    int y = 0;
    GP2X_GetMouseState(&x, &y);
    ASSERT_TRUE(x > 32 && x < 136 && y > 96 && y < 122) << x << "," << y << " is not on Options";
    for (const bool aboutShown : {true, false}) {
        SCOPED_TRACE(aboutShown ? "about screen shown" : "menu alone");
        if (aboutShown) {
            releaseKey(SDLK_a);
            ASSERT_NE(dynamic_cast<AboutUs*>(winman->getTop()), nullptr);
        }
        pressAndRelease(Handheld::BUTTON_X);
        runFrames(2);
        if (aboutShown) {
            EXPECT_EQ(winman->getCount(), 1);
            EXPECT_EQ(winman->getTop(), menu);
        } else {
            EXPECT_EQ(winman->getCount(), 2);
            EXPECT_NE(dynamic_cast<OptionsScreen*>(winman->getTop()), nullptr);
        }
    }
}

TEST_F(MainMenuTest, AKeyOfNoButtonIsHandledAndDoesNothing)
{
    MainMenu* const menu = new MainMenu(screen);
    winman->push(menu);
    EXPECT_TRUE(winman->keyPress(SDLK_z, KMOD_NONE, 0));
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 1);
    EXPECT_EQ(winman->getTop(), menu);
}

// The editor sits in the room above the menu; without the hand-down the menu's editor
// action ends the game with a line saying so instead of calling nothing.
TEST_F(MainMenuTest, TheEditorActionWithoutTheEditorHandedDownEndsWithStatusOne)
{
    MainMenu* const menu = new MainMenu(screen);
    winman->push(menu);
    const std::string line = "MainMenu: no level editor was handed down (handDownScreens)\n";
    EXPECT_EXIT(
        {
            MainMenu::setLevelEditorMaker(nullptr);
            menu->levelEditor();
        },
        testing::ExitedWithCode(1), testing::Eq(line));
    EXPECT_EQ(readFile("log.txt"), line);
}

TEST_F(MainMenuTest, QuitEndsTheProcessWithStatusZeroAndWritesNothing)
{
    winman->push(new MainMenu(screen));
    EXPECT_EXIT(winman->keyPress(SDLK_q, KMOD_NONE, 0), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fileExists("log.txt"));
}

// Whether the file holds a sample that is not silence; reads on from where it stopped.
static bool soundIn(const std::string& path, std::streamoff& readUpTo)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(readUpTo);
    char block[4096];
    while (file.read(block, sizeof(block)) || file.gcount() > 0) {
        const std::streamsize got = file.gcount();
        if (std::find_if(block, block + got, [](char byte) { return byte != 0; }) != block + got) {
            return true;
        }
        readUpTo += got;
    }
    return false;
}

// The whole start: the binary shows the splash screen, which gives way to the menu after ten
// seconds, and the menu's music reaches the audio device (written to a file here). The
// splash lasts ten seconds of the wall clock however slowly the machine runs, so the first
// sound cannot be seen sooner after the start; how many samples the device writes in that
// time depends on the machine, so they are not counted.
TEST(GameStart, TheBinaryReachesTheMenuAndPlaysItsMusic)
{
    TempTree tree;
    gamefixture::prepareScreens(tree);
    const std::string audio = tree.path("audio.raw");
    // A short delay per buffer keeps the disk device close to real time.
    GameProcess game(QUENDREL_GAME_BINARY, tree.work(),
                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=5",
                      "SDL_DISKAUDIOFILE=" + audio});
    std::streamoff silentUpTo = 0;
    ASSERT_TRUE(game.waitFor("a sound", [&] { return soundIn(audio, silentUpTo); }));
    const long splashMilliseconds = SplashScreen::SHOW_MS;
    EXPECT_GE(game.running(), std::chrono::milliseconds(splashMilliseconds));
    ASSERT_TRUE(game.takesQuitRequests());
    game.send(SIGINT);
    EXPECT_TRUE(game.endsWithStatus(0));
    EXPECT_FALSE(fileExists("log.txt"));
}
