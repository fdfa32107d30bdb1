/*
 * Checks how a Bullet moves and decides whether it is on screen, and how a BulletFactory fills its
 * slot counts from a bullets element and draws bullets from them. Slots below NUM_COLOURS hold
 * plain colours and higher slots hold specials; a count of -1 reads as unlimited. The draw helper
 * assumes popBullet takes its start slot from std::rand and walks in a direction held by the
 * class, not by one factory, which flips on every popBullet call. The global bubColors flags are
 * heeded only while bubColorsSetup is true, so the tests set these shared values themselves and
 * clear the flags when done.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/BubbleTheme.h"
#include "world/Bullet.h"
#include "world/BulletFactory.h"
#include "world/Train.h"

namespace {

// One move: from (100, 100), a bullet with this dx and dy must land at (x, y) after a single
// animate.
struct FlightCase {
    double dx;
    double dy;
    float x;
    float y;
};

// x grows by dx and y shrinks by dy, so dx 3 and dy -2 take (100, 100) to (103, 102), and a
// positive dy moves the bullet up the screen.
TEST(Bullet, FliesByDxAndUpwardsByDy)
{
    const FlightCase cases[] = {
        {0.0, 8.0, 100.0f, 92.0f},
        {-8.0, 0.0, 92.0f, 100.0f},
        {3.0, -2.0, 103.0f, 102.0f},
    };
    for (const FlightCase& c : cases) {
        Bullet bullet(COLOUR_GREEN);
        bullet.bubble->setPosition(Point(100.0f, 100.0f));
        bullet.dx = c.dx;
        bullet.dy = c.dy;
        bullet.animate();
        EXPECT_FLOAT_EQ(bullet.bubble->getPosition().x, c.x) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(bullet.bubble->getPosition().y, c.y) << c.dx << "," << c.dy;
    }
}

// At x -6 the bullet still counts as on the 320 by 240 screen when the flag is false, but not when
// it is true; at x -6.5 it is off even with the flag false.
TEST(Bullet, TouchingTheScreenFromOutsideCountsAsOnIt)
{
    const Rect screenRect(0.0f, 0.0f, 320.0f, 240.0f);
    Bullet bullet(SFX_BOMB);
    EXPECT_EQ(bullet.bubble->getType(), SFX_BOMB);
    bullet.bubble->setPosition(Point(-6.0f, 100.0f));
    EXPECT_TRUE(bullet.onScreen(screenRect, false));
    EXPECT_FALSE(bullet.onScreen(screenRect, true));
    bullet.bubble->setPosition(Point(-6.5f, 100.0f));
    EXPECT_FALSE(bullet.onScreen(screenRect, false));
}

// A factory filled from a bullets element as a level file holds it.
static void loadSupply(BulletFactory& factory, const std::string& bullets)
{
    loadFromXml(factory, bullets);
}

// Expected result of one element: the colour count and the count of every slot, with -1 for
// unlimited.
struct SupplyCase {
    const char* element;
    int colourNum;
    int counts[BulletFactory::SLOT_COUNT];
};

// colour-num n makes the colour slots unlimited but skips slot 5: with 7, the six -1 entries are
// slots 0 to 4 and slot 6. A listed colour adds its number to its slot, so red's 1 turns -1 into 0
// and green's 4 turns -1 into 3.
TEST(BulletFactory, ReadsTheSupplyOfABulletsElement)
{
    const SupplyCase cases[] = {
        {"<bullets colour-num=\"3\"/>", 3, {-1, -1, -1, 0, 0, 0, 0, 0, 0, 0}},
        {"<bullets colour-num=\"7\"/>", 7, {-1, -1, -1, -1, -1, 0, -1, 0, 0, 0}},
        {"<bullets colour-num=\"10\"/>", 10, {-1, -1, -1, -1, -1, 0, -1, -1, -1, -1}},
        {"<bullets/>", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"<bullets colour-num=\"\"/>", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // a colour listed inside the colour count takes its number off the unlimited -1
        {"<bullets colour-num=\"3\"><bullet type=\"red\" number=\"1\"/>"
         "<bullet type=\"green\" number=\"4\"/></bullets>",
         3, {-1, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"<bullets colour-num=\"0\"><bullet type=\"SFX_BOMB\" special=\"true\" number=\"2\"/>"
         "</bullets>",
         0, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0}},
        // any special value makes it special; no number counts one; numbers add up; a
        // special type without special is read as a colour word, and so as red
        {"<bullets><bullet type=\"SFX_RAINBOW\" special=\"false\"/>"
         "<bullet type=\"SFX_RAINBOW\" special=\"yes\" number=\"3\"/>"
         "<bullet type=\"yellow\"/><bullet type=\"SFX_SPEED\"/></bullets>",
         0, {0, 1, 0, 1, 0, 0, 4, 0, 0, 0}},
        // a special of no known kind lands in slot 5, which is always emptied
        {"<bullets><bullet type=\"SFX_NOTHING\" special=\"true\" number=\"5\"/>"
         "<other type=\"red\"/><bullet type=\"SFX_COLOUR_BOMB\" special=\"1\" number=\"2\"/>"
         "</bullets>",
         0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        // huge numbers are held at the ends of int rather than wrapped
        {"<bullets><bullet type=\"blue\" number=\"2147483647\"/>"
         "<bullet type=\"blue\" number=\"2147483647\"/></bullets>",
         0, {2147483647, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Each case gets a fresh factory, so counts read from one element cannot carry into the next.
    for (const SupplyCase& c : cases) {
        BulletFactory factory;
        loadSupply(factory, c.element);
        EXPECT_EQ(factory.getColourNum(), c.colourNum) << c.element;
        for (int slot = 0; slot < BulletFactory::SLOT_COUNT; slot++) {
            EXPECT_EQ(factory.getCount(slot), c.counts[slot]) << c.element << " slot " << slot;
        }
    }
}

// Without colour-num, the count set by resetFactory stays: slot 0 is still unlimited, while orange
// in slot 4 lies beyond the two colours, starts from 0 and reads 2.
TEST(BulletFactory, AColourCountKeepsEarlierSettingsOnlyWhenItIsMissing)
{
    BulletFactory factory;
    factory.resetFactory(2);
    loadSupply(factory, "<bullets><bullet type=\"orange\" number=\"2\"/></bullets>");
    EXPECT_EQ(factory.getColourNum(), 2);
    EXPECT_EQ(factory.getCount(0), -1);
    EXPECT_EQ(factory.getCount(4), 2);
}

// Draws one bullet with the scan starting at a chosen slot and walking a chosen way.
static Bullet* popFrom(BulletFactory& factory, const int start, const int direction)
{
    // The scan direction is shared by all factories and flips on every draw, even a draw that
    // yields nothing, so one draw from an empty factory turns it the wanted way.
    if (BulletFactory::nextScanDirection() != direction) {
        BulletFactory empty;
        EXPECT_EQ(empty.popBullet(), nullptr);
    }
    // Looks for a seed whose first rand() modulo SLOT_COUNT equals the wanted start, then reseeds
    // with it so popBullet's own draw repeats that value; if no seed below 10000 matches, the case
    // fails and nullptr is returned.
    for (unsigned seed = 1; seed < 10000; seed++) {
        std::srand(seed);
        if (std::rand() % BulletFactory::SLOT_COUNT == start) {
            std::srand(seed);
            return factory.popBullet();
        }
    }
    ADD_FAILURE() << "no seed starts at slot " << start;
    return nullptr;
}

// The colour flags are globals read by popBullet. All of them are cleared first so that only the
// three named colours can pass, and setup decides whether the filter is heeded at all.
static void setColourFlags(const bool setup, const bool blue, const bool red, const bool green)
{
    for (bool& flag : bubColors) {
        flag = false;
    }
    bubColors[COLOUR_BLUE] = blue;
    bubColors[COLOUR_RED] = red;
    bubColors[COLOUR_GREEN] = green;
    bubColorsSetup = setup;
}

// One draw: the supply, the filter switch and colour flags, the start slot, the walk direction and
// the slot expected.
struct ScanCase {
    const char* supply;
    bool filterOn;
    bool blue, red, green;
    int start;
    int direction;
    int slot; // the slot drawn, -1 for no bullet
};

// In three, slots 0 to 2 are unlimited and slots 3 to 9 are empty. Walking down from 5 passes 5, 4
// and 3 and stops at 2, while walking up passes 6 to 9 and wraps to 0. With only green allowed, a
// walk up from 0 skips blue and red and stops at 2, and the bombs in slot 8 pass even a filter
// that allows no colour.
TEST(BulletFactory, WalksFromTheDrawnSlotInTheSharedDirection)
{
    const char* const three = "<bullets colour-num=\"3\"/>";
    const char* const threeAndBombs =
        "<bullets colour-num=\"3\"><bullet type=\"SFX_BOMB\" special=\"true\" number=\"2\"/>"
        "</bullets>";
    const ScanCase cases[] = {
        {three, false, false, false, false, 1, +1, 1},
        {three, false, false, false, false, 5, +1, 0}, // wraps from 9 to 0
        {three, false, false, false, false, 5, -1, 2},
        {three, false, false, false, false, 0, -1, 0},
        // with the filter only the colours on some track pass
        {three, true, false, false, true, 0, +1, 2},
        {three, true, false, false, true, 3, -1, 2},
        {three, true, true, false, true, 1, +1, 2},
        {three, true, true, false, true, 1, -1, 0},
        // specials pass on their count alone
        {threeAndBombs, true, false, false, true, 3, +1, 8},
        {threeAndBombs, true, false, false, false, 0, -1, 8},
        // colour flags that are not filled in are not heeded
        {three, false, false, false, true, 0, +1, 0},
        // a filter that leaves nothing is dropped rather than walked for ever
        {three, true, false, false, false, 4, +1, 0},
        {three, true, false, false, false, 4, -1, 2},
        {"<bullets/>", true, true, true, true, 2, +1, -1},
        {"<bullets/>", false, false, false, false, 2, -1, -1},
    };
    for (const ScanCase& c : cases) {
        BulletFactory factory;
        loadSupply(factory, c.supply);
        setColourFlags(c.filterOn, c.blue, c.red, c.green);
        Bullet* const bullet = popFrom(factory, c.start, c.direction);
        const std::string row = std::string(c.supply) + " start " + std::to_string(c.start)
                                + " step " + std::to_string(c.direction);
        // A negative expected slot means the draw must give no bullet.
        if (c.slot < 0) {
            EXPECT_EQ(bullet, nullptr) << row;
            continue;
        }
        if (!bullet) {
            ADD_FAILURE() << row;
            continue;
        }
        // A colour slot gives a plain bubble whose colour is the slot number; a higher slot gives
        // the special whose type is the slot minus SPECIAL_BASE.
        if (c.slot < NUM_COLOURS) {
            EXPECT_EQ(bullet->bubble->getType(), SFX_NONE) << row;
            EXPECT_EQ(bullet->bubble->getColour(), c.slot) << row;
        } else {
            EXPECT_EQ(bullet->bubble->getType(), c.slot - BulletFactory::SPECIAL_BASE) << row;
        }
        // In each case the drawn bullet, plain or special, carries the factory's colour count as
        // its maximum colour.
        EXPECT_EQ(bullet->bubble->getMaxColour(), factory.getColourNum()) << row;
        // The drawn bullet belongs to the caller.
        delete bullet;
    }
    // Clears the globals so that later tests start without a filter.
    setColourFlags(false, false, false, false);
}

// A draw from a and a failed draw from the empty b each flip the one shared direction, so two
// draws bring it back to where it started.
TEST(BulletFactory, TheDirectionFlipsOnEveryDrawOfAnyFactory)
{
    BulletFactory a;
    BulletFactory b;
    a.resetFactory(3);
    const int first = BulletFactory::nextScanDirection();
    delete a.popBullet();
    EXPECT_EQ(BulletFactory::nextScanDirection(), -first);
    EXPECT_EQ(b.popBullet(), nullptr);
    EXPECT_EQ(BulletFactory::nextScanDirection(), first);
}

// The child exits with 0 only if the first draw in the process walks up (+1) and leaves the
// direction at -1; otherwise it exits with 2.
TEST(BulletFactoryDeathTest, TheFirstDrawOfTheProcessWalksUpwards)
{
    // A fresh process: the child runs this test alone.
    EXPECT_EXIT(
        {
            const int first = BulletFactory::nextScanDirection();
            BulletFactory().popBullet();
            std::exit(first == 1 && BulletFactory::nextScanDirection() == -1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Two bombs are drawn, and then the supply is spent: hasBullets is false and popBullet gives
// nullptr. The unlimited three colours give 300 bullets in blue, red and green only, and slot 0
// stays at -1.
TEST(BulletFactory, ALimitedSupplyRunsOutAndAnUnlimitedOneNever)
{
    setColourFlags(false, false, false, false);
    BulletFactory bombs;
    loadSupply(bombs, "<bullets colour-num=\"0\">"
                      "<bullet type=\"SFX_BOMB\" special=\"true\" number=\"2\"/></bullets>");
    for (int i = 0; i < 2; i++) {
        Bullet* const bullet = bombs.popBullet();
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->bubble->getType(), SFX_BOMB);
        delete bullet;
    }
    EXPECT_FALSE(bombs.hasBullets());
    EXPECT_EQ(bombs.popBullet(), nullptr);

    BulletFactory three;
    three.resetFactory(3);
    int seen[NUM_COLOURS] = {0, 0, 0, 0, 0};
    std::srand(7);
    for (int i = 0; i < 300; i++) {
        Bullet* const bullet = three.popBullet();
        ASSERT_NE(bullet, nullptr);
        seen[bullet->bubble->getColour()]++;
        delete bullet;
    }
    EXPECT_GT(seen[COLOUR_BLUE], 0);
    EXPECT_GT(seen[COLOUR_RED], 0);
    EXPECT_GT(seen[COLOUR_GREEN], 0);
    EXPECT_EQ(seen[COLOUR_YELLOW] + seen[COLOUR_ORANGE], 0);
    EXPECT_EQ(three.getCount(0), -1);
}

// After removeColor is called for blue and red, the next draw is asserted to be the rainbow. Over
// 640 frames its shown colour must only ever be blue or red, and both must appear.
TEST(BulletFactory, ARainbowBulletOfATwoColourSupplyShowsOnlyBlueAndRed)
{
    setColourFlags(false, false, false, false);
    BulletFactory factory;
    loadSupply(factory, "<bullets colour-num=\"2\">"
                        "<bullet type=\"SFX_RAINBOW\" special=\"true\"/></bullets>");
    factory.removeColor(COLOUR_BLUE);
    factory.removeColor(COLOUR_RED);
    Bullet* const bullet = factory.popBullet();
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(bullet->bubble->getType(), SFX_RAINBOW);
    std::srand(3);
    bool sawRed = false;
    bool sawBlue = false;
    for (int i = 0; i < 16 * 40; i++) {
        bullet->animate();
        const Colour c = bullet->bubble->getColour();
        EXPECT_TRUE(c == COLOUR_BLUE || c == COLOUR_RED) << c;
        sawRed = sawRed || c == COLOUR_RED;
        sawBlue = sawBlue || c == COLOUR_BLUE;
    }
    EXPECT_TRUE(sawRed && sawBlue);
    delete bullet;
}

} // namespace
