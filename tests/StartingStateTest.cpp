#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

// What one test leaves behind and the next must not see when the tests run as one process:
// the singletons outlive every tree a test makes. restoreStartingState runs after each test.

// A theme of the name whose background is one colour, with one music track.
static void writeBackgroundTheme(const TempTree& tree, const std::string& name, const Rgb colour,
                                 const std::string& track)
{
    FixtureTheme theme(tree, name);
    theme.image("background.bmp", filledImage(8, 8, colour));
    theme.graphic("GFX_BACKGROUND", "background.bmp");
    theme.file(track, wavBytes(22050, 4000));
    theme.track(track);
    theme.save();
}

// The menu of every screen test loads "default"; the next test's tree has its own.
TEST(StartingStateTest, TheNextTreeReadsItsOwnThemeOfAnEarlierName)
{
    testScreen();
    {
        const TempTree first;
        writeBackgroundTheme(first, "same", {255, 0, 0}, "first.wav");
        Theme::Instance()->initialise(testScreen());
        Theme::Instance()->load("", "same");
        Theme::Instance()->getGraphic(GFX_BACKGROUND);
        Theme::Instance()->playThemeMusic();
        ASSERT_STREQ(Theme::getPlayingFilename(), "../themes/same/first.wav");
        restoreStartingState();
    }
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
    const TempTree second;
    writeBackgroundTheme(second, "same", {0, 0, 255}, "second.wav");
    Theme::Instance()->load("", "same");
    SDL_Surface* const background = Theme::Instance()->getGraphic(GFX_BACKGROUND);
    EXPECT_EQ(getPixel(background, 4, 4), SDL_MapRGB(background->format, 0, 0, 255));
    // Nor is the last test's drawing target kept: a test draws where it says.
    SDL_FillRect(testScreen(), nullptr, 0);
    Theme::Instance()->drawSurface(GFX_BACKGROUND, Point(20, 20), 0.0f);
    EXPECT_EQ(getPixel(testScreen(), 20, 20), 0u);
    Theme::Instance()->playThemeMusic();
    EXPECT_STREQ(Theme::getPlayingFilename(), "../themes/same/second.wav");
}

TEST(StartingStateTest, TheNextTreeFindsNoSettingsTableScreensOrLogLevelOfTheLast)
{
    testScreen();
    {
        const TempTree first;
        Options::Instance()->setMusicVolume(10);
        FastestTime::Instance()->addHS("ABC", "one.gms", 3, 90);
        winman->push(new IWidget());
        Log::Instance()->setLogLevel(LOG_NONE);
        useFakeClock(5);
        restoreStartingState();
    }
    const TempTree second;
    Log::Instance()->log("a line");
    EXPECT_EQ(readFile("log.txt"), "a line\n");
    EXPECT_EQ(Options::Instance()->getMusicVolume(), 64);
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
    EXPECT_EQ(winman->getCount(), 0);
    const Uint32 before = getTicks();
    SDL_Delay(20);
    EXPECT_GT(getTicks(), before);
}

// A test's scratch tree is one folder of /tmp, gone once the test is through with it. The
// name of a parameterised test holds a "/": its trees sat in a folder of their own that
// nothing removed, and once another user's test process had this one's number, that user's
// tree could not be made there and the test ended at once.
class ScratchTree : public testing::TestWithParam<int> {};

TEST_P(ScratchTree, IsOneFolderOfTmpAndGoesWithTheTest)
{
    std::string root;
    {
        const TempTree tree;
        root = tree.root();
    }
    // The folder of /tmp that held the tree.
    const std::string held = root.substr(0, root.find('/', std::string("/tmp/").size()));
    struct stat info;
    EXPECT_NE(stat(held.c_str(), &info), 0) << held << " is still there";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScratchTree, testing::Values(1));
