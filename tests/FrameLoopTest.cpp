#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "frame/Clock.h"
#include "frame/QuendrelWorld.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"

// Runs the game binary in the tree's working folder; returns its exit status. Its error
// stream goes to the file named, or nowhere.
static int runGame(const std::string& environment, const std::string& timeout,
                   const std::string& errors = "/dev/null")
{
    const std::string command = "cd work && " + environment + " timeout --preserve-status -s INT "
                                + timeout + " '" + QUENDREL_GAME_BINARY + "' >/dev/null 2>'"
                                + errors + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FrameLoop, TheGameRunsHeadlessAndEndsCleanlyOnAQuitRequest)
{
    TempTree tree;
    tree.write("themes/default/theme.xml", "<theme/>"); // start-up loads the default theme
    gamefixture::writePicture(tree.path("gfx/intro.png"), 320, 240, 0, 0, 0); // the first screen
    if (chdir(tree.root().c_str()) != 0) {
        FAIL();
    }
    EXPECT_EQ(runGame("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "1"), 0);
    if (chdir(tree.work().c_str()) != 0) {
        FAIL();
    }
}

TEST(FrameLoop, AMediaLayerThatWillNotStartEndsWithStatusOne)
{
    TempTree tree;
    if (chdir(tree.root().c_str()) != 0) {
        FAIL();
    }
    EXPECT_EQ(runGame("SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=dummy", "5"), 1);
    const std::string log = readFile("work/log.txt");
    EXPECT_EQ(log.rfind("Couldn't initialize SDL: ", 0), 0u) << log;
    if (chdir(tree.work().c_str()) != 0) {
        FAIL();
    }
}

// On a machine without a sound device the game still ends with status 2, and whoever
// started it from a terminal reads why there, not only in log.txt.
TEST(FrameLoop, WithoutASoundDeviceTheTerminalSaysWhyTheGameEnded)
{
    TempTree tree;
    if (chdir(tree.root().c_str()) != 0) {
        FAIL();
    }
    EXPECT_EQ(runGame("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=nosuchdriver", "5", "errors.txt"), 2);
    const std::string line = "Mix_OpenAudio: [FAILED INITIALISE] No available audio device\n";
    EXPECT_NE(readFile("work/errors.txt").find(line), std::string::npos)
        << readFile("work/errors.txt");
    EXPECT_EQ(readFile("work/log.txt"), line);
    if (chdir(tree.work().c_str()) != 0) {
        FAIL();
    }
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
    const Uint32 elapsed = getTicks() - start;
    EXPECT_GE(elapsed, 5u * 33u - 1u);
    // A loaded machine may keep the busy wait from running; the bound above is generous.
    EXPECT_LT(elapsed, 5u * 33u + 1000u);
}
