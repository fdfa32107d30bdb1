#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Options.h"
#include "frame/Theme.h"
#include "screens/Game.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TestSupport.h"
#include "world/Level.h"

namespace {

// One refusal: what stands at the name, what reads it, and the line the log ends with.
// When held names a FIFO (below the tree's root), another process holds it open for writing
// while it is read, so a reader that read it would wait (FifoHolder). When keptAs is given, the
// line ends with the one name in the working folder that begins with it, the file kept aside.
struct Refusal {
    const char* name;
    std::function<void(const TempTree&)> plant;
    std::function<void()> read;
    int status;
    std::string line;
    const char* held = nullptr;
    const char* keptAs = nullptr;
};

// A process of its own that holds the FIFO open for writing, as a program of the player's
// might: while it does, a read of the FIFO waits. So that a reader that reads fails by its
// line instead of waiting for ever, it puts one byte in, and lets go once a reader has taken
// it: the reader then finds the end of the FIFO. A reader that refuses the FIFO without
// reading leaves the byte where it is. It is killed and reaped when the holder goes, and
// dies with the test process. A death test's child starts none: it reads the FIFO its
// parent holds.
class FifoHolder {
public:
    explicit FifoHolder(const std::string& path);
    ~FifoHolder();
    FifoHolder(const FifoHolder&) = delete;
    FifoHolder& operator=(const FifoHolder&) = delete;
    // Whether it was to hold the FIFO and could not.
    bool failed() const { return failure; }

private:
    void end();
    pid_t process;
    bool failure;
};

FifoHolder::FifoHolder(const std::string& path) : process(-1), failure(false)
{
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
        return;
    }
    int ready[2];
    failure = pipe2(ready, O_CLOEXEC) != 0;
    if (failure) {
        return;
    }
    process = fork();
    if (process == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Waits for the reader the parent opens below, then says it holds the FIFO.
        const int writer = open(path.c_str(), O_WRONLY);
        if (writer >= 0 && write(ready[1], "h", 1) == 1 && write(writer, "x", 1) == 1) {
            int unread = 1;
            while (ioctl(writer, FIONREAD, &unread) == 0 && unread > 0) {
                const struct timespec pause = {0, 1000000L};
                nanosleep(&pause, nullptr);
            }
            _exit(0);
        }
        _exit(1);
    }
    close(ready[1]);
    // A reader for as long as the writer opens, which would wait without one.
    const int reader = process > 0 ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    char byte = 0;
    ssize_t got = -1;
    while (reader >= 0 && (got = read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (reader >= 0) {
        close(reader);
    }
    close(ready[0]);
    failure = got != 1;
    if (failure) {
        end();
    }
}

FifoHolder::~FifoHolder()
{
    end();
}

void FifoHolder::end()
{
    if (process > 0) {
        kill(process, SIGKILL);
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    process = -1;
}

void readLevel(const char* file)
{
    resetGameState();
    loadBubbleTheme();
    Level level(testScreen());
    level.load("../levels/", file);
}

void readGame(const char* file)
{
    resetGameState();
    loadBubbleTheme();
    Game game(testScreen());
    game.load("../levels/", file);
}

// The media layer holds the error of something that failed before, as a full mixer leaves.
void afterAnotherFailure(const std::function<void()>& read)
{
    SDL_SetError("No free channels available");
    read();
}

void playMusic(const char* file)
{
    afterAnotherFailure([file] { Theme::Instance()->playMusic(file); });
}

void loadSound()
{
    afterAnotherFailure([] {
        Theme::Instance()->load("", "refusal");
        Theme::Instance()->getSound(SND_BOMB);
    });
}

void plantSound(const TempTree& tree, const char* file)
{
    tree.write("themes/refusal/theme.xml", std::string("<theme><sounds><sound id=\"SND_BOMB\" "
                                                       "src=\"") + file + "\"/></sounds></theme>");
}

void readOptions()
{
    Options::forget();
    Options::Instance();
    std::exit(0);
}

std::string lastLine(const std::string& log)
{
    if (log.empty() || log.back() != '\n') {
        return "(no whole line)";
    }
    const size_t start = log.rfind('\n', log.size() - 2);
    return log.substr(start == std::string::npos ? 0 : start + 1, log.size() - 1 - (start + 1));
}

} // namespace

// Every refusal says what was wrong with the file it names, as one line and nothing left
// over from an earlier failure: a FIFO or a device where a level or a game should be is no
// regular file (not a wrong root), the mixer's own reason for a sound or music it refused.
static const std::vector<Refusal>& refusals()
{
    static const std::vector<Refusal> cases = {
        {"a level that is a FIFO",
         [](const TempTree& t) { mkfifo(t.path("levels/pipe.xml").c_str(), 0644); },
         [] { readLevel("pipe.xml"); }, 1,
         "Level load failed loading file ../levels/pipe.xml [not a regular file]"},
        {"a level that is a FIFO another process holds open for writing",
         [](const TempTree& t) { mkfifo(t.path("levels/held.xml").c_str(), 0644); },
         [] { readLevel("held.xml"); }, 1,
         "Level load failed loading file ../levels/held.xml [not a regular file]",
         "levels/held.xml"},
        {"a level that is a device",
         [](const TempTree& t) { symlink("/dev/zero", t.path("levels/zero.xml").c_str()); },
         [] { readLevel("zero.xml"); }, 1,
         "Level load failed loading file ../levels/zero.xml [not a regular file]"},
        {"a game that is a FIFO",
         [](const TempTree& t) { mkfifo(t.path("levels/pipe.gms").c_str(), 0644); },
         [] { readGame("pipe.gms"); }, 1,
         "Game load failed loading file pipe.gms [not a regular file]"},
        {"a game that is a device",
         [](const TempTree& t) { symlink("/dev/null", t.path("levels/null.gms").c_str()); },
         [] { readGame("null.gms"); }, 1,
         "Game load failed loading file null.gms [not a regular file]"},
        {"music the mixer cannot read",
         [](const TempTree& t) { t.write("snd/junk.ogg", "no music in here"); },
         [] { playMusic("../snd/junk.ogg"); }, 2,
         "Mix_LoadMUS: [FAILED LOAD ../snd/junk.ogg] Not an Ogg Vorbis audio stream"},
        {"music that is a FIFO",
         [](const TempTree& t) { mkfifo(t.path("snd/pipe.ogg").c_str(), 0644); },
         [] { playMusic("../snd/pipe.ogg"); }, 2,
         "Mix_LoadMUS: [FAILED LOAD ../snd/pipe.ogg] not a regular file"},
        {"a sound the mixer cannot read",
         [](const TempTree& t) {
             plantSound(t, "junk.wav");
             t.write("themes/refusal/junk.wav", "no sound in here");
         },
         loadSound, 1,
         "Theme::getSound Mix_LoadWAV FAILED Loading (../themes/refusal/junk.wav) Error "
         "Unrecognized sound file type"},
        {"a sound that is missing", [](const TempTree& t) { plantSound(t, "gone.wav"); },
         loadSound, 1,
         "Theme::getSound Mix_LoadWAV FAILED Loading (../themes/refusal/gone.wav) Error "
         "No such file or directory"},
        {"an options element given twice",
         [](const TempTree& t) {
             t.write("work/configuration.xml", "<options><sound/><game/><mouse/><key/>"
                                               "<sound musicvolume=\"5\"/></options>");
         },
         readOptions, 0,
         "Options: the sound option is given more than once, so none of it is read"},
        {"an options file that is a FIFO another process holds open for writing",
         [](const TempTree& t) { mkfifo(t.path("work/configuration.xml").c_str(), 0644); },
         readOptions, 0, "Could not read configuration.xml: kept it as ",
         "work/configuration.xml", "configuration.xml.unreadable-"},
    };
    return cases;
}
class RefusalDeathTest : public testing::TestWithParam<size_t> {};

// Every FIFO below the folder.
static std::vector<std::string> fifosBelow(const std::string& folder)
{
    std::vector<std::string> fifos;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_fifo()) {
            fifos.push_back(entry.path().string());
        }
    }
    return fifos;
}

