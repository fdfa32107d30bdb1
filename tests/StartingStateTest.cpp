#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/ScratchFolder.h"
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

// The number of a process that has ended, whose trees nothing else will remove.
static pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

static bool entryThere(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A test process ended by a signal leaves its trees in /tmp, each some 800 KB; the next
// test process clears those of its user whose process has gone, and nothing else: a live
// process's tree stays, and so do a tree named for another user, a file or a link named
// like a dead tree, and whatever a link leads to, one inside a dead tree too.
TEST(ScratchTreeTest, TheNextProcessClearsOnlyItsUsersTreesWhoseProcessHasGone)
{
    const TempTree tree;
    const std::string folder = tree.path("tmp");
    const std::string user = std::to_string(static_cast<long>(getuid()));
    const std::string dead = std::to_string(static_cast<long>(endedProcess()));
    const std::string alive = std::to_string(static_cast<long>(getpid()));
    tree.write("elsewhere/kept", "kept");
    const std::string elsewhere = tree.path("elsewhere");
    const std::string deadTree = "quendrel-test-" + user + "-" + dead + "-Suite.Test-1";
    tree.write("tmp/" + deadTree + "/work/log.txt", "a line");
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "/" + deadTree + "/work/out").c_str()), 0);
    struct Row {
        const char* what;
        std::string name;
        bool kept;
    };
    std::vector<Row> rows = {
        {"its user's tree of a process gone", deadTree, false},
        {"its user's tree of a live process",
         "quendrel-test-" + user + "-" + alive + "-Suite.Test-1", true},
        {"a tree named for another user",
         "quendrel-test-" + std::to_string(getuid() + 1L) + "-" + dead + "-Suite.Test-1", true},
        {"a link named like a dead tree", "quendrel-test-" + user + "-" + dead + "-Suite.Link-1",
         true},
        {"a file named like a dead tree", "quendrel-test-" + user + "-" + dead + "-Suite.File-1",
         true},
    };
    tree.write("tmp/" + rows[1].name + "/work/log.txt", "a line");
    tree.write("tmp/" + rows[2].name + "/work/log.txt", "a line");
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "/" + rows[3].name).c_str()), 0);
    tree.write("tmp/" + rows[4].name, "a file");
    // Only root can give a tree another owner: one named as this user's but owned by another
    // is that other user's to clear.
    if (getuid() == 0) {
        rows.push_back({"another user's tree named as this user's",
                        "quendrel-test-" + user + "-" + dead + "-Suite.Other-1", true});
        tree.write("tmp/" + rows[5].name + "/work/log.txt", "a line");
        ASSERT_EQ(lchown((folder + "/" + rows[5].name).c_str(), 1, 1), 0);
    }

    clearDeadScratchTrees(folder);
    for (const Row& row : rows) {
        EXPECT_EQ(entryThere(folder + "/" + row.name), row.kept) << row.what;
    }
    EXPECT_EQ(readFile(elsewhere + "/kept"), "kept") << "where the links lead";
}

// A folder that a test process makes for its own use (the bubble theme, the shipped tree)
// is named as its scratch trees are: killed before it could remove it, the process leaves
// it for the next test process to clear.
TEST(ScratchTreeTest, AProcessesOwnFolderGoesWithTheNextProcessOnceItIsKilled)
{
    int made[2];
    ASSERT_EQ(pipe(made), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::string folder = scratchFolder("theme");
        (void)!write(made[1], folder.c_str(), folder.size());
        _exit(folder.empty() ? 1 : 0);
    }
    close(made[1]);
    char name[512] = {};
    const ssize_t got = read(made[0], name, sizeof(name) - 1);
    close(made[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    ASSERT_TRUE(entryThere(name)) << name;

    clearDeadScratchTrees("/tmp");
    EXPECT_FALSE(entryThere(name)) << name << " is still there";
}
