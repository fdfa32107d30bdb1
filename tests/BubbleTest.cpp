/*
 * Tests Bubble, ExplodingBubble and TextExplodingBubble: construction by colour or special type,
 * the rainbow recolouring rhythm, the limits of random colours, and speed timers run against a
 * fake clock. They also cover on-screen tests, an exploding bubble's flight, and drawing checked
 * pixel by pixel against a test bubble theme. Every test starts from reset game state and a fixed
 * rand seed, so each random draw repeats from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Theme.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/TestSupport.h"
#include "world/Bubble.h"

class BubbleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        // A fixed seed makes the speed-bubble loops and the random colour draws reproducible.
        srand(7);
    }
};

TEST_F(BubbleTest, PlainAndSpecialConstructionFollowTheTable)
{
    const Bubble plain(COLOUR_GREEN, Point(3.0f, 4.0f));
    EXPECT_EQ(COLOUR_GREEN, plain.getColour());
    EXPECT_EQ(SFX_NONE, plain.getType());
    EXPECT_EQ(1.0, plain.getSpeedMultiplier());
    EXPECT_FLOAT_EQ(3.0f, plain.getPosition().x);
    EXPECT_EQ(0, plain.getMaxColour());

    const Bubble rainbow(SFX_RAINBOW);
    EXPECT_EQ(COLOUR_RED, rainbow.getColour());
    EXPECT_EQ(5, rainbow.getMaxColour());

    const Bubble bomb(SFX_BOMB);
    EXPECT_EQ(COLOUR_RED, bomb.getColour());
    EXPECT_EQ(1.0, bomb.getSpeedMultiplier());
}

TEST_F(BubbleTest, RainbowRecoloursAtFirstUpdateThenEverySixteenth)
{
    Bubble b(SFX_RAINBOW);
    b.setMaxColour(3);
    int recolours = 0;
    for (int frame = 0; frame < 16 * 40; frame++) {
        const int before = b.getCounter();
        b.animate();
        // With a maximum of 3 colours, a recoloured rainbow never reaches COLOUR_YELLOW or beyond.
        EXPECT_LT(b.getColour(), COLOUR_YELLOW);
        // A counter at zero or below means this update recolours. Expected on frames 0, 16, 32 and
        // so on, each time resetting the counter to 15, which gives 640 / 16 = 40 recolours.
        if (before <= 0) {
            recolours++;
            EXPECT_EQ(0, frame % 16) << frame;
            EXPECT_EQ(15, b.getCounter());
        }
    }
    EXPECT_EQ(40, recolours);
}

TEST_F(BubbleTest, RandomColourStaysWithinTheFiveWhateverTheCount)
{
    struct Case {
        int maxColour;
        int limit;
    };
    // Each case pairs a maximum colour count with the exclusive bound of the colours drawn. Counts
    // of 1 or less draw only colour 0, 2 draws 0 and 1, and anything from 5 up, 1000 included, is
    // held to the five colours.
    const Case cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {5, 5}, {7, 5}, {10, 5}, {1000, 5}};
    for (const Case& c : cases) {
        Bubble b(SFX_RAINBOW);
        b.setMaxColour(c.maxColour);
        bool seen[NUM_COLOURS] = {false, false, false, false, false};
        // 500 draws make it very unlikely that an allowed colour is missed, and the fixed seed
        // makes the result repeatable.
        for (int i = 0; i < 500; i++) {
            const int colour = b.randomColour();
            ASSERT_GE(colour, 0);
            ASSERT_LT(colour, c.limit) << "maxColour " << c.maxColour;
            seen[colour] = true;
        }
        for (int k = 0; k < c.limit; k++) {
            EXPECT_TRUE(seen[k]) << "maxColour " << c.maxColour << " never drew " << k;
        }
    }
}

TEST_F(BubbleTest, SpeedBubbleMultipliersAndTimerLengths)
{
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 300; i++) {
        const Bubble b(SFX_SPEED);
        EXPECT_EQ(COLOUR_RED, b.getColour());
        EXPECT_FALSE(b.getTimerStarted());
        const double m = b.getSpeedMultiplier();
        // Three outcomes are possible: a multiplier of -1.5 with a 3-second counter, or -0.5 or
        // 0.5 with 10 seconds.
        if (m == -1.5) {
            EXPECT_EQ(3, b.getCounter());
            seen[0]++;
        } else if (m == -0.5) {
            EXPECT_EQ(10, b.getCounter());
            seen[1]++;
        } else {
            ASSERT_EQ(0.5, m);
            EXPECT_EQ(10, b.getCounter());
            seen[2]++;
        }
        // The end time is set at construction as current ticks plus the counter in seconds, even
        // though the timer is not yet started.
        EXPECT_EQ(getTicks() + b.getCounter() * 1000u, b.getTimerEnd());
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

// Builds bubbles until rand gives the wanted multiplier; the test above shows each of the three
// does occur.
static Bubble speedBubbleOf(double multiplier)
{
    for (;;) {
        Bubble b(SFX_SPEED);
        if (b.getSpeedMultiplier() == multiplier) {
            return b;
        }
    }
}

TEST_F(BubbleTest, StartedSpeedTimerCountsDownAndEndsWithUnderASecondLeft)
{
    Bubble b = speedBubbleOf(-1.5);
    b.setMaxColour(2);
    b.startTimer();
    EXPECT_TRUE(b.getTimerStarted());
    // The expected end shows the fake clock reading 1000 ms after reset, plus the 3 seconds of a
    // -1.5 bubble.
    EXPECT_EQ(1000u + 3000u, b.getTimerEnd());
    b.animate();
    EXPECT_EQ(3, b.getCounter());
    advanceFakeClock(1001);
    b.animate();
    // 1001 ms later, 1999 ms remain, which the counter shows as 1 whole second.
    EXPECT_EQ(1, b.getCounter());
    EXPECT_EQ(SFX_SPEED, b.getType());
    EXPECT_EQ(COLOUR_RED, b.getColour());
    advanceFakeClock(999);
    b.animate();
    EXPECT_EQ(SFX_SPEED, b.getType());
    advanceFakeClock(1);
    b.animate();
    // Reaching the end exactly, with 0 ms left, turns the bubble normal, and its new colour comes
    // from a maximum of 2 colours.
    EXPECT_EQ(SFX_NONE, b.getType());
    EXPECT_EQ(1.0, b.getSpeedMultiplier());
    EXPECT_LT(b.getColour(), COLOUR_GREEN);
}

TEST_F(BubbleTest, SpeedTimerLongPastItsEndEndsAtTheNextUpdate)
{
    Bubble b = speedBubbleOf(0.5);
    b.startTimer();
    advanceFakeClock(3600u * 1000u);
    b.animate();
    EXPECT_EQ(SFX_NONE, b.getType());
    // The timer ends at the next update however late it is, and the new colour is the only one a
    // maximum colour of 0 allows.
    EXPECT_EQ(COLOUR_BLUE, b.getColour());
}

TEST_F(BubbleTest, UnstartedSpeedTimerNeverEnds)
{
    Bubble b = speedBubbleOf(-0.5);
    // Without startTimer, the passing clock is ignored and the bubble stays fast.
    advanceFakeClock(60u * 1000u);
    for (int i = 0; i < 100; i++) {
        b.animate();
    }
    EXPECT_EQ(SFX_SPEED, b.getType());
    EXPECT_EQ(-0.5, b.getSpeedMultiplier());
}

TEST_F(BubbleTest, ResetToNormalKeepsTheColour)
{
    Bubble b = speedBubbleOf(-1.5);
    b.resetToNormal();
    EXPECT_EQ(SFX_NONE, b.getType());
    EXPECT_EQ(1.0, b.getSpeedMultiplier());
    EXPECT_EQ(COLOUR_RED, b.getColour());
}

TEST_F(BubbleTest, OnScreenEdges)
{
    struct Case {
        float x;
        float y;
        bool whole;
        bool expected;
    };
    const Rect r(10.0f, 20.0f, 110.0f, 120.0f);
    // These pairs mark a 6-pixel half size. A partly visible bubble's centre may lie up to 6
    // outside the rectangle (4 against 10, 116 against 110). A wholly visible one needs its centre
    // at least 6 inside (16, 104). Each boundary is inclusive.
    const Case cases[] = {
        {4.0f, 50.0f, false, true},    {3.5f, 50.0f, false, false},
        {116.0f, 50.0f, false, true},  {116.5f, 50.0f, false, false},
        {50.0f, 14.0f, false, true},   {50.0f, 13.5f, false, false},
        {50.0f, 126.0f, false, true},  {50.0f, 126.5f, false, false},
        {16.0f, 50.0f, true, true},    {15.5f, 50.0f, true, false},
        {104.0f, 114.0f, true, true},  {104.5f, 50.0f, true, false},
        {50.0f, 114.5f, true, false},
    };
    for (const Case& c : cases) {
        const Bubble b(COLOUR_RED, Point(c.x, c.y));
        EXPECT_EQ(c.expected, b.onScreen(r, c.whole)) << c.x << "," << c.y << " " << c.whole;
        // The corners may come in either order.
        EXPECT_EQ(c.expected, b.onScreen(Rect(110.0f, 120.0f, 10.0f, 20.0f), c.whole));
    }
}

TEST_F(BubbleTest, ExplodingBubbleRisesSlowsAndFalls)
{
    ExplodingBubble b(COLOUR_BLUE, Point(100.0f, 100.0f));
    // The launch speed lies somewhere from 10 up to but not including 20.
    EXPECT_GE(b.getVelocity().speed, 10.0);
    EXPECT_LT(b.getVelocity().speed, 20.0);
    Velocity v;
    v.x = 0.0;
    v.y = -10.0;
    b.setVelocity(v);
    // Each update moves by the vertical speed, then adds 2 to it, so the steps run -10, -8 and so
    // on up to 6. The angle points up (3π/2) while rising and down (π/2) once falling; index 4 is
    // not checked.
    const float expected[] = {-10, -8, -6, -4, -2, 0, 2, 4, 6};
    float y = 100.0f;
    for (int i = 0; i < 9; i++) {
        b.animate();
        EXPECT_FLOAT_EQ(y + expected[i], b.getPosition().y) << i;
        EXPECT_FLOAT_EQ(100.0f, b.getPosition().x);
        y = b.getPosition().y;
        if (i < 4) {
            EXPECT_NEAR(3 * M_PI / 2, b.getVelocity().angle, 1e-5);
        }
        if (i >= 5) {
            EXPECT_NEAR(M_PI / 2, b.getVelocity().angle, 1e-5);
        }
    }
}

TEST_F(BubbleTest, LaunchDrawsSpeedThenDirection)
{
    srand(99);
    // Replays the seed to predict the launch: the speed from rand() % 10 + 10 first, then the
    // angle in degrees from rand() % 360. The bubble must draw them in that order.
    const int speed = rand() % 10 + 10;
    const int degrees = rand() % 360;
    srand(99);
    const ExplodingBubble b(COLOUR_RED);
    EXPECT_EQ(speed, b.getVelocity().speed);
    EXPECT_DOUBLE_EQ(degrees * M_PI / 180.0, b.getVelocity().angle);
    EXPECT_DOUBLE_EQ(speed * std::cos(degrees * M_PI / 180.0), b.getVelocity().x);
}

TEST_F(BubbleTest, BrakedBubbleStandsButARainbowStillChangesColour)
{
    ExplodingBubble b(SFX_RAINBOW);
    b.setPosition(Point(50.0f, 60.0f));
    b.setBrakesOn(true);
    bool changed = false;
    const Colour first = b.getColour();
    // 320 updates give 20 chances to recolour while the brakes hold the position fixed.
    for (int i = 0; i < 16 * 20; i++) {
        b.animate();
        changed = changed || b.getColour() != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_FLOAT_EQ(50.0f, b.getPosition().x);
    EXPECT_FLOAT_EQ(60.0f, b.getPosition().y);
}

class BubbleDrawTest : public BubbleTest {
protected:
    void SetUp() override
    {
        BubbleTest::SetUp();
        loadBubbleTheme();
        // Clearing to 0 means any pixel a draw leaves alone reads 0.
        SDL_FillRect(testScreen(), nullptr, 0);
    }
    Uint32 pixel(int x, int y) { return getPixel(testScreen(), x, y); }
};

TEST_F(BubbleDrawTest, GraphicChosenByTypeThenColour)
{
    struct Case {
        Colour colour;
        SFX type;
        GfxRes graphic;
    };
    // Plain and rainbow bubbles use their colour's graphic, and an out-of-range colour (7) falls
    // back to red. Speed, bomb and colour-bomb bubbles use their own graphic whatever their
    // colour.
    const Case cases[] = {
        {COLOUR_BLUE, SFX_NONE, GFX_BUBBLE_BLUE},
        {COLOUR_RED, SFX_NONE, GFX_BUBBLE_RED},
        {COLOUR_GREEN, SFX_NONE, GFX_BUBBLE_GREEN},
        {COLOUR_YELLOW, SFX_NONE, GFX_BUBBLE_YELLOW},
        {COLOUR_ORANGE, SFX_NONE, GFX_BUBBLE_ORANGE},
        {static_cast<Colour>(7), SFX_NONE, GFX_BUBBLE_RED},
        {COLOUR_GREEN, SFX_RAINBOW, GFX_BUBBLE_GREEN},
        {COLOUR_BLUE, SFX_SPEED, GFX_BUBBLE_SPEED},
        {COLOUR_BLUE, SFX_BOMB, GFX_BUBBLE_BOMB},
        {COLOUR_BLUE, SFX_COLOUR_BOMB, GFX_BUBBLE_COLOURBOMB},
    };
    for (const Case& c : cases) {
        Bubble b(c.colour, Point(40.0f, 40.0f));
        b.setType(c.type);
        b.draw(testScreen());
        EXPECT_EQ(bubbleGraphicColour(c.graphic), pixel(40, 40)) << c.colour << " " << c.type;
    }
}

TEST_F(BubbleDrawTest, DrawIsCentredOnThePositionOrTheGivenPoint)
{
    Bubble b(COLOUR_BLUE, Point(100.0f, 100.0f));
    b.draw(testScreen(), Point(200.0f, 50.0f));
    EXPECT_EQ(0u, pixel(100, 100));
    EXPECT_EQ(bubbleGraphicColour(GFX_BUBBLE_BLUE), pixel(200, 50));
    // A centred draw at x 200 inks 194 through 206 but not 207, matching the 6-pixel half size.
    EXPECT_EQ(bubbleGraphicColour(GFX_BUBBLE_BLUE), pixel(194, 50));
    EXPECT_EQ(bubbleGraphicColour(GFX_BUBBLE_BLUE), pixel(206, 50));
    EXPECT_EQ(0u, pixel(207, 50));
}

TEST_F(BubbleDrawTest, LetterBubbleTakesItsTextLiterally)
{
    TextExplodingBubble b(COLOUR_GREEN, Point(160.0f, 120.0f));
    EXPECT_EQ(nullptr, b.getText());
    unsigned int width = 0;
    unsigned int height = 0;
    // Measured through "%s" so the percent sign counts as a literal character; the bubble's half
    // sizes are the integer halves of this size.
    Theme::Instance()->textSize(FONT_MENU, &width, &height, "%s", "%");
    ASSERT_GT(width, 0u);
    b.setText("%");
    EXPECT_STREQ("%", b.getText());
    EXPECT_EQ(width / 2, b.getHalfWidth());
    EXPECT_EQ(height / 2, b.getHalfHeight());
    // Text that looks like a format string is stored unchanged.
    b.setText("%d%s");
    EXPECT_STREQ("%d%s", b.getText());
    b.setText("%");
    b.draw(testScreen());
    const Uint32 white = SDL_MapRGB(testScreen()->format, 255, 255, 255);
    bool ink = false;
    for (int x = 150; x < 170; x++) {
        for (int y = 110; y < 130; y++) {
            ink = ink || pixel(x, y) == white;
        }
    }
    EXPECT_TRUE(ink);
}

TEST_F(BubbleDrawTest, AFlyingLetterKeepsItsGlyphOffWholePixels)
{
    const Uint32 white = SDL_MapRGB(testScreen()->format, 255, 255, 255);
    // Quarter-pixel offsets of the centre. For each letter and offset, white ink must still appear
    // within a 21 by 21 box around the centre.
    const float offsets[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (const char* letter : {"A", "W", "i"}) {
        for (const float dx : offsets) {
            for (const float dy : offsets) {
                SDL_FillRect(testScreen(), nullptr, 0);
                TextExplodingBubble b(COLOUR_GREEN, Point(160.0f + dx, 120.0f + dy));
                b.setText(letter);
                b.draw(testScreen());
                bool ink = false;
                for (int x = 150; x < 171; x++) {
                    for (int y = 110; y < 131; y++) {
                        ink = ink || pixel(x, y) == white;
                    }
                }
                EXPECT_TRUE(ink) << letter << " at +" << dx << ",+" << dy;
            }
        }
    }
}
