/*
 * Tests the level timer singleton against a fake clock. getTime only moves when increment is
 * called, and then it reports the whole seconds elapsed. A pause leaves out the span up to the
 * next increment, adjust adds seconds, and the count survives a wrap of the tick counter.
 */
#include <gtest/gtest.h>

#include "frame/Clock.h"
#include "tests/support/TestSupport.h"
#include "world/LevelTimer.h"

namespace {

TEST(LevelTimer, CountsWholeSecondsUpToTheLatestIncrement)
{
    resetGameState();
    LevelTimer* const timer = LevelTimer::Instance();
    timer->reset();
    advanceFakeClock(3900);
    EXPECT_EQ(timer->getTime(), 0u); // nothing counts before an increment
    timer->increment();
    EXPECT_EQ(timer->getTime(), 3u);
    advanceFakeClock(10000);
    EXPECT_EQ(timer->getTime(), 3u); // stands still between increments
    timer->increment();
    EXPECT_EQ(timer->getTime(), 13u);
    timer->reset();
    EXPECT_EQ(timer->getTime(), 0u);
}

TEST(LevelTimer, APauseLeavesOutTheTimeUpToTheNextIncrementAndAdjustAddsSeconds)
{
    resetGameState();
    LevelTimer* const timer = LevelTimer::Instance();
    timer->reset();
    advanceFakeClock(2500);
    timer->increment();
    timer->pause();
    advanceFakeClock(60000);
    timer->increment();
    EXPECT_EQ(timer->getTime(), 2u);
    advanceFakeClock(1500);
    timer->increment();
    // The 2500 ms before the pause plus the 1500 ms after its next increment make 4000 ms, so the
    // time is 4; the 60000 ms paused span is left out.
    EXPECT_EQ(timer->getTime(), 4u);
    timer->adjust(30);
    EXPECT_EQ(timer->getTime(), 34u);
}

TEST(LevelTimer, KeepsCountingAcrossAWrapOfTheTickCounter)
{
    resetGameState();
    useFakeClock(0xFFFFFFFFu - 1500u);
    LevelTimer* const timer = LevelTimer::Instance();
    timer->reset();
    advanceFakeClock(4000);
    timer->increment();
    EXPECT_EQ(timer->getTime(), 4u);
    resetGameState();
}

} // namespace
