// The cost of a frame: the heaviest shipped level played headless by the scripted player,
// frame after frame without the wait, and a frame that draws nothing but the background.
//
//     quendrel_framebench [--frames N] [--seed N] [--level FILE] [--callgrind]
//
// Each frame is split into input (the click, the events, the key poll, the stack's own
// work and the flip), animation and drawing. The player's own looking and aiming happen
// between frames and are not counted. With --callgrind a fixed short sequence runs and
// only the measured frames are collected (run it through bench/callgrind.sh).

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define QUENDREL_NO_CALLGRIND
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "frame/Clock.h"
#include "frame/IWidget.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "screens/Game.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPlayer.h"
#include "tests/support/ShippedData.h"
#include "tests/support/TestSupport.h"
#include "world/Level.h"

static const int DEFAULT_FRAMES = 3000;
static const unsigned int DEFAULT_SEED = 1913;
// The fixed sequence for callgrind: play until the trains are out, then measure.
static const int CALLGRIND_WARM_FRAMES = 300;
static const int CALLGRIND_FRAMES = 100;
static const Uint32 FRAME_MS = 33;

enum Phase { PHASE_INPUT, PHASE_ANIMATION, PHASE_DRAWING, PHASE_WHOLE, PHASE_COUNT };
static const char* const PHASE_NAMES[PHASE_COUNT] = {"input", "animation", "drawing",
                                                     "whole frame"};

// Off under callgrind: a clock read may retry, which would make the count vary.
static bool timing = true;

static double nowMicroseconds()
{
    if (!timing) {
        return 0.0;
    }
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The frames of one sequence, each split into its phases, in microseconds.
class FrameRecord {
public:
    void add(const double* phases)
    {
        for (int p = 0; p < PHASE_COUNT; p++) {
            samples[p].push_back(phases[p]);
        }
    }
    int count() const { return static_cast<int>(samples[PHASE_WHOLE].size()); }
    double mean(Phase p) const
    {
        double sum = 0.0;
        for (const double s : samples[p]) {
            sum += s;
        }
        return samples[p].empty() ? 0.0 : sum / static_cast<double>(samples[p].size());
    }
    // The nearest-rank 99th percentile.
    double percentile99(Phase p) const
    {
        if (samples[p].empty()) {
            return 0.0;
        }
        std::vector<double> sorted = samples[p];
        std::sort(sorted.begin(), sorted.end());
        const size_t rank = (sorted.size() * 99 + 99) / 100;
        return sorted[rank - 1];
    }

private:
    std::vector<double> samples[PHASE_COUNT];
};

// What the frame loop's widgets spent in this frame's animation and drawing.
static double frameAnimation = 0.0;
static double frameDrawing = 0.0;
// Where the next frames are recorded (null: not recorded), and whether callgrind collects
// them.
static FrameRecord* recording = nullptr;
static bool collecting = false;

// Times its steps around those of the widget it stands in for.
template <typename Base> class Timed : public Base {
public:
    template <typename... Args> explicit Timed(Args... args) : Base(args...) {}
    void animate() override
    {
        const double start = nowMicroseconds();
        Base::animate();
        frameAnimation += nowMicroseconds() - start;
    }
    void draw(SDL_Surface* target) override
    {
        const double start = nowMicroseconds();
        Base::draw(target);
        frameDrawing += nowMicroseconds() - start;
    }
};

// A screen that is nothing but the theme's background.
class BackgroundOnly : public IWidget {
public:
    void draw(SDL_Surface*) override
    {
        Theme::Instance()->drawSurface(GFX_BACKGROUND, Point(0, 0), 0.0f);
    }
};

static void recordedFrame()
{
    frameAnimation = 0.0;
    frameDrawing = 0.0;
    if (collecting) {
        CALLGRIND_TOGGLE_COLLECT;
    }
    const double start = nowMicroseconds();
    runFrame();
    const double whole = nowMicroseconds() - start;
    if (collecting) {
        CALLGRIND_TOGGLE_COLLECT;
    }
    const double phases[PHASE_COUNT] = {whole - frameAnimation - frameDrawing, frameAnimation,
                                        frameDrawing, whole};
    recording->add(phases);
}

struct Settings {
    int frames;
    int warmFrames;
    unsigned int seed;
    bool callgrind;
    std::string level;
};

static bool readSettings(int argc, char** argv, Settings* settings)
{
    settings->frames = DEFAULT_FRAMES;
    settings->warmFrames = 0;
    settings->seed = DEFAULT_SEED;
    settings->callgrind = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            settings->frames = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            settings->seed = static_cast<unsigned int>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--level" && hasValue) {
            settings->level = argv[++i];
        } else if (arg == "--callgrind") {
            settings->callgrind = true;
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--seed N] [--level FILE] "
                                 "[--callgrind]\n", argv[0]);
            return false;
        }
    }
    if (settings->callgrind) {
#ifdef QUENDREL_NO_CALLGRIND
        std::fprintf(stderr, "built without valgrind/callgrind.h: --callgrind counts nothing\n");
        return false;
#endif
        settings->frames = CALLGRIND_FRAMES;
        settings->warmFrames = CALLGRIND_WARM_FRAMES;
    }
    if (settings->frames < 1 || settings->frames > 10000000) {
        std::fprintf(stderr, "--frames takes 1 to 10000000\n");
        return false;
    }
    return true;
}

