/*
 * Drives the Game screen through whole rounds of play. Each test gets a fresh temporary tree with
 * the menu art, two themes, the one-train level under two names and a two-level game file.
 * startGame loads a Game from "../levels/", pushes it and runs a frame. The tests then press
 * handheld buttons, send keys and run frames, checking the level's state, the message on screen,
 * lives, times and which screens are on the window stack. state() and message() read the fixture's
 * game pointer, so startGame must run first. Tests that loop over rows reset the stack themselves
 * before each row.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/Handheld.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "screens/FastestTimeText.h"
#include "screens/Game.h"
#include "screens/GameEnd.h"
#include "screens/MainMenu.h"
#include "screens/SplashScreen.h"
#include "tests/EditorFixture.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"
#include "world/Level.h"
#include "world/LevelTimer.h"

// Both level files hold this level, so in either one holding fire wins and doing nothing loses.
static const char* const LEVEL = gamefixture::ONE_TRAIN_LEVEL;

using gamefixture::menuAlone;

class GameTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        // An empty fastest-time table is assumed later: one test expects a place in it, another
        // expects no entry at all.
        FastestTime::forget();
        gamefixture::prepareScreens(tree);
        gamefixture::writePicture(tree.path("gfx/endgame.png"), 320, 240, 10, 10, 40);
        tree.write("levels/one.xml", LEVEL);
        tree.write("levels/two.xml", LEVEL);
        // The comment and the note between the two levels must not count: getLevelCount is
        // expected to be 2.
        tree.write("levels/two.gms", "<game><level src=\"one.xml\" theme=\"default\"/>"
                                     "<!-- the second --><note/>"
                                     "<level src=\"two.xml\" theme=\"default\"/></game>");
    }
    void TearDown() override
    {
        winman->reset();
        FastestTime::forget();
        // Releases any button still held at the end, such as fire in the winning tests, and clears
        // the pointer state, so neither carries into the next test.
        Handheld::reset();
        GP2X_Reset();
    }

    Game* startGame(const char* file = "two.gms")
    {
        game = new Game(screen);
        game->load("../levels/", file);
        winman->push(game);
        // One frame puts the game on the stack and shows its first level's "Level 1" before the
        // tests check anything.
        runFrames(1);
        return game;
    }

    LevelState state() const { return game->getLevel()->getState(); }
    std::string message() const
    {
        // The text is null while a level is being played; mapping it to "(none)" lets the checks
        // compare strings without dereferencing null.
        return game->getMessageText() ? game->getMessageText() : "(none)";
    }

    static void press(const int button)
    {
        // Press and release land in the same frame, unlike the fixture's pressAndRelease, which
        // gives each its own frame.
        Handheld::pressButton(button);
        Handheld::releaseButton(button);
        runFrames(1);
    }

    // Runs frames until the level reaches the state; false if it never does.
    bool playUntil(const LevelState wanted, const int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; i++) {
            if (state() == wanted) {
                // The state is checked before each frame, so the message for the new state needs
                // one more frame to appear.
                runFrames(1); // the frame that draws the outcome's message
                return true;
            }
            runFrames(1);
        }
        return false;
    }

    TempTree tree;
    Game* game = nullptr;
};

TEST_F(GameTest, LosingWithThreeCreditsReplaysTwiceAndThenTheGameIsOver)
{
    startGame();
    EXPECT_EQ(game->getLevelCount(), 2);
    EXPECT_EQ(state(), LEVEL_READY);
    EXPECT_EQ(message(), "Level 1");
    // The pointer is on while a level waits and off while it is played.
    EXPECT_TRUE(GP2X_MouseIsOn());
    // Thirty frames with no input show that a waiting level never starts by itself.
    runFrames(30);
    EXPECT_EQ(state(), LEVEL_READY) << "a level waits for a key";

    const char* const outcomes[] = {"You lose - Try again", "You lose - Try again", "Game Over"};
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(game->getLives(), 3 - round);
        press(Handheld::BUTTON_A);
        EXPECT_EQ(state(), LEVEL_PLAYING);
        EXPECT_EQ(message(), "(none)");
        EXPECT_FALSE(GP2X_MouseIsOn());
        ASSERT_TRUE(playUntil(LEVEL_LOST));
        EXPECT_EQ(message(), outcomes[round]);
        // After the first two losses A replays level 1; after the third, A ends the game instead.
        if (round < 2) {
            press(Handheld::BUTTON_A);
            EXPECT_EQ(state(), LEVEL_READY);
            EXPECT_EQ(message(), "Level 1");
        }
    }
    press(Handheld::BUTTON_A);
    // The stack is replaced only on the frame after the one that asks for it.
    runFrames(1);
    EXPECT_TRUE(menuAlone());
    EXPECT_TRUE(GP2X_MouseIsOn());
}

TEST_F(GameTest, WinningAddsTheLevelTimeAndLoadsTheNextLevelAndSelectEndsTheGame)
{
    startGame();
    press(Handheld::BUTTON_A);
    // Four seconds on the fake clock make the level timer read at least 4, so the time shown is at
    // least "Cool - Time 4".
    advanceFakeClock(4000); // four seconds of thinking before the first shot
    Handheld::pressButton(Handheld::BUTTON_X);
    ASSERT_TRUE(playUntil(LEVEL_WON));
    runFrames(5);
    const int levelTime = static_cast<int>(LevelTimer::Instance()->getTime());
    EXPECT_GE(levelTime, 4);
    EXPECT_EQ(message(), "Cool - Time " + std::to_string(levelTime));
    // Fire is still held here, so the player has made no new move and nothing has been added yet.
    EXPECT_EQ(game->getTotalTime(), 0) << "the time counts with the player's next move";

    // Letting go of fire is the player's next move.
    Handheld::releaseButton(Handheld::BUTTON_X);
    // That move adds the level's seconds to the total and loads level 2 with all three lives kept.
    runFrames(1);
    EXPECT_EQ(game->getTotalTime(), levelTime);
    EXPECT_EQ(game->getCurrentLevel()->num, 2);
    EXPECT_EQ(game->getLevel()->getNum(), 2);
    EXPECT_EQ(state(), LEVEL_READY);
    EXPECT_EQ(message(), "Level 2");
    EXPECT_EQ(game->getLives(), 3);

    // One level completed with time on the clock earns a place in the empty table.
    press(Handheld::BUTTON_SELECT);
    // SELECT ends the game. With a completed level on the clock, a FastestTimeText screen is
    // pushed over the game, which stays at index 0 with its level made inactive.
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 2);
    EXPECT_EQ(winman->getAt(0), game);
    EXPECT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
    EXPECT_FALSE(game->getLevel()->getActive());
}

TEST_F(GameTest, WinningTheLastLevelLeadsToTheEndOfGameSequence)
{
    tree.write("levels/single.gms", "<game><level src=\"one.xml\" theme=\"default\"/></game>");
    const struct {
        SDLKey move;
        bool timeCounted;
    } cases[] = {{SDLK_a, true}, {SDLK_SPACE, false}};
    // Both keys are accepted and both lead to GameEnd alone, but only 'a' adds the level's time;
    // space leaves the total at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        winman->reset();
        startGame("single.gms");
        press(Handheld::BUTTON_A);
        advanceFakeClock(2000);
        Handheld::pressButton(Handheld::BUTTON_X);
        ASSERT_TRUE(playUntil(LEVEL_WON));
        const int levelTime = static_cast<int>(LevelTimer::Instance()->getTime());
        EXPECT_TRUE(game->keyPress(c.move, KMOD_NONE, 0));
        EXPECT_EQ(game->getTotalTime(), c.timeCounted ? levelTime : 0);
        EXPECT_TRUE(GP2X_MouseIsOn());
        // Lets go of the fire still held since the level was won, before the frame that replaces
        // the stack.
        Handheld::reset();
        runFrames(1);
        ASSERT_EQ(winman->getCount(), 1);
        EXPECT_NE(dynamic_cast<GameEnd*>(winman->getTop()), nullptr);
    }
}

TEST_F(GameTest, SelectWhileTheFirstLevelWaitsGoesBackToTheMenu)
{
    startGame();
    press(Handheld::BUTTON_SELECT);
    runFrames(1);
    EXPECT_TRUE(menuAlone());
    // No level was completed, so nothing enters the fastest-time table.
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
}

TEST_F(GameTest, PausedTheLevelsCanBeSkippedAndStartWaitsForAKey)
{
    startGame();
    press(Handheld::BUTTON_A);
    // A few frames of play first, so the pause interrupts a level that is being played.
    runFrames(5);
    press(Handheld::BUTTON_START);
    EXPECT_FALSE(game->getActive());
    EXPECT_FALSE(game->getLevel()->getActive());
    EXPECT_EQ(message(), "Paused");
    // L and R step between levels only while paused, and stop at the first and last level. The
    // skipped-to level waits while "Paused" stays on screen.
    press(Handheld::BUTTON_L); // at the first level: stays
    EXPECT_EQ(game->getCurrentLevel()->num, 1);
    EXPECT_EQ(state(), LEVEL_PLAYING);
    press(Handheld::BUTTON_R);
    press(Handheld::BUTTON_R); // at the last level: stays
    EXPECT_EQ(game->getCurrentLevel()->num, 2);
    EXPECT_EQ(state(), LEVEL_READY);
    EXPECT_EQ(message(), "Paused");
    press(Handheld::BUTTON_START);
    EXPECT_TRUE(game->getActive());
    EXPECT_EQ(message(), "Level 2");
    EXPECT_EQ(game->getLives(), 3);
    // Skipping a level keeps every life and adds no time.
    EXPECT_EQ(game->getTotalTime(), 0);

    press(Handheld::BUTTON_L); // not paused: nothing
    EXPECT_EQ(game->getCurrentLevel()->num, 2);
    press(Handheld::BUTTON_A);
    EXPECT_EQ(state(), LEVEL_PLAYING);
}

TEST_F(GameTest, LosingTheFocusPausesPlayAndRegainingItDoesNotResume)
{
    startGame();
    game->setActive(false);
    // setActive(false) is ignored while the level is waiting for its first key.
    EXPECT_TRUE(game->getActive()) << "a waiting level is not paused";
    press(Handheld::BUTTON_A);
    // The loss and the regain of input focus are both queued for one frame. Only the loss has an
    // effect: play stays paused until the click below.
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.state = SDL_APPINPUTFOCUS;
    event.active.gain = 0;
    SDL_PushEvent(&event);
    event.active.gain = 1;
    SDL_PushEvent(&event);
    runFrames(1);
    EXPECT_FALSE(game->getActive());
    EXPECT_EQ(message(), "Paused");
    // Any click resumes play and clears the "Paused" message.
    EXPECT_TRUE(game->mouseDown(5, 5));
    runFrames(1);
    EXPECT_TRUE(game->getActive());
    EXPECT_EQ(message(), "(none)");
}

TEST_F(GameTest, UnlimitedAndZeroCreditsNeverEndTheGame)
{
    const struct {
        int credits;
        int afterFirstLoss;
    } cases[] = {{-1, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credits);
        winman->reset();
        // Drops the cached options so the new Game reads the configuration file written just
        // below.
        Options::forget();
        tree.write("work/configuration.xml",
                   "<options><game credits=\"" + std::to_string(c.credits) + "\"/></options>");
        startGame();
        EXPECT_EQ(game->getLives(), c.credits);
        press(Handheld::BUTTON_A);
        ASSERT_TRUE(playUntil(LEVEL_LOST));
        EXPECT_EQ(message(), "You lose - Try again");
        press(Handheld::BUTTON_A);
        EXPECT_EQ(game->getLives(), c.afterFirstLoss);
        EXPECT_EQ(state(), LEVEL_READY);
        EXPECT_EQ(winman->getTop(), game);
    }
}

TEST_F(GameTest, TheVolumeKeysStepBothVolumesWithinTheirRange)
{
    const struct {
        int music;
        int effects;
        SDLKey key;
        int musicAfter;
        int effectsAfter;
    } cases[] = {{128, 128, SDLK_PLUS, 128, 128}, {0, 0, SDLK_MINUS, 0, 0},
                 {128, 100, SDLK_PLUS, 128, 101}, {64, 0, SDLK_MINUS, 63, 0},
                 {10, 20, SDLK_PLUS, 11, 21}};
    startGame();
    for (const auto& c : cases) {
        Options* const options = Options::Instance();
        options->setMusicVolume(static_cast<unsigned char>(c.music));
        options->setEffectVolume(static_cast<unsigned char>(c.effects));
        EXPECT_TRUE(game->keyPress(c.key, KMOD_NONE, 0));
        EXPECT_EQ(options->getMusicVolume(), c.musicAfter) << c.music;
        EXPECT_EQ(options->getEffectVolume(), c.effectsAfter) << c.effects;
        // Passing -1 asks SDL_mixer for the music volume without changing it, so this checks that
        // the mixer was told too.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.musicAfter);
        // Reading the options afresh shows the new effect volume was saved, not only held in
        // memory.
        Options::forget();
        EXPECT_EQ(Options::Instance()->getEffectVolume(), c.effectsAfter) << "saved";
    }
}

TEST_F(GameTest, UWritesAScreenshotOfTheScreen)
{
    startGame();
    runFrames(1);
    // The shot is named after the tick count, which the test expects not to move before the key
    // press.
    const std::string name = std::to_string(getTicks()) + ".bmp";
    EXPECT_TRUE(game->keyPress(SDLK_u, KMOD_NONE, 0));
    ASSERT_TRUE(fileExists(name));
    // Whole: as long as its header says.
    const std::string shot = readFile(name);
    // A BMP's file header and information header take 54 bytes together.
    ASSERT_GT(shot.size(), 54u);
    const auto byte = [&](int i) {
        return static_cast<size_t>(static_cast<unsigned char>(shot[i]));
    };
    // Bytes 2 to 5 of a BMP hold its size, least significant byte first. A file as long as that
    // was written whole.
    EXPECT_EQ(shot.size(), byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24);
    // ImageMagick's identify confirms the shot is a readable 320x240 picture.
    const std::string command = "identify -format '%w %h' '" + name + "' > size.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile("size.txt"), "320 240");
}

// A shot that cannot be opened, or that the card takes only part of (a limit on the file's
// size stands in for a full card), leaves no file of its own and says so in the log.
TEST_F(GameTest, AScreenshotNotWrittenWholeIsLoggedAndLeavesNoFile)
{
    const struct {
        const char* name;
        bool folderAtItsName;
        unsigned long cardRoom;
    } cases[] = {
        {"a folder where the file would go", true, 0},
        {"a card full after 64 KiB", false, 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winman->reset();
        startGame();
        runFrames(1);
        const std::string name = std::to_string(getTicks()) + ".bmp";
        if (c.folderAtItsName) {
            tree.write("work/" + name + "/blocked", "");
        }
        if (c.cardRoom > 0) {
            // The size limit lasts only for the key press and is lifted at the end of this block.
            const FileSizeLimit full(c.cardRoom);
            EXPECT_TRUE(game->keyPress(SDLK_u, KMOD_NONE, 0));
        } else {
            EXPECT_TRUE(game->keyPress(SDLK_u, KMOD_NONE, 0));
        }
        // Any partial file left under the name, or under a name that begins with it, would show up
        // here.
        const std::vector<std::string> left = filesStartingWith(name);
        if (c.folderAtItsName) {
            // The folder that blocked the shot must be left as it was, along with its content.
            EXPECT_EQ(left, std::vector<std::string>{name});
            EXPECT_TRUE(fileExists(name + "/blocked"));
        } else {
            EXPECT_EQ(left, std::vector<std::string>{});
        }
        EXPECT_NE(readFile("log.txt").find("Game: unable to write screenshot " + name + "\n"),
                  std::string::npos);
    }
}

TEST_F(GameTest, ReturnTogglesTheFramesPerSecondBox)
{
    startGame();
    EXPECT_FALSE(game->getShowFps());
    // The click button acts as Return, which only toggles the frame-rate box.
    press(Handheld::BUTTON_CLICK);
    EXPECT_TRUE(game->getShowFps());
    EXPECT_EQ(state(), LEVEL_READY) << "a command key does not start the level";
}

TEST_F(GameTest, ALevelWithoutThemeTakesTheDefaultWithAWarning)
{
    tree.write("levels/plain.gms", "<game><level src=\"one.xml\"/></game>");
    startGame("plain.gms");
    EXPECT_STREQ(game->getCurrentLevel()->theme, "default");
    EXPECT_EQ(readFile("log.txt"), "Game::load theme not found, using default\n");
}

TEST_F(GameTest, AnUnplayableGameFileEndsTheProcess)
{
    const struct {
        const char* file;
        const char* content;
        const char* lastLine;
    } cases[] = {
        {"missing.gms", nullptr, "Game load failed loading file missing.gms [root node not game]"},
        {"other.gms", "<levels/>", "Game load failed loading file other.gms [root node not game]"},
        {"nosrc.gms", "<game><level src=\"\"/></game>", "Game::load failed level src not found"},
        {"empty.gms", "<game><note/></game>",
         "Game load failed loading file empty.gms [no level found]"},
    };
    // Each row uses a fresh tree. The missing-file row writes nothing, so the load finds no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempTree row;
        if (c.content) {
            row.write(std::string("levels/") + c.file, c.content);
        }
        // The load runs in a child process that must exit with status 1. The log read afterwards
        // is the one the child wrote.
        EXPECT_EXIT(
            {
                Game doomed(screen);
                doomed.load("../levels/", c.file);
            },
            testing::ExitedWithCode(1), "");
        const std::string log = readFile("log.txt");
        // Only the final message is fixed; the lines logged before it differ from row to row.
        EXPECT_NE(log.find(std::string(c.lastLine) + "\n"), std::string::npos) << log;
    }
}

// Two buttons let go of in the same frame: the first changes the screen and the second
// must find nothing more to do, since the old screens stay on the stack until the next
// frame. Each row leads to its screen change and says what one change leaves.
TEST_F(GameTest, TwoButtonsReleasedInOneFrameChangeTheScreenOnce)
{
    tree.write("levels/single.gms", "<game><level src=\"one.xml\" theme=\"default\"/></game>");
    // The editor's pictures are needed only by the last row, which opens the level editor.
    editorfixture::writeEditorArt(tree);
    using Handheld::BUTTON_A;
    using Handheld::BUTTON_SELECT;
    using Handheld::BUTTON_START;
    using Handheld::BUTTON_X;
    MainMenu* menu = nullptr;
    const auto menuWithItsMusic = [] {
        EXPECT_TRUE(menuAlone());
        EXPECT_TRUE(GP2X_MouseIsOn()) << "the menu is worked with the pointer";
        EXPECT_STREQ(Theme::getPlayingFilename(), MainMenu::MUSIC_FILE);
    };
    // Checks that exactly one screen is left and that the given test accepts it.
    const auto alone = [](const char* what, bool (*is)(IWidget*)) {
        EXPECT_EQ(winman->getCount(), 1) << what;
        EXPECT_TRUE(is(winman->getTop())) << what;
    };
    const struct {
        const char* name;
        std::function<void()> leadUp;
        int first;
        int second;
        std::function<void()> check;
        // Runs in the frame of the two releases, before them.
        std::function<void()> withTheReleases;
    } cases[] = {
        {"SELECT and A while the first level waits", [this] { startGame(); }, BUTTON_SELECT,
         BUTTON_A, menuWithItsMusic, nullptr},
        {"SELECT and A after a loss with lives left",
         [this] {
             startGame();
             press(BUTTON_A);
             ASSERT_TRUE(playUntil(LEVEL_LOST));
         },
         BUTTON_SELECT, BUTTON_A, menuWithItsMusic, nullptr},
        {"fire and A once the last level is won",
         [this] {
             startGame("single.gms");
             press(BUTTON_A);
             advanceFakeClock(2000);
             Handheld::pressButton(BUTTON_X);
             ASSERT_TRUE(playUntil(LEVEL_WON));
         },
         BUTTON_X, BUTTON_A,
         [&alone] {
             alone("one closing sequence",
                   [](IWidget* w) { return dynamic_cast<GameEnd*>(w) != nullptr; });
         },
         nullptr},
        {"START and A on the splash screen",
         [] {
             winman->push(new SplashScreen(screen));
             runFrames(1);
         },
         BUTTON_START, BUTTON_A, menuWithItsMusic, nullptr},
        {"START and A after the menu's level-editor action",
         [&menu] {
             menu = new MainMenu(screen);
             winman->push(menu);
             runFrames(1);
         },
         BUTTON_START, BUTTON_A,
         [&alone] {
             alone("the editor alone",
                   [](IWidget* w) { return dynamic_cast<LevelEditor*>(w) != nullptr; });
         },
         [&menu] { menu->levelEditor(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winman->reset();
        Theme::Instance()->stopMusic();
        GP2X_Reset();
        c.leadUp();
        for (const int button : {c.first, c.second}) {
            // In the won-level row, fire is still held from the lead-up, so pressing it again is
            // skipped.
            if (!Handheld::buttonHeld(button)) {
                Handheld::pressButton(button);
            }
        }
        // One frame with both buttons down, so the releases below count as a full press of each.
        runFrames(1);
        if (c.withTheReleases) {
            // The level-editor row asks for its screen change here, so that START and A released
            // in the same frame must not start a second change.
            c.withTheReleases();
        }
        Handheld::releaseButton(c.first);
        Handheld::releaseButton(c.second);
        // One frame takes both releases, and the next replaces the stack with the one screen each
        // row expects.
        runFrames(2);
        c.check();
    }
}