TEST_P(RefusalDeathTest, GivesItsTrueReasonOnOneLine)
{
    const Refusal& c = refusals()[GetParam()];
    TempTree tree;
    testScreen();
    makeFolders(tree.path("levels"));
    makeFolders(tree.path("snd"));
    c.plant(tree);
    const std::unique_ptr<FifoHolder> holder(c.held ? new FifoHolder(tree.path(c.held))
                                                    : nullptr);
    ASSERT_FALSE(holder && holder->failed());
    const std::vector<std::string> fifos = fifosBelow(tree.root());
    // A read that waits on a FIFO is let go, and one that reads a device for ever runs out of
    // memory, so a refusal that is not made fails here rather than holding the run.
    EXPECT_EXIT(
        {
            const FifoWatchdog watchdog(fifos);
            if (!limitDataGrowth(256ul * 1024 * 1024)) {
                std::exit(3);
            }
            c.read();
        },
        testing::ExitedWithCode(c.status), "");
    const std::string log = readFile("log.txt");
    const std::vector<std::string> kept =
        c.keptAs ? filesStartingWith(c.keptAs) : std::vector<std::string>{""};
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lastLine(log), c.line + kept[0]) << log;
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(EveryRefusal, RefusalDeathTest,
                         testing::Range<size_t>(0, refusals().size()),
                         [](const testing::TestParamInfo<size_t>& row) {
                             return testNameOf(refusals()[row.param].name);
                         });