// Plays the level in one-level games, a new one whenever the last has ended, until the
// frames are recorded; only frames that start with the level in play count, and of those
// only the ones after the warm frames.
static int playLevel(const Settings& settings, const ShippedTree& tree,
                     const ShippedLevel& level, FrameRecord* record)
{
    const std::string gameFile = tree.writeSoloGame(level);
    int games = 0;
    int played = 0;
    Game* game = nullptr;
    ScriptedPlayer* player = nullptr;
    while (record->count() < settings.frames) {
        const LevelState state = game ? game->getLevel()->getState() : LEVEL_LOST;
        if (state == LEVEL_WON || state == LEVEL_LOST) {
            delete player;
            winman->reset();
            game = new Timed<Game>(screen);
            game->load("../levels/", gameFile.c_str());
            winman->push(game);
            player = new ScriptedPlayer(game);
            games++;
            continue;
        }
        const bool counted = state == LEVEL_PLAYING && played++ >= settings.warmFrames;
        recording = counted ? record : nullptr;
        collecting = counted && settings.callgrind;
        player->playFrame();
    }
    recording = nullptr;
    collecting = false;
    delete player;
    winman->reset();
    return games;
}

static void playBackground(const Settings& settings, FrameRecord* record)
{
    winman->push(new Timed<BackgroundOnly>());
    recording = record;
    collecting = settings.callgrind;
    while (record->count() < settings.frames) {
        runFrames(1);
    }
    recording = nullptr;
    collecting = false;
    winman->reset();
}

static void printRecord(const char* title, const FrameRecord& record)
{
    std::printf("%s, %d frames (microseconds)\n", title, record.count());
    std::printf("    %-12s %10s %10s\n", "", "mean", "p99");
    for (int p = 0; p < PHASE_COUNT; p++) {
        std::printf("    %-12s %10.1f %10.1f\n", PHASE_NAMES[p], record.mean(Phase(p)),
                    record.percentile99(Phase(p)));
    }
}

static const ShippedLevel* chooseLevel(const Settings& settings,
                                       const std::vector<ShippedLevel>& levels,
                                       LevelWeight* weight)
{
    if (settings.level.empty()) {
        return heaviestLevel(levels, weight);
    }
    for (const ShippedLevel& level : levels) {
        if (level.src == settings.level) {
            *weight = weighLevel(level);
            return &level;
        }
    }
    std::fprintf(stderr, "no shipped game lists %s\n", settings.level.c_str());
    return nullptr;
}

// The scripted player moves the frame loop through here; the bench records what it is
// told to.
void runFrames(const int n)
{
    for (int i = 0; i < n; i++) {
        if (recording) {
            recordedFrame();
        } else {
            runFrame();
        }
        advanceFakeClock(FRAME_MS);
    }
}

int main(int argc, char** argv)
{
    Settings settings;
    if (!readSettings(argc, argv, &settings)) {
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!settleInFolderOfOwn(program_invocation_short_name)) {
        return 1;
    }
    std::atexit([] { removeTree(testProcessFolder()); });
    ShippedTree tree(QUENDREL_DATA_DIR);
    if (!tree.ready()) {
        return 1;
    }
    startMediaLayer();
    Theme::Instance()->initialise(screen);
    useFakeClock(1000);
    const std::vector<ShippedLevel> levels = readShippedLevels(QUENDREL_DATA_DIR);
    LevelWeight weight = {0, 0};
    const ShippedLevel* const level = chooseLevel(settings, levels, &weight);
    if (!level) {
        std::fprintf(stderr, "no shipped level to play\n");
        return 1;
    }
    std::srand(settings.seed);
    timing = !settings.callgrind;
    if (settings.callgrind) {
        // Whether the mixer has a free channel depends on how far its thread has got.
        Options::Instance()->setSoundEnabled(false);
    }
    FrameRecord play;
    const int games = playLevel(settings, tree, *level, &play);
    CALLGRIND_DUMP_STATS_AT("heaviest level");
    FrameRecord background;
    playBackground(settings, &background);
    CALLGRIND_DUMP_STATS_AT("background only");

    std::printf("%s of %s (theme %s): %d stations, %d carriages; %d games, seed %u\n",
                level->src.c_str(), level->game.c_str(), level->theme.c_str(),
                weight.stations, weight.carriages, games, settings.seed);
    if (settings.callgrind) {
        // bench/callgrind.sh divides the collected instructions by these.
        std::printf("callgrind frames: %d %d\n", play.count(), background.count());
        return 0;
    }
    printRecord("frame of the level in play", play);
    printRecord("frame that only draws the background", background);
    std::printf("rotated graphics cached: %d\n", Theme::Instance()->getRotatedCacheCount());
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (maxrss): %ld kB\n", usage.ru_maxrss);
    return 0;
}
