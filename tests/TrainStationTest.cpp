/*
 * Tests the station that keeps a queue of carriages, the carriage factory, and a train on a track,
 * both loaded from one train element. Each animate while the level plays moves the train and
 * releases the next queued carriage at the track start once the rear carriage is more than 12
 * along. Carriages that run back past the start re-enter the front of the queue and leave again
 * first. The fixture resets game state, loads the bubble theme, silences sounds and seeds rand, so
 * runs that draw random speed or rainbow bubbles repeat exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/General.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/TestSupport.h"
#include "world/Track.h"
#include "world/TrainStation.h"

// One horizontal line from x 0 to 300 at y 100, so the tests read progress from x alone.
static const char* const STRAIGHT =
    "<track><line startpos='0,100' endpos='300,100'/></track>";

class TrainStationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        loadBubbleTheme();
        stopSounds();
        // Fixed seed: the loops below that redraw speed bubbles until one has a given multiplier
        // depend on the same random sequence each run.
        srand(3);
    }
    // Sounds still playing would otherwise be counted by the next test's soundsPlaying checks.
    void TearDown() override { stopSounds(); }

    static void load(TrainStation& s, const std::string& xml)
    {
        loadFromXml(s, xml);
    }
    // The speed text is pasted raw into the opening tag, so it must carry its own leading space: "
    // speed='3'" gives "<train speed='3'>".
    static std::string train(const char* track, const char* carriages, const char* speed = "")
    {
        return std::string("<train") + speed + ">" + track + carriages + "</train>";
    }
    // Needs at least one carriage on the train; index carriageCount() - 1 is the rear, the one
    // nearest the track start.
    static float rearX(const TrainStation& s)
    {
        Train* const t = s.getTrain();
        return t->carriageAt(t->carriageCount() - 1)->bubble->getPosition().x;
    }

    TempTree tree;
};

// Besides the default 30-carriage queue, a bare station consumes neither mouse nor key input and
// is visible but not active.
TEST_F(TrainStationTest, FreshStationHoldsThirtyCarriagesAndAnEmptyTrain)
{
    TrainStation s;
    EXPECT_EQ(30u, s.getCarriageFactory()->count());
    EXPECT_EQ(3, s.getCarriageFactory()->getMaxColours());
    EXPECT_EQ(TRAIN_EMPTY, s.getTrainState());
    EXPECT_FALSE(s.isStationEmpty());
    EXPECT_FLOAT_EQ(0.0f, s.getTrack()->getTrackStartPosition().x);
    EXPECT_FALSE(s.mouseDown(10, 10));
    EXPECT_FALSE(s.keyPress(SDLK_a, KMOD_NONE, 0));
    EXPECT_FALSE(s.getActive());
    EXPECT_TRUE(s.getVisible());
    // The widget's parameterless animate releases nothing: the queue still holds all 30
    // afterwards.
    s.IWidget::animate();
    EXPECT_EQ(30u, s.getCarriageFactory()->count());
}

TEST_F(TrainStationTest, LoadReadsSpeedTrackAndCarriages)
{
    TrainStation s;
    // A carriage element with number 0 adds nothing, and counts expand in file order: 3 red then 2
    // green makes 5.
    load(s, train(STRAIGHT,
                  "<carriages><carriage type='red' number='3'/><carriage type='blue' number='0'/>"
                  "<carriage type='green' number='2'/></carriages>",
                  " speed='3'"));
    EXPECT_EQ(3.0, s.getTrain()->getSpeed());
    EXPECT_FLOAT_EQ(100.0f, s.getTrack()->getTrackStartPosition().y);
    CarriageFactory* const f = s.getCarriageFactory();
    ASSERT_EQ(5u, f->count());
    const Colour expected[] = {COLOUR_RED, COLOUR_RED, COLOUR_RED, COLOUR_GREEN, COLOUR_GREEN};
    for (unsigned int i = 0; i < 5; i++) {
        EXPECT_EQ(expected[i], f->at(i)->bubble->getColour());
    }
}

TEST_F(TrainStationTest, NothingLeavesUnlessTheLevelPlays)
{
    TrainStation s;
    load(s, train(STRAIGHT, "<carriages><carriage type='red' number='4'/></carriages>"));
    const LevelState states[] = {LEVEL_READY, LEVEL_LOST, LEVEL_WON};
    for (LevelState state : states) {
        s.animate(state);
        EXPECT_EQ(4u, s.getCarriageFactory()->count());
        EXPECT_EQ(TRAIN_EMPTY, s.getTrainState());
    }
    // The first playing frame releases a carriage and leaves it at x 0, so the released carriage
    // is not pushed in the frame it appears.
    s.animate(LEVEL_PLAYING);
    EXPECT_EQ(3u, s.getCarriageFactory()->count());
    EXPECT_EQ(TRAIN_RUNNING, s.getTrainState());
    EXPECT_FLOAT_EQ(0.0f, rearX(s));
}

// At speed 2 the rear goes 0, 2, ... 12 in six pushes, and 12 is not beyond 12, so the seventh
// push to 14 triggers the next release: releases fall 7 frames apart, on frames 1, 8, 15 and 22.
TEST_F(TrainStationTest, NextCarriageLeavesOnceTheRearIsBeyondTwelve)
{
    TrainStation s;
    load(s, train(STRAIGHT,
                  "<carriages><carriage type='red'/><carriage type='blue'/>"
                  "<carriage type='green'/><carriage type='yellow'/></carriages>"));
    // released[n] records the frame on which the train grew from n to n + 1 carriages.
    int released[4] = {0, 0, 0, 0};
    for (int frame = 1; frame <= 30; frame++) {
        const unsigned int before = s.getTrain()->carriageCount();
        s.animate(LEVEL_PLAYING);
        if (s.getTrain()->carriageCount() > before) {
            released[before] = frame;
        }
        if (frame == 9) {
            // Released 14 behind the first, the next frame's push closes it to 12.
            EXPECT_FLOAT_EQ(2.0f, rearX(s));
            EXPECT_FLOAT_EQ(14.0f, s.getTrain()->carriageAt(0)->bubble->getPosition().x);
        }
    }
    EXPECT_EQ(1, released[0]);
    EXPECT_EQ(8, released[1]);
    EXPECT_EQ(15, released[2]);
    EXPECT_EQ(22, released[3]);
    EXPECT_TRUE(s.isStationEmpty());
}

TEST_F(TrainStationTest, BombThatEmptiesTheTrainLetsTheNextCarriageOut)
{
    TrainStation s;
    load(s, train(STRAIGHT, "<carriages><carriage type='red'/><carriage type='blue' number='3'/>"
                            "</carriages>"));
    // Ten frames give releases on frames 1 and 8; by frame 10 the front is at 16 and the rear 12
    // behind it at 4.
    for (int frame = 0; frame < 10; frame++) {
        s.animate(LEVEL_PLAYING);
    }
    ASSERT_EQ(2u, s.getTrain()->carriageCount());
    Bubble bomb(SFX_BOMB);
    bomb.setPosition(s.getTrain()->carriageAt(0)->bubble->getPosition());
    // The rear lies 12 from the bomb, inside the 24 a bomb clears, so both carriages go and the
    // train empties.
    ASSERT_TRUE(s.checkCollisionAndAdd(&bomb));
    EXPECT_EQ(TRAIN_EMPTY, s.getTrainState());
    // An empty train releases straight away, without waiting for a rear beyond 12.
    s.animate(LEVEL_PLAYING);
    EXPECT_EQ(1u, s.getTrain()->carriageCount());
    EXPECT_EQ(TRAIN_RUNNING, s.getTrainState());
    EXPECT_EQ(1u, s.getCarriageFactory()->count());
}

TEST_F(TrainStationTest, BackwardBlockRunsIntoTheStationAndLeavesAgainFirst)
{
    TrainStation s;
    load(s, train(STRAIGHT,
                  "<carriages><carriage type='red'/><carriage type='blue'/>"
                  "<carriage type='green'/><carriage type='yellow' number='2'/></carriages>"));
    // Fifteen frames release three carriages, on frames 1, 8 and 15, leaving the two yellow ones
    // queued.
    for (int frame = 0; frame < 15; frame++) {
        s.animate(LEVEL_PLAYING);
    }
    Train* const t = s.getTrain();
    ASSERT_EQ(3u, t->carriageCount());
    // The middle carriage turns into a speed carriage of -1.5: the block runs back at 1.
    Carriage* const middle = t->carriageAt(1);
    const Point spot = middle->bubble->getPosition();
    // Each new speed bubble draws its multiplier from rand; with the fixture's seed the loop ends
    // on a -1.5 one.
    do {
        delete middle->bubble;
        middle->bubble = new Bubble(SFX_SPEED);
    } while (middle->bubble->getSpeedMultiplier() != -1.5);
    // The replacement bubble does not carry the old one's position, so it is put back on the
    // carriage's spot.
    middle->bubble->setPosition(spot);
    Carriage* const rear = t->carriageAt(2);
    CarriageFactory* const f = s.getCarriageFactory();
    int frames = 0;
    // The queue held 2, so reaching 3 means one carriage came back; the frame cap keeps a failure
    // from looping forever. The tolerance of 0.01 under 12 allows float rounding in the gap check.
    while (f->count() < 3 && frames < 200) {
        s.animate(LEVEL_PLAYING);
        frames++;
        for (unsigned int i = 0; i + 1 < t->carriageCount(); i++) {
            const float gap = t->carriageAt(i)->bubble->getPosition().x -
                              t->carriageAt(i + 1)->bubble->getPosition().x;
            EXPECT_GE(gap, 11.99f) << frames;
        }
    }
    ASSERT_EQ(3u, f->count());
    // The rear carriage is the first to pass the start and goes to the front of the queue, ahead
    // of the yellow ones.
    EXPECT_EQ(rear, f->at(0));
    EXPECT_EQ(2u, t->carriageCount());
    while (f->count() < 4 && frames < 400) {
        s.animate(LEVEL_PLAYING);
        frames++;
    }
    ASSERT_EQ(4u, f->count());
    // The middle carriage returns later and is placed ahead of the rear one, so the last carriage
    // back is the first to leave.
    EXPECT_EQ(middle, f->at(0));
    EXPECT_EQ(rear, f->at(1));
    // Returning turns the speed carriage into a plain bubble.
    EXPECT_EQ(SFX_NONE, middle->bubble->getType());
    EXPECT_EQ(COLOUR_RED, middle->bubble->getColour());
    // Only the front carriage is left; running forward again, the returned ones go first.
    while (t->carriageCount() < 2 && frames < 600) {
        s.animate(LEVEL_PLAYING);
        frames++;
    }
    // Comparing pointers shows the same carriage objects are released again, not copies.
    EXPECT_EQ(middle, t->carriageAt(1));
    while (t->carriageCount() < 3 && frames < 800) {
        s.animate(LEVEL_PLAYING);
        frames++;
    }
    EXPECT_EQ(rear, t->carriageAt(2));
}

TEST_F(TrainStationTest, LastCarriagesRemovedLeaveTheStationFinished)
{
    TrainStation s;
    load(s, train(STRAIGHT, "<carriages><carriage type='red' number='3'/></carriages>"));
    // Releases on frames 1, 8 and 15; frame 16's push closes the last gap to 12, making three
    // touching reds that are removed in that frame.
    for (int frame = 0; frame < 16; frame++) {
        s.animate(LEVEL_PLAYING);
    }
    EXPECT_EQ(TRAIN_EMPTY, s.getTrainState());
    EXPECT_TRUE(s.isStationEmpty());
    EXPECT_EQ(1, soundsPlaying(SND_REMOVEDGROUP));
    EXPECT_EQ(3u, s.getTrain()->getRemovedCount());
}

// Each case has a missing or repeated track or carriages element; loading must exit with code 1
// and leave exactly the message and a newline in log.txt.
TEST(TrainStationDeathTest, TrainElementsNeedOneTrackAndOneCarriages)
{
    struct Case {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"<train><carriages><carriage type='red'/></carriages></train>",
         "Train: Need a track for a train"},
        {"<train><track><line startpos='0,0' endpos='9,0'/></track>"
         "<track><line startpos='0,0' endpos='9,0'/></track>"
         "<carriages><carriage type='red'/></carriages></train>",
         "Train: Need a track for a train"},
        {"<train><track><line startpos='0,0' endpos='9,0'/></track></train>",
         "Train: Need carriages for a train"},
        {"<train><track><line startpos='0,0' endpos='9,0'/></track>"
         "<carriages/><carriages/></train>",
         "Train: Need carriages for a train"},
    };
    for (const Case& c : cases) {
        // This test has no fixture, so each case sets up its own TempTree and game state.
        TempTree tree;
        resetGameState();
        EXPECT_EXIT(
            {
                TrainStation s;
                loadFromXml(s, c.xml);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "")
            << c.xml;
        EXPECT_EQ(std::string(c.message) + "\n", readFile("log.txt")) << c.xml;
    }
}

// A long run with many fired bubbles of every kind, checking after every frame that
// carriages are neither lost nor duplicated, never overlap, and keep to the five colours.
TEST_F(TrainStationTest, LongRandomRunKeepsEveryCarriageAccountedFor)
{
    // Its own seed so this run, with its thousands of rand draws, repeats exactly.
    srand(20240601);
    TrainStation s;
    // A 4000-long track at speed 1 leaves room for thousands of frames before any carriage can run
    // off the end.
    load(s, train("<track><line startpos='0,120' endpos='4000,120'/></track>",
                  "<carriages random='1' colour-num='4' carriage-num='160'>"
                  "<carriage type='SFX_RAINBOW' special='true' number='6'/>"
                  "<carriage type='SFX_SPEED' special='true' number='6'/></carriages>",
                  " speed='1'"));
    Train* const t = s.getTrain();
    CarriageFactory* const f = s.getCarriageFactory();
    // Baseline for the invariant checked each frame: initial plus inserted equals queued plus on
    // track plus removed.
    const unsigned int initial = f->count();
    unsigned int inserted = 0;
    int fired = 0;
    int hits = 0;
    int frame = 0;
    int returns = 0;
    for (; frame < 6000 && s.getTrainState() != TRAIN_OFF_TRACK; frame++) {
        if (frame % 4 == 0 && t->carriageCount() > 0) {
            // Out of 20: 14 plain colours, 2 rainbow, 2 speed, 1 bomb and 1 colour bomb.
            const int kind = rand() % 20;
            Bubble* b;
            if (kind < 14) {
                b = new Bubble(static_cast<Colour>(rand() % 5));
            } else if (kind < 16) {
                b = new Bubble(SFX_RAINBOW);
                b->setMaxColour(7);
            } else if (kind < 18) {
                b = new Bubble(SFX_SPEED);
                b->setMaxColour(9);
            } else if (kind == 18) {
                b = new Bubble(SFX_BOMB);
            } else {
                b = new Bubble(SFX_COLOUR_BOMB);
            }
            const Point target = t->carriageAt(rand() % t->carriageCount())->bubble->getPosition();
            // Offsets of -10..10 in x and -3..3 in y from a random carriage, so most shots land
            // within reach and some miss.
            b->setPosition(Point(target.x + (rand() % 21 - 10), target.y + (rand() % 7 - 3)));
            fired++;
            if (s.checkCollisionAndAdd(b)) {
                hits++;
                // Bombs count as hits but add no carriage, so only other kinds raise the expected
                // total.
                if (b->getType() != SFX_BOMB && b->getType() != SFX_COLOUR_BOMB) {
                    inserted++;
                }
            }
            // The test keeps ownership of its bullet; a carriage added from it has a bubble of its
            // own.
            delete b;
        }
        // The level's order: bullets are offered after the stations' step of the frame.
        for (bool& flag : bubColors) {
            flag = false;
        }
        bubColorsSetup = false;
        const unsigned int queuedBefore = f->count();
        s.animate(LEVEL_PLAYING);
        bubColorsSetup = true;
        // Releases only shrink the queue during animate, so any growth means a carriage returned
        // from the track.
        if (f->count() > queuedBefore) {
            returns++;
        }
        // Fake time moves on each frame so time-driven bubble behaviour runs as in play.
        advanceFakeClock(33);
        ASSERT_EQ(initial + inserted, f->count() + t->carriageCount() + t->getRemovedCount())
            << "frame " << frame;
        // Pointers of queued and on-track carriages together; after sorting, adjacent_find spots
        // any carriage listed twice.
        std::vector<const void*> seen;
        for (unsigned int i = 0; i < f->count(); i++) {
            seen.push_back(f->at(i));
        }
        for (unsigned int i = 0; i < t->carriageCount(); i++) {
            const Carriage* const c = t->carriageAt(i);
            seen.push_back(c);
            ASSERT_GE(c->bubble->getColour(), 0);
            ASSERT_LT(c->bubble->getColour(), NUM_COLOURS) << "frame " << frame;
            if (i > 0) {
                const double gap =
                    Carriage::distance(t->carriageAt(i - 1)->bubble->getPosition(),
                                       c->bubble->getPosition());
                ASSERT_GE(gap, 12.0 - 0.01) << "frame " << frame << " carriage " << i;
            }
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end())
            << "frame " << frame << ": a carriage both queued and on the track, or twice";
    }
    // Lower bounds that show the run really exercised hits, removals and returns rather than
    // ending early.
    EXPECT_GT(frame, 3000);
    EXPECT_GT(hits, 500);
    EXPECT_GT(t->getRemovedCount(), 100u);
    EXPECT_GT(returns, 0);
    EXPECT_EQ(std::string::npos, readFile("log.txt").find("Moving Carriage Failed"));
    std::printf("frames %d, fired %d, hits %d, inserted %u, removed %u, queued %u, on track %u\n",
                frame, fired, hits, inserted, t->getRemovedCount(), f->count(),
                t->carriageCount());
}

// Draws a station on a curved track mid-run, a bullet on its way and then the same train
// just after the bullet joined it. Set QUENDREL_SCREENSHOT_DIR to keep the two pictures.
TEST_F(TrainStationTest, DrawsItsTrackThenItsTrainAndTheBubblesFlyingOff)
{
    SDL_Surface* const screen = testScreen();
    TrainStation s;
    // A line, an anticlockwise half circle of radius 60 around 120,140, and a line back along y
    // 80. Colours come in pairs, so no three alike touch and nothing is removed while the train
    // fills.
    load(s, train("<track colour='#C0C0C0'><line startpos='20,200' endpos='120,200'/>"
                  "<arc startpos='120,200' endpos='120,80' centre='120,140' "
                  "rotation='anticlockwise'/>"
                  "<line startpos='120,80' endpos='20,80'/></track>",
                  "<carriages><carriage type='blue' number='2'/><carriage type='red' number='2'/>"
                  "<carriage type='green' number='2'/><carriage type='yellow' number='2'/>"
                  "<carriage type='orange' number='2'/><carriage type='blue' number='2'/>"
                  "<carriage type='red' number='2'/><carriage type='green' number='2'/>"
                  "</carriages>",
                  " speed='2'"));
    // At speed 2 carriages leave every 7 frames, so 110 frames release all 16.
    for (int frame = 0; frame < 110; frame++) {
        s.animate(LEVEL_PLAYING);
    }
    Train* const t = s.getTrain();
    ASSERT_GT(t->carriageCount(), 10u);
    const char* const folder = std::getenv("QUENDREL_SCREENSHOT_DIR");
    // A green bullet just outside the curve, next to a carriage on it.
    const unsigned int target = 3;
    const Point aim = t->carriageAt(target)->bubble->getPosition();
    // Offset (9, -3) puts the bullet within the 12 a hit needs.
    Bubble bullet(COLOUR_GREEN, Point(aim.x + 9.0f, aim.y - 3.0f));
    SDL_FillRect(screen, nullptr, 0);
    s.draw(screen);
    bullet.draw(screen);
    if (folder) {
        SDL_SaveBMP(screen, (std::string(folder) + "/station-before.bmp").c_str());
    }
    ASSERT_TRUE(s.checkCollisionAndAdd(&bullet));
    SDL_FillRect(screen, nullptr, 0);
    s.draw(screen);
    if (folder) {
        SDL_SaveBMP(screen, (std::string(folder) + "/station-after.bmp").c_str());
    }
    // The centre pixel of every carriage must show its colour's graphic, proving the train is
    // drawn over the track and at the positions after the insertion.
    for (unsigned int i = 0; i < t->carriageCount(); i++) {
        const Carriage* const c = t->carriageAt(i);
        const Point p = c->bubble->getPosition();
        // Indexed by the Colour value in the order blue, red, green, yellow, orange.
        static const GfxRes graphics[] = {GFX_BUBBLE_BLUE, GFX_BUBBLE_RED, GFX_BUBBLE_GREEN,
                                          GFX_BUBBLE_YELLOW, GFX_BUBBLE_ORANGE};
        EXPECT_EQ(bubbleGraphicColour(graphics[c->bubble->getColour()]),
                  getPixel(screen, static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f)))
            << i;
    }
    // The track shows where no carriage covers it, in the colour of the file.
    EXPECT_EQ(SDL_MapRGB(screen->format, 0xC0, 0xC0, 0xC0), getPixel(screen, 60, 80));
}
