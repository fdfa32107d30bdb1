/*
 * Tests Carriage: a new carriage waits in the station with a bubble of the given colour or special
 * type. A copy made from a fired speed bubble is a separate bubble that starts its own timer.
 * Collision is a distance check of radius 12.
 */
#include <gtest/gtest.h>

#include "frame/Clock.h"
#include "tests/support/TestSupport.h"
#include "world/Carriage.h"

TEST(CarriageTest, NewCarriagesWaitInTheStation)
{
    const Carriage plain(COLOUR_YELLOW);
    EXPECT_EQ(Carriage::IN_STATION, plain.state);
    EXPECT_EQ(COLOUR_YELLOW, plain.bubble->getColour());
    const Carriage special(SFX_BOMB);
    EXPECT_EQ(SFX_BOMB, special.bubble->getType());
    EXPECT_EQ(COLOUR_RED, special.bubble->getColour());
}

TEST(CarriageTest, CopyOfAFiredSpeedBubbleStartsItsTimer)
{
    resetGameState();
    Bubble* fired = nullptr;
    // The speed multiplier is chosen at random on construction, so bubbles are remade until one
    // has -1.5.
    do {
        delete fired;
        fired = new Bubble(SFX_SPEED);
    } while (fired->getSpeedMultiplier() != -1.5);
    fired->setPosition(Point(5.0f, 6.0f));
    fired->setMaxColour(4);
    // Moving the fake clock makes the expected timer end depend on the current ticks, not on zero.
    advanceFakeClock(500);
    const Carriage c(fired);
    EXPECT_NE(fired, c.bubble);
    // Only the copy starts its timer: it ends 3000 ticks from now and keeps the multiplier, max
    // colour and position.
    EXPECT_FALSE(fired->getTimerStarted());
    EXPECT_TRUE(c.bubble->getTimerStarted());
    EXPECT_EQ(getTicks() + 3000u, c.bubble->getTimerEnd());
    EXPECT_EQ(-1.5, c.bubble->getSpeedMultiplier());
    EXPECT_EQ(4, c.bubble->getMaxColour());
    EXPECT_FLOAT_EQ(6.0f, c.bubble->getPosition().y);
    EXPECT_EQ(Carriage::IN_STATION, c.state);
    delete fired;
}

TEST(CarriageTest, CollisionReachesExactlyTwelve)
{
    Carriage c(COLOUR_BLUE);
    c.bubble->setPosition(Point(100.0f, 50.0f));
    EXPECT_TRUE(c.checkCollision(Point(112.0f, 50.0f)));
    EXPECT_FALSE(c.checkCollision(Point(112.01f, 50.0f)));
    EXPECT_TRUE(c.checkCollision(Point(100.0f, 50.0f)));
    // Offset (7.2, 9.6) from the centre has length exactly 12, so a diagonal at the limit still
    // hits.
    EXPECT_TRUE(c.checkCollision(Point(107.2f, 59.6f)));
    // A 5-12-13 triangle.
    EXPECT_DOUBLE_EQ(13.0, Carriage::distance(Point(0, 0), Point(5, 12)));
}
