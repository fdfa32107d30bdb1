#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes the program holds (gcc ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "frame/Clock.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "tests/support/ScriptedPlayer.h"
#include "tests/support/ShippedData.h"
#include "tests/support/TestSupport.h"
#include "world/Level.h"

// The long run: the scripted player plays every shipped level in turn, pass after pass, for
// 100,000 frames. Leaks and faults are the sanitizers' to find; this test watches that what
// stays allocated between passes does not grow, and that the theme's cache of rotated
// graphics keeps within the keys the cannon can reach.

static const int TOTAL_FRAMES = 100000;
// One level's visit: a game of that level alone, played until it leaves the stack (won, or
// lost with the last life) or this many frames have run.
static const int VISIT_FRAMES = 4000;
// The screens a game ends into run for a moment before the next visit.
static const int AFTER_GAME_FRAMES = 60;
static const Uint32 FRAME_MS = 33;
static const unsigned int SEED = 1913;
// The cannon turns in steps of pi/60 within a quarter turn each way: 61 angles, so at most
// 61 turned images of it for a theme.
static const int CANNON_ANGLES = 61;
// Passes that play the same games end with the same bytes in use, as the address
// sanitizer counts them; without it, the allocator's own count takes in the chunks it
// keeps cached for reuse. Either margin is far below what one level holds.
#if defined(__SANITIZE_ADDRESS__)
static const long GROWTH_ALLOWED = 4 * 1024;
#else
static const long GROWTH_ALLOWED = 64 * 1024;
#endif
// Far more passes than the frames allow, so that the record never grows during the run.
static const size_t MOST_PASSES = 64;

static long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

static long peakResidentKb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

static int framesSince(const Uint32 start)
{
    return static_cast<int>((getTicks() - start) / FRAME_MS);
}

struct PassRecord {
    int frames;
    long heap;
    long peakKb;
    int mostRotated;
};

class Soak : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        resetGameState();
        Theme::Instance()->initialise(testScreen());
    }
    void TearDown() override { resetGameState(); }

    // One visit; returns the frames it ran, and keeps the largest rotation cache it saw.
    int visit(const ShippedTree& tree, const ShippedLevel& level, const unsigned int seed,
              int* mostRotated)
    {
        const Uint32 start = getTicks();
        std::srand(seed);
        Game* const game = new Game(testScreen());
        game->load("../levels/", tree.writeSoloGame(level).c_str());
        winman->push(game);
        {
            ScriptedPlayer player(game);
            bool onStack = true;
            while (onStack && framesSince(start) < VISIT_FRAMES) {
                const PlayReport report = player.playLevel(VISIT_FRAMES - framesSince(start));
                *mostRotated = std::max(*mostRotated, Theme::Instance()->getRotatedCacheCount());
                onStack = report.outcome != LEVEL_PLAYING && player.moveOn();
            }
        }
        runFrames(AFTER_GAME_FRAMES);
        winman->reset();
        return framesSince(start);
    }
};

TEST_F(Soak, EveryShippedLevelInTurnForAHundredThousandFrames)
{
    ShippedTree tree(std::string(QUENDREL_SOURCE_DIR) + "/data");
    ASSERT_TRUE(tree.ready());
    const std::vector<ShippedLevel> levels = readShippedLevels(std::string(QUENDREL_SOURCE_DIR)
                                                               + "/data");
    ASSERT_GE(levels.size(), 2u);
    std::vector<PassRecord> passes;
    passes.reserve(MOST_PASSES);
    int frames = 0;
    while (frames < TOTAL_FRAMES && passes.size() < MOST_PASSES) {
        PassRecord pass = {0, 0, 0, 0};
        // Every pass plays the same games, so what stays allocated after it is comparable.
        for (size_t i = 0; i < levels.size() && frames + pass.frames < TOTAL_FRAMES; i++) {
            pass.frames += visit(tree, levels[i], SEED + static_cast<unsigned int>(i),
                                 &pass.mostRotated);
        }
        frames += pass.frames;
        // The music's decoder works on the mixer's thread; with it stopped, what is in use
        // is the game's and the libraries' own.
        Theme::Instance()->stopMusic();
        Mix_HaltChannel(-1);
        pass.heap = heapInUse();
        pass.peakKb = peakResidentKb();
        std::printf("[ soak     ] pass %zu: %6d frames, %8ld bytes in use, peak %6ld kB, "
                    "%2d rotated graphics at most\n",
                    passes.size() + 1, pass.frames, pass.heap, pass.peakKb, pass.mostRotated);
        passes.push_back(pass);
    }
    std::printf("[ soak     ] %d frames in %zu passes\n", frames, passes.size());
    ASSERT_GE(passes.size(), 3u) << "at least two passes to compare with the first";
    for (size_t p = 0; p < passes.size(); p++) {
        SCOPED_TRACE("pass " + std::to_string(p + 1));
        EXPECT_LE(passes[p].mostRotated, CANNON_ANGLES);
        EXPECT_GT(passes[p].mostRotated, 0) << "the cannon was turned and drawn";
        if (p > 0 && p + 1 < passes.size()) {
            // Every full pass after the first ends with no more in use than the first.
            EXPECT_LE(passes[p].heap, passes[0].heap + GROWTH_ALLOWED);
        }
    }
    EXPECT_EQ(readFile("log.txt"), "");
}
