/*
 * Drives Level end to end. Each level is written as XML into a temporary tree, read through
 * Level::load, and then either inspected directly or pushed onto winman and run frame by frame
 * with simulated handheld buttons. The tests cover firing and reload timing, the in-flight bullet
 * cap, turning and swapping the cannon, clearing a run of carriages to win, running off a track to
 * lose, the level clock and pausing, deleting bullets off-screen, bad key codes, polling, and
 * drawing. Fatal loading errors run as death tests that expect exit code 1 and an exact log.txt.
 * Global state such as Options, LevelTimer, Log and the playing sounds is reset around every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Handheld.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/LevelFixture.h"
#include "world/Level.h"
#include "world/LevelTimer.h"

namespace {

// One cannon supply: fifty red bullets.
const char* const RED_SUPPLY =
    "<bullets colour-num=\"0\"><bullet type=\"red\" number=\"50\"/></bullets>";

// A station out of the cannon's way: a long track down the left edge, many carriages.
std::string sideStation()
{
    return stationXml("10,10", "10,230", "<carriage type=\"blue\" number=\"20\"/>", 2.0);
}

class LevelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // State is reset before the theme is loaded, and sounds are stopped so that each test's
        // soundsPlaying counts start from zero.
        resetGameState();
        loadBubbleTheme();
        stopSounds();
        GP2X_MouseOff();
    }
    void TearDown() override
    {
        stopSounds();
        // Resetting again keeps settings a test changed, such as the Options key codes, from
        // reaching the next test.
        resetGameState();
    }

    // A level read from a file of the tree, as the game reads its levels.
    Level* loadLevel(const std::string& xml)
    {
        // The logs show the directory and name that load receives joined as "../levels/test.xml".
        tree.write("levels/test.xml", xml);
        // The caller owns the level. Tests that only load it delete it themselves.
        Level* const level = new Level(testScreen());
        level->load("../levels/", "test.xml");
        return level;
    }

    // A level read from a file and put on the stack, so that frames reach it as they reach
    // the game.
    Level* playLevel(const std::string& xml)
    {
        Level* const level = loadLevel(xml);
        // The level goes onto winman before it starts, because runFrames reaches the level only
        // through the stack.
        winman->push(level);
        level->startLevel();
        return level;
    }

    TempTree tree;
};

TEST_F(LevelTest, ASmallLevelFileLoadsReadyToStart)
{
    Level* const level = loadLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY)
            + cannonXml("pos=\"60,230\" bulletspeed=\"4\" bulletreloadtime=\"100\"", RED_SUPPLY),
        sideStation()));
    EXPECT_EQ(level->getState(), LEVEL_READY);
    EXPECT_EQ(level->getNum(), 0);
    EXPECT_TRUE(level->getActive());
    EXPECT_EQ(level->getCannonCount(), 2);
    EXPECT_EQ(level->getStationCount(), 1);
    // Cannons are indexed in file order, so index 1 is the second cannon, with speed 4.
    EXPECT_EQ(level->getCannon(1)->getBulletSpeed(), 4u);
    EXPECT_FALSE(level->getStation(0)->isStationEmpty());
    level->setNum(4);
    level->startLevel();
    EXPECT_EQ(level->getState(), LEVEL_PLAYING);

    // loading again makes the level anew
    level->load("../levels/", "test.xml");
    EXPECT_EQ(level->getState(), LEVEL_READY);
    EXPECT_EQ(level->getNum(), 0);
    EXPECT_EQ(level->getCannonCount(), 2);
    delete level;
}

TEST_F(LevelTest, HoldingTheFireKeyFiresAgainAfterEachReload)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation()));
    Handheld::pressButton(Handheld::BUTTON_X);
    runFrames(1);
    EXPECT_EQ(level->getBulletCount(), 1);
    EXPECT_EQ(soundsPlaying(SND_FIREBULLET), 1);
    // the 16th frame after the shot is the first more than 500 ms later (528 ms): it
    // reloads after its key poll, and the frame after it fires
    runFrames(16);
    EXPECT_EQ(level->getBulletCount(), 1);
    // Frames are 33 ms apart. After 15 frames only 495 ms have passed, which is not more than 500,
    // so the reload comes in the 16th frame at 528 ms and the second shot comes one frame later.
    runFrames(1);
    EXPECT_EQ(level->getBulletCount(), 2);
    Handheld::releaseButton(Handheld::BUTTON_X);
    runFrames(40);
    EXPECT_EQ(level->getBulletCount(), 0); // both have flown off the top
    EXPECT_EQ(level->getState(), LEVEL_PLAYING);
}

TEST_F(LevelTest, NeverMoreThanElevenBulletsAreInFlight)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"1\" bulletreloadtime=\"0\"", RED_SUPPLY),
        sideStation()));
    Handheld::pressButton(Handheld::BUTTON_X);
    int mostInFlight = 0;
    // With no reload time, frames 0 and 1 show one bullet, frame 2 shows two, and so on, reaching
    // 11 at frame 20 and staying there. At speed 1 none of them leaves the screen within 40
    // frames.
    for (int frame = 0; frame < 40; frame++) {
        runFrames(1);
        const int inFlight = level->getBulletCount();
        // one shot every other frame: the reload waits for a tick after the shot
        EXPECT_EQ(inFlight, std::min(frame / 2 + 1, 11)) << "frame " << frame;
        mostInFlight = std::max(mostInFlight, inFlight);
    }
    EXPECT_EQ(mostInFlight, Level::MAX_BULLETS_IN_FLIGHT);
    // The cannon itself is ready to fire. The level's cap is what holds the shot back.
    EXPECT_TRUE(level->getCannon(0)->canFireBullet()); // the eleventh shot waits, loaded
    EXPECT_FALSE(level->canFireBullet());
}

TEST_F(LevelTest, TheHeldKeysTurnAndSwapTheFirstCannon)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY)
            + cannonXml("pos=\"60,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation()));
    Cannon* const first = level->getCannon(0);
    Handheld::pressButton(Handheld::BUTTON_LEFT);
    runFrames(10);
    // Each frame with LEFT held turns the first cannon π/60, so 10 frames give 10·π/60 while the
    // second cannon stays at 0.
    EXPECT_NEAR(first->getAngle(), 10 * M_PI / 60.0, 1e-5);
    EXPECT_EQ(level->getCannon(1)->getAngle(), 0.0f);

    // left and right together: one step each way, each with its sound
    stopSounds();
    Handheld::pressButton(Handheld::BUTTON_RIGHT);
    runFrames(1);
    EXPECT_NEAR(first->getAngle(), 10 * M_PI / 60.0, 1e-5);
    EXPECT_EQ(soundsPlaying(SND_CANNONMOVE), 2);
    Handheld::releaseButton(Handheld::BUTTON_LEFT);
    Handheld::releaseButton(Handheld::BUTTON_RIGHT);

    // The swap on B happens once per press: holding it for five frames leaves the pair swapped
    // exactly once, and canBulletSwap stays false while the key is down.
    Bullet* const loaded = first->peakNextBullet();
    Bullet* const waiting = first->getWaitingBullet();
    Handheld::pressButton(Handheld::BUTTON_B);
    runFrames(5);
    EXPECT_EQ(first->peakNextBullet(), waiting); // held for five frames, swapped once
    EXPECT_EQ(first->getWaitingBullet(), loaded);
    EXPECT_FALSE(first->canBulletSwap());
}

TEST_F(LevelTest, ABulletOfTheColourOfAPairRemovesAllThreeAndWinsAnEmptiedLevel)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        stationXml("160,0", "160,200", "<carriage type=\"red\" number=\"2\"/>", 2.0)));
    Train* const train = level->getStation(0)->getTrain();
    Handheld::pressButton(Handheld::BUTTON_X);
    runFrames(1);
    Handheld::releaseButton(Handheld::BUTTON_X);
    int frames = 1;
    // Waiting is capped at 60 frames, so a missed shot fails the ASSERT instead of looping
    // forever.
    while (level->getBulletCount() > 0 && frames < 60) {
        runFrames(1);
        frames++;
    }
    ASSERT_EQ(level->getBulletCount(), 0) << "the bullet never hit";
    // The bullet has joined the train as a third carriage, but the level is still playing until
    // the train's next step.
    EXPECT_EQ(train->carriageCount(), 3u);
    EXPECT_EQ(level->getState(), LEVEL_PLAYING);

    runFrames(1); // the train removes the run in its next step
    EXPECT_EQ(train->carriageCount(), 0u);
    EXPECT_EQ(train->explodedCount(), 3u);
    EXPECT_EQ(level->getStation(0)->getTrainState(), TRAIN_EMPTY);
    EXPECT_TRUE(level->getStation(0)->isStationEmpty());
    EXPECT_EQ(level->getState(), LEVEL_WON);
    // Winning plays its own sound once and never the game-over sound.
    EXPECT_EQ(soundsPlaying(SND_GAMEWON), 1);
    EXPECT_EQ(soundsPlaying(SND_GAMEOVER), 0);
}

TEST_F(LevelTest, ACarriageRunningOffItsTrackLosesTheLevelOnce)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation() + stationXml("200,10", "200,40", "<carriage type=\"green\" number=\"5\"/>",
                                   2.0)));
    int frames = 0;
    while (level->getState() == LEVEL_PLAYING && frames < 100) {
        runFrames(1);
        frames++;
    }
    EXPECT_EQ(level->getState(), LEVEL_LOST);
    EXPECT_EQ(level->getStation(0)->getTrainState(), TRAIN_RUNNING);
    EXPECT_EQ(level->getStation(1)->getTrainState(), TRAIN_OFF_TRACK);
    EXPECT_EQ(soundsPlaying(SND_GAMEOVER), 1);
    // Once the level is lost, sixty frames with fire held must change nothing. The clock, the
    // bullet count and the single game-over sound all stay the same.
    const unsigned int time = LevelTimer::Instance()->getTime();
    Handheld::pressButton(Handheld::BUTTON_X);
    runFrames(60);
    EXPECT_EQ(level->getState(), LEVEL_LOST);
    EXPECT_EQ(soundsPlaying(SND_GAMEOVER), 1);
    EXPECT_EQ(LevelTimer::Instance()->getTime(), time); // the clock stands still
    EXPECT_EQ(level->getBulletCount(), 0);              // and nothing fires
}

TEST_F(LevelTest, TheClockCountsWholeSecondsOfPlayOnly)
{
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        stationXml("10,10", "10,230", "<carriage type=\"blue\" number=\"1\"/>", 0.1)));
    LevelTimer* const timer = LevelTimer::Instance();
    // Frame n runs at (n−1)·33 ms, so frame 31 is at 990 ms, still 0 seconds, and frame 32 is at
    // 1023 ms, which makes 1.
    runFrames(31); // the last of them at 990 ms
    EXPECT_EQ(timer->getTime(), 0u);
    runFrames(1);
    EXPECT_EQ(timer->getTime(), 1u);
    // Frame 120 is at 119·33 = 3927 ms, so 3 whole seconds.
    runFrames(88); // the last at 3927 ms
    EXPECT_EQ(timer->getTime(), 3u);

    // paused: neither the clock nor the trains move
    level->setActive(false);
    // A carriage's y position stands for train movement: it must not change while the level is
    // paused.
    const Bubble* const carriage = level->getStation(0)->getTrain()->carriageAt(0)->bubble;
    const float carriageY = carriage->getPosition().y;
    runFrames(300);
    EXPECT_EQ(timer->getTime(), 3u);
    EXPECT_EQ(carriage->getPosition().y, carriageY);
    // the first playing frame after the pause counts the paused time in
    level->setActive(true);
    runFrames(1);
    // That is frame 421, at 420·33 = 13860 ms, so 13 seconds, because the 300 paused frames are
    // counted in.
    EXPECT_EQ(timer->getTime(), 13u);
}

struct FlightCase {
    Point start;
    double dx;
    double dy;
    // The bullet stays through this many animate steps and is gone after the next one.
    int framesKept; // frames after which the bullet is still in flight
};

TEST_F(LevelTest, BulletsWhollyOffTheScreenAreDeleted)
{
    // Loaded but never started: animate is called directly, without runFrames.
    Level* const level = loadLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation()));
    // the radius is 6: a centre 6 beyond an edge still touches the screen, 7 does not
    const FlightCase cases[] = {
        {Point(-4.0f, 100.0f), -1.0, 0.0, 2},
        {Point(324.0f, 100.0f), 1.0, 0.0, 2},
        {Point(100.0f, -3.0f), 0.0, 1.0, 3},
        {Point(100.0f, 245.0f), 0.0, -1.0, 1},
    };
    for (const FlightCase& c : cases) {
        Bullet* const bullet = new Bullet(COLOUR_RED);
        bullet->bubble->setPosition(c.start);
        bullet->dx = c.dx;
        bullet->dy = c.dy;
        level->bulletFired(bullet);
        Bullet* const follower = new Bullet(COLOUR_BLUE);
        follower->bubble->setPosition(Point(160.0f, 120.0f));
        follower->dy = 1.0;
        level->bulletFired(follower);
        for (int frame = 1; frame <= c.framesKept + 1; frame++) {
            level->animate();
            const bool kept = frame <= c.framesKept;
            EXPECT_EQ(level->getBulletCount(), kept ? 2 : 1) << c.start.x << "," << c.start.y;
        }
        // the follower of a deleted bullet still moved in that frame
        EXPECT_FLOAT_EQ(follower->bubble->getPosition().y, 120.0f - (c.framesKept + 1));
        // Rebuilding the level between cases clears the follower and any bullet still in flight.
        level->initialise();
        level->load("../levels/", "test.xml");
    }
    delete level;
}

TEST_F(LevelTest, KeysOutsideTheKeyStateArrayAndAMissingArrayAreHarmless)
{
    // A code far past the end of the key-state array, a negative code, and a code one past the
    // last index are all ignored without firing or turning.
    Options::Instance()->setFireKey(5000);
    Options::Instance()->setCannonLeftKey(-7);
    Options::Instance()->setCannonRightKey(GP2X_KEYSTATE_COUNT);
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation()));
    Handheld::pressButton(Handheld::BUTTON_X);
    Handheld::pressButton(Handheld::BUTTON_LEFT);
    runFrames(3);
    EXPECT_EQ(level->getBulletCount(), 0);
    EXPECT_EQ(level->getCannon(0)->getAngle(), 0.0f);

    Log::Instance()->restartRun();
    // A null key-state array is logged once, and pollKeyStates still reports true.
    level->keyStates = nullptr;
    EXPECT_TRUE(level->pollKeyStates());
    EXPECT_EQ(readFile("log.txt"), "KeyStates NULL\n");
}

TEST_F(LevelTest, PollingAnswersByActivityAndState)
{
    Level* const level = loadLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY),
        sideStation()));
    // Polling reports false until startLevel and true afterwards, even while paused. A paused
    // level takes no mouse or key input.
    EXPECT_FALSE(level->pollKeyStates()); // waiting to start
    level->startLevel();
    EXPECT_TRUE(level->pollKeyStates());
    level->setActive(false);
    EXPECT_TRUE(level->pollKeyStates());
    EXPECT_FALSE(level->mouseDown(10, 10));
    EXPECT_FALSE(level->keyPress(SDLK_x, KMOD_NONE, 0));
    delete level;
}

static Uint32 pixelAt(SDL_Surface* surface, const int x, const int y)
{
    return getPixel(surface, x, y);
}

static bool anyPixelOf(SDL_Surface* surface, const Rect r, const Uint32 colour)
{
    // Both corners of the rectangle are inclusive.
    for (int y = static_cast<int>(r.y1); y <= static_cast<int>(r.y2); y++) {
        for (int x = static_cast<int>(r.x1); x <= static_cast<int>(r.x2); x++) {
            if (pixelAt(surface, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(LevelTest, DrawsThePlayFieldWithItsTexts)
{
    loadPlayFieldTheme(tree);
    // The track is a straight line, a clockwise half circle, and a line back, with thirty random
    // carriages in four colours.
    const std::string curved =
        "<train speed=\"1.5\"><track colour=\"#D8C060\">"
        "<line startpos=\"20,30\" endpos=\"200,30\"/>"
        "<arc startpos=\"200,30\" endpos=\"200,130\" centre=\"200,80\" rotation=\"clockwise\"/>"
        "<line startpos=\"200,130\" endpos=\"40,130\"/></track>"
        "<carriages random=\"1\" colour-num=\"4\" carriage-num=\"30\"/></train>";
    Level* const level = playLevel(levelXml(
        cannonXml("pos=\"160,230\" bulletspeed=\"6\" bulletreloadtime=\"500\"",
                  "<bullets colour-num=\"4\"/>"),
        curved));
    level->setNum(3);
    Handheld::pressButton(Handheld::BUTTON_LEFT);
    runFrames(8);
    Handheld::releaseButton(Handheld::BUTTON_LEFT);
    runFrames(60);
    Handheld::pressButton(Handheld::BUTTON_X);
    runFrames(1);
    Handheld::releaseButton(Handheld::BUTTON_X);
    // 8 + 60 + 1 + 18 = 87 frames, the last at 86·33 = 2838 ms, which is why the clock text reads
    // "Time 2".
    runFrames(18); // the cannon has reloaded, the shot is still on its way
    ASSERT_EQ(level->getBulletCount(), 1);
    ASSERT_TRUE(level->getCannon(0)->canFireBullet());
    ASSERT_EQ(level->getState(), LEVEL_PLAYING);

    SDL_Surface* const screen = testScreen();
    level->draw(screen);
    // The saved bitmap is for looking at by hand. Nothing reads it back.
    SDL_SaveBMP(screen, tree.path("work/level-shot.bmp").c_str());

    const Uint32 glyph = SDL_MapRGB(screen->format, 250, 250, 210);
    const Uint32 hud = SDL_MapRGB(screen->format, 40, 40, 56);
    EXPECT_EQ(pixelAt(screen, 120, 236), hud);
    EXPECT_TRUE(anyPixelOf(screen, Rect(4, 230, 60, 237), glyph));    // "Time 2"
    EXPECT_TRUE(anyPixelOf(screen, Rect(194, 230, 246, 237), glyph)); // "Level 3"
    // Level number 0 draws no level text, but the time text stays.
    level->setNum(0);
    level->draw(screen);
    EXPECT_FALSE(anyPixelOf(screen, Rect(194, 230, 246, 237), glyph));
    EXPECT_TRUE(anyPixelOf(screen, Rect(4, 230, 60, 237), glyph));
}

struct ReadingCase {
    std::string name;
    // The test writes the file only when content is not null, so a null content tests a missing
    // file.
    const char* content; // null: no file
    std::string file;
    std::string log;
};

// Every fatal case of reading a level, one test each.
static const std::vector<ReadingCase>& levelReadingCases()
{
    // These are static because the cases keep c_str() pointers into them. The strings must outlive
    // every call, including the one made while the tests are being instantiated.
    static const std::string okCannon =
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY);
    static const std::string okStation = sideStation();
    static const std::string noCannons =
        "<level><trainstations>" + okStation + "</trainstations></level>";
    static const std::string emptyCannons = levelXml("", okStation);
    static const std::string noStations = "<level><cannons>" + okCannon + "</cannons></level>";
    static const std::string emptyStations = levelXml(okCannon, "");
    static const std::string noPos =
        levelXml(cannonXml("bulletspeed=\"8\" bulletreloadtime=\"500\"", ""), okStation);
    static const std::string emptyPos =
        levelXml(cannonXml("pos=\"\" bulletspeed=\"8\" bulletreloadtime=\"500\"", ""), okStation);
    static const std::string nanPos = levelXml(
        cannonXml("pos=\"nan,4\" bulletspeed=\"8\" bulletreloadtime=\"500\"", ""), okStation);
    static const std::string untypedBullet = levelXml(
        cannonXml("pos=\"1,2\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                  "<bullets colour-num=\"2\"><bullet type=\"red\"/><bullet number=\"3\"/>"
                  "</bullets>"),
        okStation);
    static const std::string emptyTypeBullet = levelXml(
        cannonXml("pos=\"1,2\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                  "<bullets><bullet type=\"\" special=\"true\"/></bullets>"),
        okStation);
    // A 520-character name fails with no loadXMLDocument line in the log, unlike a missing file,
    // so it is refused before any read.
    static const std::string longName(520, 'q');
    static const std::string longLog = "Level load failed loading file ../levels/" + longName
                                       + " [root node not level]\n";
    static const std::vector<ReadingCase> cases = {
        {"no file", nullptr, "missing.xml",
         "loadXMLDocument failed loading file ../levels/missing.xml\n"
         "Level load failed loading file ../levels/missing.xml [root node not level]\n"},
        {"not XML", "<level><cannons>", "test.xml",
         "loadXMLDocument failed loading file ../levels/test.xml\n"
         "Level load failed loading file ../levels/test.xml [root node not level]\n"},
        {"wrong root", "<game/>", "test.xml",
         "checkRootNode failed [root node not level]\n"
         "Level load failed loading file ../levels/test.xml [root node not level]\n"},
        {"path too long", nullptr, longName, longLog},
        {"no cannons", noCannons.c_str(), "test.xml",
         "Level: Need at least one cannon to play a level\n"},
        {"empty cannons", emptyCannons.c_str(), "test.xml",
         "Level: Need at least one cannon to play a level\n"},
        {"no stations", noStations.c_str(), "test.xml",
         "Level: Need at least one train station to play a level\n"},
        {"empty stations", emptyStations.c_str(), "test.xml",
         "Level: Need at least one train station to play a level\n"},
        {"no pos", noPos.c_str(), "test.xml", "Cannon: position not found\n"},
        {"empty pos", emptyPos.c_str(), "test.xml", "Cannon: position not found\n"},
        {"pos not a number", nanPos.c_str(), "test.xml", "Cannon: position not found\n"},
        {"bullet without type", untypedBullet.c_str(), "test.xml",
         "BulletFactory: Colour not found for carriage\n"},
        {"bullet with empty type", emptyTypeBullet.c_str(), "test.xml",
         "BulletFactory: Colour not found for carriage\n"},
    };
    return cases;
}

class LevelReadingDeathTest : public testing::TestWithParam<size_t> {};

TEST_P(LevelReadingDeathTest, EndsWithItsMessage)
{
    const ReadingCase& c = levelReadingCases()[GetParam()];
    TempTree tree;
    // Without content, levels/test.xml is never written, so the load finds no file.
    if (c.content) {
        tree.write("levels/test.xml", c.content);
    }
    // The block runs in a child process, so it sets up the theme itself. The child's log.txt is
    // read back in the parent after it exits with code 1.
    EXPECT_EXIT(
        {
            resetGameState();
            loadBubbleTheme();
            Level level(testScreen());
            level.load("../levels/", c.file.c_str());
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile("log.txt"), c.log);
}

INSTANTIATE_TEST_SUITE_P(EachFatalCase, LevelReadingDeathTest,
                         testing::Range<size_t>(0, levelReadingCases().size()),
                         [](const testing::TestParamInfo<size_t>& row) {
                             // testNameOf turns each case's spaced name into a valid parameterised
                             // test name.
                             return testNameOf(levelReadingCases()[row.param].name);
                         });


// A station whose track is this many half circles of radius 2000, each drawn on a square of
// 4004 pixels a side (16 million pixels, 32 MB at 16 bits).
std::string bigArcsStation(const int arcs)
{
    // Every arc is the same half circle, so the arcs add up drawing size without the track needing
    // to be continuous.
    std::string track;
    for (int i = 0; i < arcs; i++) {
        track += "<arc startpos=\"0,0\" endpos=\"4000,0\" centre=\"2000,0\" "
                 "rotation=\"clockwise\"/>";
    }
    return "<train speed=\"2\"><track>" + track
           + "</track><carriages><carriage type=\"red\"/></carriages></train>";
}

struct DrawingBoundCase {
    const char* name;
    // Lists arc counts for up to two stations.
    int arcs[2]; // per station; 0 for no second station
    const char* log; // null: the level loads
};

// The sections' drawings of one level together are bounded before any of them is made: the
// level's process may take less memory than one drawing, so a drawing made before the
// refusal fails and ends it otherwise (the log says so, or the sanitizer stops it).
TEST(LevelDeathTest, TrackDrawingsBeyondTheLevelsBoundEndTheProcessBeforeAnyIsMade)
{
    const std::string cannon =
        cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"", RED_SUPPLY);
    const DrawingBoundCase cases[] = {
        {"two, within the bound", {2, 0}, nullptr},
        {"three", {3, 0}, "Level: its track drawings would take 92 MB, more than 64 MB\n"},
        {"three in two stations", {2, 1},
         "Level: its track drawings would take 92 MB, more than 64 MB\n"},
        {"a hundred", {100, 0}, "Level: its track drawings would take 3058 MB, more than 64 MB\n"},
    };
    // Memory growth is capped at 16 MiB, half of one 32 MB drawing, so a drawing made before the
    // bound check could not succeed. Each drawing is 4004·4004·2 = 32,064,032 bytes, about 30.58
    // MB. Two make 61, within 64. Three make 92, whether in one station or split over two. A
    // hundred make 3058.
    const unsigned long HALF_A_DRAWING = 16ul * 1024 * 1024;
    for (const DrawingBoundCase& c : cases) {
        TempTree tree;
        std::string stations = bigArcsStation(c.arcs[0]);
        if (c.arcs[1] > 0) {
            stations += bigArcsStation(c.arcs[1]);
        }
        tree.write("levels/test.xml", levelXml(cannon, stations));
        EXPECT_EXIT(
            {
                resetGameState();
                loadBubbleTheme();
                Level level(testScreen());
                if (!limitDataGrowth(HALF_A_DRAWING)) {
                    // Exit code 3 is neither 0 nor 1, so a limit that could not be set fails every
                    // case.
                    std::exit(3);
                }
                level.load("../levels/", "test.xml");
                std::exit(0);
            },
            testing::ExitedWithCode(c.log ? 1 : 0), "")
            << c.name;
        if (c.log) {
            EXPECT_EQ(readFile("log.txt"), c.log) << c.name;
        }
    }
}

TEST(CannonDeathTest, AnElementOfAnotherNameIsRefused)
{
    TempTree tree;
    // Loading a Cannon from an element not named "cannon" logs the name it found and exits with
    // code 1. The TempTree gives the child's log.txt a fresh place to go.
    EXPECT_EXIT(
        {
            Cannon cannon;
            loadFromXml(cannon, "<gun pos=\"1,2\"/>");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile("log.txt"), "Cannon: node trying to load is not cannon but gun\n");
}

} // namespace
