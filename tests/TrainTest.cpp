/*
 * Tests the train alone on a straight track from x 0 to 310 at y 100, with carriages put straight
 * onto it. Each playing frame pushes the rear at the train's speed, ripples that push forward
 * through touching carriages, pulls like colours together, removes runs of three and sends
 * carriages that pass the start back to the station. Fired bubbles hit the carriage nearest the
 * front within 12 and are inserted or, as bombs, clear carriages. Speed bubbles in the rear block
 * set a factor on the speed. The fixture makes a fresh train per test; table-driven tests delete
 * and rebuild it for each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/TestSupport.h"
#include "world/Track.h"
#include "world/Train.h"

// One carriage to place: its x along the track (y is always Y) and its colour.
struct Placed {
    float x;
    Colour colour;
};

class TrainTest : public ::testing::Test {
protected:
    static constexpr float Y = 100.0f;

    void SetUp() override
    {
        resetGameState();
        loadBubbleTheme();
        stopSounds();
        srand(5);
        // Length 310 lets a carriage at 309 run off the end with a single push.
        loadTrack(track, "<track><line startpos='0,100' endpos='310,100'/></track>");
        // Owned by the fixture and deleted in TearDown, so any test that rebuilds it must delete
        // the old one first.
        train = new Train(&track);
    }
    void TearDown() override
    {
        delete train;
        stopSounds();
    }

    static void loadTrack(Track& t, const std::string& xml)
    {
        loadFromXml(t, xml);
    }

    // Carriages from the front (the head, farthest along) to the rear.
    void place(const std::vector<Placed>& front_to_rear)
    {
        // Each call appends behind the carriages already placed, so the first entry becomes index
        // 0, the front.
        for (const Placed& p : front_to_rear) {
            train->placeCarriage(new Carriage(p.colour), Point(p.x, Y));
        }
    }
    // Swaps a carriage's bubble for a speed bubble of the given factor, on the same spot.
    static void makeSpeed(Carriage* c, double multiplier)
    {
        // The new bubble does not keep the old position, so it is saved first and restored after.
        const Point p = c->bubble->getPosition();
        do {
            delete c->bubble;
            c->bubble = new Bubble(SFX_SPEED);
        } while (c->bubble->getSpeedMultiplier() != multiplier);
        c->bubble->setPosition(p);
    }
    float x(unsigned int index) const { return train->carriageAt(index)->bubble->getPosition().x; }
    std::string colours() const
    {
        // Indexed by the Colour value, so every carriage colour must be one of the five.
        static const char letters[] = "BRGYO";
        std::string out;
        for (unsigned int i = 0; i < train->carriageCount(); i++) {
            out += letters[train->carriageAt(i)->bubble->getColour()];
        }
        return out;
    }

    TempTree tree;
    Track track;
    Train* train = nullptr;
};

TEST_F(TrainTest, NewTrainIsEmptyAtTheDefaultSpeed)
{
    // Constructing a train clears bubColorsSetup.
    bubColorsSetup = true;
    Train other(&track);
    EXPECT_FALSE(bubColorsSetup);
    EXPECT_EQ(TRAIN_EMPTY, other.getState());
    EXPECT_EQ(2.0, other.getSpeed());
    // An empty train counts as having cleared the station and has nothing to return.
    EXPECT_TRUE(other.clearedStation());
    EXPECT_EQ(nullptr, other.returnStationedCarriages());
}

// The rear always moves 2; the carriage ahead moves only as much as keeps it 12 in front. Gap
// 13.5: the rear's 52 leaves 11.5, so the front moves 0.5 to end 12 ahead; gap 12: it moves the
// full 2.
TEST_F(TrainTest, PushAtSpeedTwoAgainstTheCarriageAhead)
{
    struct Case {
        float gap;
        float frontMoves;
        float gapAfter;
    };
    const Case cases[] = {{14.5f, 0.0f, 12.5f}, {13.5f, 0.5f, 12.0f}, {14.0f, 0.0f, 12.0f},
                          {12.0f, 2.0f, 12.0f}, {30.0f, 0.0f, 28.0f}};
    for (const Case& c : cases) {
        delete train;
        train = new Train(&track);
        place({{50.0f + c.gap, COLOUR_BLUE}, {50.0f, COLOUR_RED}});
        train->animate(LEVEL_PLAYING);
        EXPECT_FLOAT_EQ(52.0f, x(1)) << c.gap;
        EXPECT_FLOAT_EQ(50.0f + c.gap + c.frontMoves, x(0)) << c.gap;
        EXPECT_NEAR(c.gapAfter, x(0) - x(1), 1e-4) << c.gap;
    }
}

// The push is worked from the rear forward: each carriage moves just enough to stay 12 ahead of
// the moved one behind, but never farther than that one moved.
TEST_F(TrainTest, PushShovesTouchingCarriagesButNeverGrowsAlongTheChain)
{
    struct Case {
        std::vector<Placed> before;
        std::vector<float> after;
    };
    const Case cases[] = {
        {{{90, COLOUR_BLUE}, {78, COLOUR_RED}, {66, COLOUR_BLUE}, {54, COLOUR_GREEN}},
         {92, 80, 68, 56}},
        // 10 apart wants 2, 9 apart would want 3 but gets 2, 11 apart wants only 1.
        {{{90, COLOUR_BLUE}, {77, COLOUR_RED}, {66, COLOUR_BLUE}, {54, COLOUR_GREEN}},
         {91, 79, 68, 56}},
        // Touching exactly (a gap of 0) shoves the full distance.
        {{{54, COLOUR_BLUE}, {54, COLOUR_RED}}, {56, 56}},
    };
    for (const Case& c : cases) {
        delete train;
        train = new Train(&track);
        place(c.before);
        train->animate(LEVEL_PLAYING);
        for (unsigned int i = 0; i < c.after.size(); i++) {
            EXPECT_FLOAT_EQ(c.after[i], x(i)) << i;
        }
    }
}

TEST_F(TrainTest, LikeColoursThirtyApartCloseByPullingTheFrontBack)
{
    // The greens are 30 apart with unlike yellow touching the front green.
    place({{110.0f, COLOUR_YELLOW}, {98.0f, COLOUR_GREEN}, {68.0f, COLOUR_GREEN}});
    const float gaps[] = {24.0f, 18.0f, 12.0f, 12.0f};
    // The gap shrinks by 6 a frame, more than the push of 2 alone, until the greens touch at 12.
    for (float expected : gaps) {
        train->animate(LEVEL_PLAYING);
        EXPECT_NEAR(expected, x(1) - x(2), 1e-4);
        // The carriage touching the pulled one in front follows it.
        EXPECT_NEAR(12.0f, x(0) - x(1), 1e-4);
    }
}

TEST_F(TrainTest, UnlikeColoursThirtyApartCloseOnlyByThePush)
{
    // Without matching colours the gap closes only by the rear's push of 2 per frame.
    place({{110.0f, COLOUR_BLUE}, {80.0f, COLOUR_GREEN}});
    const float gaps[] = {28.0f, 26.0f, 24.0f};
    for (float expected : gaps) {
        train->animate(LEVEL_PLAYING);
        EXPECT_NEAR(expected, x(0) - x(1), 1e-4);
    }
}

// removeGroupedCarriages is called directly, with no push, so the placed gaps decide. A gap of 13
// still joins a run and 14 does not. Removed carriages become flying bubbles counted by
// explodedCount, and a train left with none is empty.
TEST_F(TrainTest, RunsOfThreeOrMoreGoWithOneSoundEach)
{
    struct Case {
        const char* name;
        std::vector<Placed> carriages;
        const char* left;
        int sounds;
    };
    const Case cases[] = {
        {"RRR", {{124, COLOUR_RED}, {112, COLOUR_RED}, {100, COLOUR_RED}}, "", 1},
        {"RRRR",
         {{136, COLOUR_RED}, {124, COLOUR_RED}, {112, COLOUR_RED}, {100, COLOUR_RED}},
         "",
         1},
        {"RR R at 14", {{126, COLOUR_RED}, {112, COLOUR_RED}, {100, COLOUR_RED}}, "RRR", 0},
        {"RR R at 13", {{125, COLOUR_RED}, {112, COLOUR_RED}, {100, COLOUR_RED}}, "", 1},
        {"BRRRB",
         {{148, COLOUR_BLUE}, {136, COLOUR_RED}, {124, COLOUR_RED}, {112, COLOUR_RED},
          {100, COLOUR_BLUE}},
         "BB",
         1},
        {"BBBGGG",
         {{160, COLOUR_BLUE}, {148, COLOUR_BLUE}, {136, COLOUR_BLUE}, {124, COLOUR_GREEN},
          {112, COLOUR_GREEN}, {100, COLOUR_GREEN}},
         "",
         2},
        {"RR", {{112, COLOUR_RED}, {100, COLOUR_RED}}, "RR", 0},
    };
    for (const Case& c : cases) {
        delete train;
        train = new Train(&track);
        stopSounds();
        place(c.carriages);
        train->removeGroupedCarriages();
        EXPECT_EQ(c.left, colours()) << c.name;
        EXPECT_EQ(c.sounds, soundsPlaying(SND_REMOVEDGROUP)) << c.name;
        EXPECT_EQ(c.carriages.size() - std::string(c.left).size(), train->explodedCount())
            << c.name;
        EXPECT_EQ(std::string(c.left).empty() ? TRAIN_EMPTY : TRAIN_RUNNING, train->getState())
            << c.name;
    }
}

TEST_F(TrainTest, TwoRunsInOneFrameGoWithTwoSounds)
{
    place({{172, COLOUR_BLUE}, {160, COLOUR_GREEN}, {148, COLOUR_GREEN}, {136, COLOUR_GREEN},
           {124, COLOUR_YELLOW}, {112, COLOUR_BLUE}, {100, COLOUR_BLUE}, {88, COLOUR_BLUE}});
    // Front to rear B GGG Y BBB: after the push both runs of three go in one frame.
    train->animate(LEVEL_PLAYING);
    EXPECT_EQ("BY", colours());
    EXPECT_EQ(2, soundsPlaying(SND_REMOVEDGROUP));
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
}

TEST_F(TrainTest, ThreeAlikeLeaveTheTrainEmpty)
{
    place({{124, COLOUR_ORANGE}, {112, COLOUR_ORANGE}, {100, COLOUR_ORANGE}});
    train->animate(LEVEL_PLAYING);
    EXPECT_EQ(0u, train->carriageCount());
    EXPECT_EQ(TRAIN_EMPTY, train->getState());
    EXPECT_EQ(3u, train->getRemovedCount());
    // With every carriage removed the train counts as clear of the station.
    EXPECT_TRUE(train->clearedStation());
}

TEST_F(TrainTest, ASpeedCarriageNeverJoinsTheRunBehindItButCanBeginOne)
{
    // Five reds with the middle one, at 124, turned into a speed carriage.
    place({{148, COLOUR_RED}, {136, COLOUR_RED}, {124, COLOUR_RED}, {112, COLOUR_RED},
           {100, COLOUR_RED}});
    Bubble* const speed = train->carriageAt(2)->bubble;
    speed->setType(SFX_SPEED);
    // The speed carriage and the two reds ahead of it form a run and go, but the reds at 112 and
    // 100 behind it are not joined to it, so they stay where they were.
    train->removeGroupedCarriages();
    EXPECT_EQ("RR", colours());
    EXPECT_FLOAT_EQ(112.0f, x(0));
}

TEST_F(TrainTest, CarriagesOnlyMoveWhileTheLevelPlays)
{
    place({{100, COLOUR_RED}});
    const LevelState states[] = {LEVEL_READY, LEVEL_LOST, LEVEL_WON};
    for (LevelState s : states) {
        train->animate(s);
        EXPECT_FLOAT_EQ(100.0f, x(0));
    }
    train->animate(LEVEL_PLAYING);
    EXPECT_FLOAT_EQ(102.0f, x(0));
}

// Colour bombs remove every carriage of the hit carriage's colour, so hitting blue leaves only
// green.
TEST_F(TrainTest, AHitWithinTwelveTakesTheCarriageNearestTheFront)
{
    place({{112, COLOUR_BLUE}, {100, COLOUR_GREEN}});
    Bubble bomb(SFX_COLOUR_BOMB);
    // 10 from the front carriage and 2 from the rear one.
    bomb.setPosition(Point(102.0f, Y));
    EXPECT_TRUE(train->checkCollisionAndAdd(&bomb));
    EXPECT_EQ("G", colours());
    // 12.5 away from the nearest carriage is out of reach.
    Bubble miss(COLOUR_RED, Point(100.0f, Y + 12.5f));
    EXPECT_FALSE(train->checkCollisionAndAdd(&miss));
    EXPECT_EQ(1u, train->carriageCount());
}

// In every case the four carriages end at 94..130: the old span 100..124 widens by 6 at each end
// wherever the new one goes. The bullet's x relative to the hit carriage picks its side, and its y
// of Y + 3 is snapped back onto the track.
TEST_F(TrainTest, InsertedAndHitCarriagesEndTwelveApart)
{
    struct Case {
        const char* name;
        float bulletX;
        const char* order;
        std::vector<float> xs;
    };
    const Case cases[] = {
        // Behind the rear carriage: the new one becomes the rear.
        {"rear from behind", 95.0f, "BRGY", {130, 118, 106, 94}},
        // In front of the front carriage: the new one becomes the front.
        {"front from the front", 129.0f, "YBRG", {130, 118, 106, 94}},
        // Behind the middle carriage: both sides are shoved.
        {"middle from behind", 110.0f, "BRYG", {130, 118, 106, 94}},
        {"middle from the front", 114.0f, "BYRG", {130, 118, 106, 94}},
    };
    for (const Case& c : cases) {
        delete train;
        train = new Train(&track);
        place({{124, COLOUR_BLUE}, {112, COLOUR_RED}, {100, COLOUR_GREEN}});
        Bubble fired(COLOUR_YELLOW, Point(c.bulletX, Y + 3.0f));
        ASSERT_TRUE(train->checkCollisionAndAdd(&fired)) << c.name;
        EXPECT_EQ(c.order, colours()) << c.name;
        for (unsigned int i = 0; i < c.xs.size(); i++) {
            EXPECT_NEAR(c.xs[i], x(i), 1e-4) << c.name << " " << i;
            EXPECT_FLOAT_EQ(Y, train->carriageAt(i)->bubble->getPosition().y);
            EXPECT_EQ(Carriage::ON_TRACK, train->carriageAt(i)->state);
        }
        EXPECT_EQ(0u, train->explodedCount()) << c.name;
    }
}

// The train builds its own bubble for the carriage and starts that one's timer; the fired bubble
// is left untouched.
TEST_F(TrainTest, FiredSpeedBubbleBecomesACarriageWithItsTimerRunning)
{
    place({{100, COLOUR_BLUE}});
    Bubble fired(SFX_SPEED);
    fired.setPosition(Point(95.0f, Y));
    ASSERT_TRUE(train->checkCollisionAndAdd(&fired));
    const Bubble* const added = train->carriageAt(1)->bubble;
    EXPECT_NE(&fired, added);
    EXPECT_TRUE(added->getTimerStarted());
    EXPECT_FALSE(fired.getTimerStarted());
    EXPECT_EQ(SFX_SPEED, added->getType());
}

// Only carriages less than 24 from the bomb go: 112, 100 and 88. A carriage of another train at
// the very same spot is untouched.
TEST_F(TrainTest, BombClearsWhatLiesUnderTwentyFourOfItsOwnTrainOnly)
{
    Track otherTrack;
    loadTrack(otherTrack, "<track><line startpos='0,100' endpos='310,100'/></track>");
    Train other(&otherTrack);
    other.placeCarriage(new Carriage(COLOUR_RED), Point(100.0f, Y));
    place({{136, COLOUR_BLUE}, {124, COLOUR_RED}, {112, COLOUR_GREEN}, {100, COLOUR_YELLOW},
           {88, COLOUR_ORANGE}, {76, COLOUR_BLUE}});
    Bubble bomb(SFX_BOMB);
    bomb.setPosition(Point(100.0f, Y));
    ASSERT_TRUE(train->checkCollisionAndAdd(&bomb));
    // 124 and 76 are exactly 24.0 away and stay.
    EXPECT_EQ("BRB", colours());
    EXPECT_FLOAT_EQ(124.0f, x(1));
    EXPECT_FLOAT_EQ(76.0f, x(2));
    EXPECT_EQ(3u, train->explodedCount());
    EXPECT_EQ(1u, other.carriageCount());
    // The bomb plays its own sound; what is left, BRB, forms no run, so no group sound.
    EXPECT_EQ(1, soundsPlaying(SND_BOMB));
    EXPECT_EQ(0, soundsPlaying(SND_REMOVEDGROUP));
}

TEST_F(TrainTest, BombThatClearsEverythingEmptiesTheTrain)
{
    place({{110, COLOUR_BLUE}, {98, COLOUR_RED}});
    Bubble bomb(SFX_BOMB);
    bomb.setPosition(Point(104.0f, Y));
    ASSERT_TRUE(train->checkCollisionAndAdd(&bomb));
    EXPECT_EQ(TRAIN_EMPTY, train->getState());
}

// Blue, green, rainbow, green, blue with the rainbow now showing green.
TEST_F(TrainTest, ColourBombOnARainbowUsesTheColourItShowsNow)
{
    place({{148, COLOUR_BLUE}, {136, COLOUR_GREEN}, {124, COLOUR_RED}, {112, COLOUR_GREEN},
           {100, COLOUR_BLUE}});
    Carriage* const rainbow = train->carriageAt(2);
    rainbow->bubble->setType(SFX_RAINBOW);
    rainbow->bubble->setColour(COLOUR_GREEN);
    Bubble bomb(SFX_COLOUR_BOMB);
    bomb.setPosition(Point(124.0f, Y + 2.0f));
    // All greens go, the rainbow with them, leaving the two blues.
    ASSERT_TRUE(train->checkCollisionAndAdd(&bomb));
    EXPECT_EQ("BB", colours());
    EXPECT_EQ(1, soundsPlaying(SND_COLOURBOMB));
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
}

// Each factor equals 1 plus the multipliers of the speed bubbles in the rear block: one -1.5 gives
// -0.5, two 0.5 give 2.0. A carriage 13.0 ahead still belongs to the block, 13.5 does not.
TEST_F(TrainTest, SpeedBubblesInTheRearBlockSetTheFactor)
{
    struct Case {
        const char* name;
        std::vector<float> xs;
        std::vector<double> multipliers;
        double factor;
    };
    const Case cases[] = {
        {"none", {124, 112, 100}, {1, 1, 1}, 1.0},
        {"one -1.5", {124, 112, 100}, {1, -1.5, 1}, -0.5},
        {"one 0.5", {124, 112, 100}, {1, 1, 0.5}, 1.5},
        {"two 0.5", {124, 112, 100}, {0.5, 0.5, 1}, 2.0},
        {"13.5 ahead does not count", {125.5, 112, 100}, {-1.5, 1, 1}, 1.0},
        {"13.0 ahead counts", {125, 112, 100}, {-1.5, 1, 1}, -0.5},
    };
    for (const Case& c : cases) {
        delete train;
        train = new Train(&track);
        for (unsigned int i = 0; i < c.xs.size(); i++) {
            Carriage* const carriage = new Carriage(COLOUR_BLUE);
            train->placeCarriage(carriage, Point(c.xs[i], Y));
            if (c.multipliers[i] != 1.0) {
                makeSpeed(carriage, c.multipliers[i]);
            }
        }
        train->updateSpeedMultiplier();
        EXPECT_DOUBLE_EQ(c.factor, train->getSpeedMultiplier()) << c.name;
    }
}

// The block 124, 112, 100 holds the -1.5 carriage, so its factor is -0.5 and at speed 2 all three
// move back 1; the carriage at 160 lies outside the block and stays.
TEST_F(TrainTest, BackwardBlockShovesTheCarriagesBehindItsFront)
{
    place({{160, COLOUR_BLUE}, {124, COLOUR_GREEN}, {112, COLOUR_BLUE}, {100, COLOUR_GREEN}});
    makeSpeed(train->carriageAt(2), -1.5);
    train->animate(LEVEL_PLAYING);
    EXPECT_DOUBLE_EQ(-0.5, train->getSpeedMultiplier());
    EXPECT_FLOAT_EQ(160.0f, x(0));
    EXPECT_FLOAT_EQ(123.0f, x(1));
    EXPECT_FLOAT_EQ(111.0f, x(2));
    EXPECT_FLOAT_EQ(99.0f, x(3));
}

// Factor -0.5 moves both back 1 a frame: after five frames the rear is at 0.5, still on the track.
TEST_F(TrainTest, RearCarriagePushedPastTheStartGoesBack)
{
    place({{17.5f, COLOUR_BLUE}, {5.5f, COLOUR_RED}});
    makeSpeed(train->carriageAt(0), -1.5);
    for (int frame = 0; frame < 5; frame++) {
        train->animate(LEVEL_PLAYING);
    }
    EXPECT_FLOAT_EQ(0.5f, x(1));
    EXPECT_EQ(Carriage::ON_TRACK, train->carriageAt(1)->state);
    EXPECT_EQ(nullptr, train->returnStationedCarriages());
    // The next step would take it below 0, so it stays at 0.5 and is marked as in the station
    // instead.
    train->animate(LEVEL_PLAYING);
    EXPECT_FLOAT_EQ(0.5f, x(1));
    EXPECT_EQ(Carriage::IN_STATION, train->carriageAt(1)->state);
    EXPECT_FALSE(train->clearedStation());
    // Returning hands the carriage over and removes it from the train, so the test deletes it.
    Carriage* const back = train->returnStationedCarriages();
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(COLOUR_RED, back->bubble->getColour());
    EXPECT_EQ(1u, train->carriageCount());
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
    delete back;
    // A speed carriage that goes back turns plain and keeps its colour.
    for (int frame = 0; frame < 20; frame++) {
        train->animate(LEVEL_PLAYING);
    }
    Carriage* const speedBack = train->returnStationedCarriages();
    ASSERT_NE(nullptr, speedBack);
    EXPECT_EQ(SFX_NONE, speedBack->bubble->getType());
    EXPECT_EQ(1.0, speedBack->bubble->getSpeedMultiplier());
    EXPECT_EQ(COLOUR_RED, speedBack->bubble->getColour());
    delete speedBack;
    // Running with no carriage left: every step is a no-op.
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
    EXPECT_TRUE(train->clearedStation());
    train->animate(LEVEL_PLAYING);
    train->removeGroupedCarriages();
    train->updateSpeedMultiplier();
    train->snapBack(train->tailIterator());
    train->rippleMove(train->tailIterator(), DIRECTION_FORWARD, 2.0);
    Bubble fired(COLOUR_RED, Point(0.0f, Y));
    EXPECT_FALSE(train->checkCollisionAndAdd(&fired));
    EXPECT_EQ(nullptr, train->returnStationedCarriages());
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
}

// A push of 2 from 309 would pass the end at 310: the carriage keeps its place and the train is
// off track.
TEST_F(TrainTest, CarriagePushedOffTheEndPutsTheTrainOffTrack)
{
    place({{309.0f, COLOUR_BLUE}});
    train->animate(LEVEL_PLAYING);
    EXPECT_EQ(TRAIN_OFF_TRACK, train->getState());
    EXPECT_FLOAT_EQ(309.0f, x(0));
}

// Exactly 12 from the start does not count as cleared; 12.01 does.
TEST_F(TrainTest, ClearedStationOnlyBeyondTwelveFromTheStart)
{
    place({{12.0f, COLOUR_BLUE}});
    EXPECT_FALSE(train->clearedStation());
    train->carriageAt(0)->bubble->setPosition(Point(12.01f, Y));
    EXPECT_TRUE(train->clearedStation());
}

TEST_F(TrainTest, AddedCarriageStartsAtTheTrackStart)
{
    Carriage* const c = new Carriage(COLOUR_GREEN);
    train->addCarriage(c);
    EXPECT_EQ(TRAIN_RUNNING, train->getState());
    EXPECT_EQ(Carriage::ON_TRACK, c->state);
    EXPECT_FLOAT_EQ(0.0f, c->bubble->getPosition().x);
    EXPECT_FLOAT_EQ(100.0f, c->bubble->getPosition().y);
}

TEST_F(TrainTest, ColourFlagsRecordTheColoursOnTheTrackBeforeTheirUpdate)
{
    // Cleared by hand because the flags are shared across trains and are only ever set here.
    for (bool& flag : bubColors) {
        flag = false;
    }
    place({{200, COLOUR_GREEN}, {150, COLOUR_YELLOW}, {100, COLOUR_ORANGE}});
    // A rainbow due to change, and drawing from blue alone: its update turns it blue.
    Bubble* const rainbow = train->carriageAt(0)->bubble;
    rainbow->setType(SFX_RAINBOW);
    rainbow->setMaxColour(1);
    // A carriage with colour 7 sets none of the five flags, so yellow stays unset.
    train->carriageAt(1)->bubble->setColour(static_cast<Colour>(7));
    // Outside play nothing is recorded.
    train->animate(LEVEL_READY);
    EXPECT_FALSE(bubColors[COLOUR_ORANGE]);
    train->animate(LEVEL_PLAYING);
    // The flags show green, the rainbow's colour before this frame's change, not blue.
    ASSERT_EQ(COLOUR_BLUE, rainbow->getColour());
    EXPECT_TRUE(bubColors[COLOUR_GREEN]);
    EXPECT_FALSE(bubColors[COLOUR_BLUE]);
    EXPECT_TRUE(bubColors[COLOUR_ORANGE]);
    EXPECT_FALSE(bubColors[COLOUR_YELLOW]);
    EXPECT_FALSE(bubColors[COLOUR_RED]);
}

TEST_F(TrainTest, FlyingBubblesLeaveTheListOnceOffScreen)
{
    // One bubble already off screen and one on it; the second is launched with a velocity when
    // added.
    Bubble gone(COLOUR_RED, Point(-50.0f, -50.0f));
    Bubble staying(COLOUR_BLUE, Point(160.0f, 120.0f));
    train->addExplodedCarriage(&gone);
    train->addExplodedCarriage(&staying);
    EXPECT_EQ(COLOUR_BLUE, train->explodedAt(1)->getColour());
    const Point before = train->explodedAt(1)->getPosition();
    const Velocity launch = train->explodedAt(1)->getVelocity();
    train->animateExplosion();
    ASSERT_EQ(1u, train->explodedCount());
    // The bubble after the deleted one still moved in the same frame.
    EXPECT_FLOAT_EQ(static_cast<float>(before.x + launch.x),
                    train->explodedAt(0)->getPosition().x);
    // Every bubble falls off the screen within a few dozen frames.
    for (int frame = 0; frame < 60; frame++) {
        // Flying bubbles still move while the level is not playing, and all fall off within 60
        // frames.
        train->animate(LEVEL_READY);
    }
    EXPECT_EQ(0u, train->explodedCount());
}

TEST_F(TrainTest, RemovingMoreThanTheCursorReachesRemovesOnlyWhatIsThere)
{
    place({{112, COLOUR_BLUE}, {100, COLOUR_RED}});
    // The cursor stands on no carriage until a walk puts it somewhere.
    train->removeCarriageGroup(3);
    EXPECT_EQ(2u, train->carriageCount());
    // Counts of zero and below remove nothing.
    train->removeCarriageGroup(0);
    train->removeCarriageGroup(-2);
    EXPECT_EQ(2u, train->carriageCount());
}

TEST_F(TrainTest, ReadsItsSpeedFromTheTrainElement)
{
    struct Case {
        const char* xml;
        double speed;
    };
    // An empty or missing speed keeps the default 2.0, and "1.25x" reads as 1.25, the number at
    // the start.
    const Case cases[] = {{"<train speed='3.5'/>", 3.5}, {"<train speed=''/>", 2.0},
                          {"<train/>", 2.0}, {"<train speed='1.25x'/>", 1.25}};
    for (const Case& c : cases) {
        Train t(&track);
        loadFromXml(t, c.xml);
        EXPECT_EQ(c.speed, t.getSpeed()) << c.xml;
    }
}
