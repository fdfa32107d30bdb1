#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "frame/Options.h"
#include "frame/Theme.h"
#include "screens/Game.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/TestSupport.h"
#include "world/Level.h"

namespace {

// One refusal: what stands at the name, what reads it, and the line the log ends with.
struct Refusal {
    const char* name;
    std::function<void(const TempTree&)> plant;
    std::function<void()> read;
    int status;
    std::string line;
};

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
TEST(RefusalDeathTest, EveryRefusalGivesItsTrueReasonOnOneLine)
{
    const Refusal cases[] = {
        {"a level that is a FIFO",
         [](const TempTree& t) { mkfifo(t.path("levels/pipe.xml").c_str(), 0644); },
         [] { readLevel("pipe.xml"); }, 1,
         "Level load failed loading file ../levels/pipe.xml [not a regular file]"},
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
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        testScreen();
        makeFolders(tree.path("levels"));
        makeFolders(tree.path("snd"));
        c.plant(tree);
        EXPECT_EXIT(c.read(), testing::ExitedWithCode(c.status), "");
        const std::string log = readFile("log.txt");
        EXPECT_EQ(lastLine(log), c.line) << log;
        EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
    }
}
