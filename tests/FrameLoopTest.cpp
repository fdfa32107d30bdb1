#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/QuendrelWorld.h"
#include "tests/GameFixture.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TestSupport.h"

// The variables that choose the media layer's drivers.
static std::vector<std::string> drivers(const std::string& video, const std::string& audio)
{
    return {"SDL_VIDEODRIVER=" + video, "SDL_AUDIODRIVER=" + audio};
}

TEST(FrameLoop, TheGameRunsHeadlessAndEndsCleanlyOnAQuitRequest)
{
    TempTree tree;
    tree.write("themes/default/theme.xml", "<theme/>"); // start-up loads the default theme
    gamefixture::writePicture(tree.path("gfx/intro.png"), 320, 240, 0, 0, 0); // the first screen
    GameProcess game(QUENDREL_GAME_BINARY, tree.work(), drivers("dummy", "dummy"));
    ASSERT_TRUE(game.takesQuitRequests());
    game.send(SIGINT);
    EXPECT_TRUE(game.endsWithStatus(0));
}

TEST(FrameLoop, AMediaLayerThatWillNotStartEndsWithStatusOne)
{
    TempTree tree;
    GameProcess game(QUENDREL_GAME_BINARY, tree.work(), drivers("nosuchdriver", "dummy"));
    EXPECT_TRUE(game.endsWithStatus(1));
    const std::string log = readFile("log.txt");
    EXPECT_EQ(log.rfind("Couldn't initialize SDL: ", 0), 0u) << log;
}

// On a machine without a sound device the game still ends with status 2, and whoever
// started it from a terminal reads why there, not only in log.txt.
TEST(FrameLoop, WithoutASoundDeviceTheTerminalSaysWhyTheGameEnded)
{
    TempTree tree;
    GameProcess game(QUENDREL_GAME_BINARY, tree.work(), drivers("dummy", "nosuchdriver"),
                     tree.path("errors.txt"));
    EXPECT_TRUE(game.endsWithStatus(2));
    const std::string line = "Mix_OpenAudio: [FAILED INITIALISE] No available audio device\n";
    EXPECT_NE(readFile(tree.path("errors.txt")).find(line), std::string::npos)
        << readFile(tree.path("errors.txt"));
    EXPECT_EQ(readFile("log.txt"), line);
}

// The frame cannot name its first screen; without the hand-down the start-up ends with a
// line saying so instead of calling nothing.
TEST(FrameLoopDeathTest, AStartWithoutAFirstScreenEndsWithStatusOne)
{
    TempTree tree;
    tree.write("themes/default/theme.xml", "<theme/>"); // start-up loads the default theme
    const std::string line = "Start-up: no first screen was handed down (handDownScreens)\n";
    EXPECT_EXIT(
        {
            setFirstScreen(nullptr);
            startUp();
        },
        testing::ExitedWithCode(1), testing::Eq(line));
    EXPECT_EQ(readFile("log.txt"), line);
}

TEST(FrameLoop, FramesAreAtLeast33MillisecondsApart)
{
    useRealClock();
    lockFrameRate();
    const Uint32 start = getTicks();
    for (int i = 0; i < 5; i++) {
        lockFrameRate();
    }
    EXPECT_GE(getTicks() - start, 5u * 33u - 1u);
}

// And no more: a frame's wait ends at the first reading of the clock 33 ms after the last
// one ended, and the next is counted from a second reading. A fake clock that moves a
// millisecond at each reading shows it to the millisecond, on a machine of any speed: five
// frames take 5 x (33 + 1) ms of it.
TEST(FrameLoop, AFrameEndsAtTheFirstReading33MillisecondsAfterTheLast)
{
    useFakeClock(100000, 1);
    lockFrameRate();
    const Uint32 start = getTicks();
    for (int i = 0; i < 5; i++) {
        lockFrameRate();
    }
    EXPECT_EQ(getTicks() - start, 5u * 34u);
}
