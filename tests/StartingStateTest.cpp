#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "fuzz/FuzzEntries.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShippedData.h"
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

// A test's scratch tree is one folder of its test process's own, gone once the test is through
// with it. The name of a parameterised test holds a "/": its trees sat in a folder of their
// own that nothing removed.
class ScratchTree : public testing::TestWithParam<int> {};

TEST_P(ScratchTree, IsOneFolderOfItsProcessesAndGoesWithTheTest)
{
    std::string root;
    {
        const TempTree tree;
        root = tree.root();
    }
    ASSERT_NE(testProcessFolder(), "");
    EXPECT_EQ(root.substr(0, root.rfind('/')), testProcessFolder());
    struct stat info;
    EXPECT_NE(stat(root.c_str(), &info), 0) << root << " is still there";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScratchTree, testing::Values(1));

// A death test's child runs the test again from its start, in a process of its own: its
// trees are its parent's, so what it writes there the parent reads.
TEST(ScratchTreeDeathTest, ADeathTestsChildWorksInItsParentsTree)
{
    const TempTree tree;
    EXPECT_EXIT(
        {
            tree.write("work/child", tree.root());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile("child"), tree.root());
}

// Every path under the folder, sorted.
static std::vector<std::string> entriesUnder(const std::string& folder)
{
    static std::vector<std::string>* found = nullptr;
    std::vector<std::string> entries;
    found = &entries;
    nftw(folder.c_str(),
         [](const char* path, const struct stat*, int, FTW*) {
             found->push_back(path);
             return 0;
         },
         16, FTW_PHYS);
    found = nullptr;
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a death test's child wrote to stderr: exactly one line, which holds every one of the
// words.
class OneLineHolding : public testing::MatcherInterface<const std::string&> {
public:
    explicit OneLineHolding(const std::vector<std::string>& words) : words(words) {}
    bool MatchAndExplain(const std::string& output, testing::MatchResultListener*) const override
    {
        bool holds = output.find('\n') == output.size() - 1;
        for (const std::string& word : words) {
            holds = holds && output.find(word) != std::string::npos;
        }
        return holds;
    }
    void DescribeTo(std::ostream* os) const override
    {
        *os << "is one line that holds";
        for (const std::string& word : words) {
            *os << " \"" << word << "\"";
        }
    }

private:
    std::vector<std::string> words;
};

struct UnmadeFolderCase {
    const char* name;
    // Where the helper finds the folder it makes its own in.
    const char* variable;
    // Makes the helper's folder; ends the process with status 1 where it could not.
    void (*make)();
};

static void PrintTo(const UnmadeFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

static void makeTempTree()
{
    const TempTree tree;
}

static void makeShippedTree()
{
    const ShippedTree tree(std::string(QUENDREL_SOURCE_DIR) + "/data");
    if (!tree.ready()) {
        std::_Exit(1);
    }
}

static const UnmadeFolderCase UNMADE_FOLDER_CASES[] = {
    {"TempTree", "QUENDREL_TEST_PROCESS_FOLDER", makeTempTree},
    {"BubbleTheme", "QUENDREL_TEST_PROCESS_FOLDER", loadBubbleTheme},
    {"ShippedTree", "TMPDIR", makeShippedTree},
    {"FuzzTree", "TMPDIR", setUpFuzzing},
};

class ScratchFolderDeathTest : public testing::TestWithParam<UnmadeFolderCase> {};

// A helper whose folder cannot be made (here one in a regular file, which root cannot make
// either) says where and why in one line and ends the test before it writes anything: given
// an empty path for its folder, the bubble theme was written at the root of the file system.
TEST_P(ScratchFolderDeathTest, AHelperThatCannotMakeItsFolderSaysWhereAndWhyAndWritesNothing)
{
    const UnmadeFolderCase& c = GetParam();
    const TempTree tree;
    tree.write("work/plain", "a file");
    const std::string file = tree.path("work/plain");
    const std::vector<std::string> before = entriesUnder(tree.root());
    EXPECT_EXIT(
        {
            setenv(c.variable, file.c_str(), 1);
            c.make();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        testing::MakeMatcher(new OneLineHolding({file + "/", std::strerror(ENOTDIR)})));
    EXPECT_EQ(entriesUnder(tree.root()), before);
    EXPECT_EQ(readFile(file), "a file");
}

INSTANTIATE_TEST_SUITE_P(Helpers, ScratchFolderDeathTest, testing::ValuesIn(UNMADE_FOLDER_CASES),
                         [](const testing::TestParamInfo<UnmadeFolderCase>& info) {
                             return std::string(info.param.name);
                         });
