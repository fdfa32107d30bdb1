/*
 * Checks a Cannon read from a level element. The tests cover turning, where the loaded and waiting
 * bullets sit, reloading against a fake clock, swapping, firing speed and direction, defaults and
 * warnings for bad settings, and an empty supply. The fixture clears the game state, loads the
 * bubble theme and turns off the colour filter, then stops all sounds after each test so sound
 * counts do not carry over. Time moves only through advanceFakeClock, and sounds are counted with
 * soundsPlaying and cleared with stopSounds between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/Clock.h"
#include "frame/Log.h"
#include "tests/support/BubbleTheme.h"
#include "tests/support/LevelFixture.h"
#include "world/Cannon.h"
#include "world/Train.h"

namespace {

class CannonTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        loadBubbleTheme();
        bubColorsSetup = false;
    }
    void TearDown() override { stopSounds(); }

    // A cannon read from its element as a level file holds it.
    void load(Cannon& cannon, const std::string& xml)
    {
        loadFromXml(cannon, xml);
    }

    TempTree tree;
};

// Three unlimited colours, so a cannon loaded with this supply never runs out.
const char* const THREE_COLOURS = "<bullets colour-num=\"3\"/>";

// Each turn moves the aim by pi/60 (three degrees) and plays one move sound. After 30 turns the
// aim sits at ANGLE_LIMIT, and the next ten turns change nothing and stay silent. Turning back one
// step from the limit leaves pi/2 - pi/60, and the sound plays again.
TEST_F(CannonTest, TurnsInStepsOf3DegreesAndStopsSilentlyAtEachLimit)
{
    for (const int side : {+1, -1}) {
        Cannon cannon;
        load(cannon, cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                               THREE_COLOURS));
        stopSounds();
        int sounds = 0;
        for (int step = 1; step <= 40; step++) {
            const float before = cannon.getAngle();
            side > 0 ? cannon.rotateLeft() : cannon.rotateRight();
            const int played = soundsPlaying(SND_CANNONMOVE);
            stopSounds();
            sounds += played;
            if (step <= 30) {
                EXPECT_EQ(played, 1) << "step " << step;
                EXPECT_NEAR(cannon.getAngle() - before, side * M_PI / 60.0, 1e-6);
            } else {
                EXPECT_EQ(played, 0) << "step " << step;
                EXPECT_EQ(cannon.getAngle(), side * Cannon::ANGLE_LIMIT);
            }
            // the loaded bullet follows the muzzle
            const Point muzzle = cannon.peakNextBullet()->bubble->getPosition();
            // The loaded bullet sits 18 from the cannon along the aim, so at angle 0 it is at
            // (160, 212).
            EXPECT_NEAR(muzzle.x, 160.0 - 18.0 * std::sin(cannon.getAngle()), 1e-4);
            EXPECT_NEAR(muzzle.y, 230.0 - 18.0 * std::cos(cannon.getAngle()), 1e-4);
        }
        EXPECT_EQ(sounds, 30);
        side > 0 ? cannon.rotateRight() : cannon.rotateLeft();
        EXPECT_EQ(soundsPlaying(SND_CANNONMOVE), 1);
        EXPECT_NEAR(cannon.getAngle(), side * (M_PI / 2.0 - M_PI / 60.0), 1e-6);
    }
}

// How long the clock moves after a shot, the level state passed to animate, and whether a reload
// must follow.
struct ReloadCase {
    unsigned int waited;
    LevelState state;
    bool reloads;
};

// A reload needs LEVEL_PLAYING and strictly more than the reload time: with a 500 ms rate, 500 ms
// after a shot is not enough and 501 is. On reload the waiting bullet moves to the muzzle, and a
// new one waits at x 160 + 16 = 176, y 234.
TEST_F(CannonTest, ReloadsOnlyWhilePlayingAndStrictlyAfterTheReloadTime)
{
    const ReloadCase cases[] = {
        {0, LEVEL_PLAYING, false},    {499, LEVEL_PLAYING, false}, {500, LEVEL_PLAYING, false},
        {501, LEVEL_PLAYING, true},   {5000, LEVEL_READY, false},  {5000, LEVEL_LOST, false},
        {5000, LEVEL_WON, false},     {5000, LEVEL_PLAYING, true},
    };
    for (const ReloadCase& c : cases) {
        Cannon cannon;
        load(cannon, cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                               THREE_COLOURS));
        Bullet* const waiting = cannon.getWaitingBullet();
        delete cannon.fireBullet();
        stopSounds();
        advanceFakeClock(c.waited);
        cannon.animate(c.state);
        const std::string row = std::to_string(c.waited) + " ms, state " + std::to_string(c.state);
        EXPECT_EQ(cannon.canFireBullet(), c.reloads) << row;
        EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), c.reloads ? 1 : 0) << row;
        if (c.reloads) {
            // the waiting bullet moves to the muzzle and a fresh one takes its place
            EXPECT_EQ(cannon.peakNextBullet(), waiting) << row;
            ASSERT_NE(cannon.getWaitingBullet(), nullptr) << row;
            EXPECT_NE(cannon.getWaitingBullet(), waiting) << row;
            EXPECT_FLOAT_EQ(cannon.getWaitingBullet()->bubble->getPosition().x, 176.0f);
            EXPECT_FLOAT_EQ(cannon.getWaitingBullet()->bubble->getPosition().y, 234.0f);
            EXPECT_TRUE(cannon.canBulletSwap());
        }
    }
}

// At (100, 100) the loaded bullet sits at (100, 82), 18 above, and the waiting one at (116, 234).
// One swap per reload exchanges the two bullets and their places and plays the reload sound. A
// second swap is refused silently until the next reload, and a swap with nothing loaded after
// firing does nothing.
TEST_F(CannonTest, SwapsOncePerReload)
{
    Cannon cannon;
    load(cannon, cannonXml("pos=\"100,100\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                           THREE_COLOURS));
    Bullet* const loaded = cannon.peakNextBullet();
    Bullet* const waiting = cannon.getWaitingBullet();
    const Point muzzle = loaded->bubble->getPosition();
    const Point beside = waiting->bubble->getPosition();
    EXPECT_FLOAT_EQ(muzzle.x, 100.0f);
    EXPECT_FLOAT_EQ(muzzle.y, 82.0f);
    EXPECT_FLOAT_EQ(beside.x, 116.0f);
    EXPECT_FLOAT_EQ(beside.y, 234.0f); // whatever the cannon's own height

    ASSERT_TRUE(cannon.canBulletSwap());
    cannon.doBulletSwap();
    EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), 1);
    EXPECT_EQ(cannon.peakNextBullet(), waiting);
    EXPECT_EQ(cannon.getWaitingBullet(), loaded);
    EXPECT_FLOAT_EQ(waiting->bubble->getPosition().y, muzzle.y);
    EXPECT_FLOAT_EQ(loaded->bubble->getPosition().y, beside.y);

    stopSounds();
    EXPECT_FALSE(cannon.canBulletSwap());
    cannon.doBulletSwap();
    EXPECT_EQ(cannon.peakNextBullet(), waiting);
    EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), 0);

    delete cannon.fireBullet();
    advanceFakeClock(501);
    cannon.animate(LEVEL_PLAYING);
    stopSounds();
    ASSERT_TRUE(cannon.canBulletSwap());
    delete cannon.fireBullet();
    cannon.doBulletSwap(); // nothing loaded: nothing to swap with
    EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), 0);
    EXPECT_FALSE(cannon.canFireBullet());
}

// leftSteps turns left when positive and right when negative; dx and dy are the expected velocity.
struct FireCase {
    int leftSteps;
    double dx;
    double dy;
};

// bulletspeed 10.75 is read as 10. The bullet's angle is the aim plus pi/2, with dx = 10 cos and
// dy = 10 sin of that angle. At aim 0 the bullet goes straight up with dy 10; after ten left turns
// (aim pi/6), dx is -5 and dy is about 8.66.
TEST_F(CannonTest, FiresAtItsSpeedAlongItsAim)
{
    const FireCase cases[] = {
        {0, 0.0, 10.0},
        {30, -10.0, 0.0},  // at the left limit: horizontally to the left
        {-30, 10.0, 0.0},  // at the right limit
        {10, -10.0 * std::sin(M_PI / 6.0), 10.0 * std::cos(M_PI / 6.0)},
    };
    for (const FireCase& c : cases) {
        Cannon cannon;
        load(cannon, cannonXml("pos=\"160,230\" bulletspeed=\"10.75\"", THREE_COLOURS));
        for (int i = 0; i < std::abs(c.leftSteps); i++) {
            c.leftSteps > 0 ? cannon.rotateLeft() : cannon.rotateRight();
        }
        stopSounds();
        ASSERT_TRUE(cannon.canFireBullet());
        Bullet* const bullet = cannon.fireBullet();
        EXPECT_EQ(soundsPlaying(SND_FIREBULLET), 1);
        EXPECT_FALSE(cannon.canFireBullet());
        EXPECT_DOUBLE_EQ(bullet->speed, 10.0);
        EXPECT_NEAR(bullet->angle, cannon.getAngle() + M_PI / 2.0, 1e-12);
        EXPECT_NEAR(bullet->dx, c.dx, 1e-5) << c.leftSteps;
        EXPECT_NEAR(bullet->dy, c.dy, 1e-5) << c.leftSteps;
        delete bullet;
    }
}

// Attributes of the cannon element, the expected position, speed and rate, and the exact log text.
struct SettingCase {
    const char* attributes;
    float x;
    float y;
    unsigned int speed;
    unsigned int rate;
    const char* log;
};

// A missing, empty or negative bulletspeed or bulletreloadtime falls back to 8 or 500, with one
// warning line each; a rate of 0 is kept without a warning. pos="160" gives (160, 230). The log is
// restarted for each case, and log.txt must then match exactly, empty when every setting is good.
TEST_F(CannonTest, ReadsItsElementWithDefaultsAndWarnings)
{
    const SettingCase cases[] = {
        {"pos=\"10.5,200\" bulletspeed=\"12\" bulletreloadtime=\"250\"", 10.5f, 200.0f, 12, 250,
         ""},
        {"pos=\"160\" bulletspeed=\"10.75\" bulletreloadtime=\"0\"", 160.0f, 230.0f, 10, 0, ""},
        {"pos=\"1,2\"", 1.0f, 2.0f, 8, 500,
         "Cannon: bulletspeed found but not correct defaulting to 8\n"
         "Cannon: bulletrate found but not correct defaulting to 500\n"},
        {"pos=\"1,2\" bulletspeed=\"\" bulletreloadtime=\"700\"", 1.0f, 2.0f, 8, 700,
         "Cannon: bulletspeed found but not correct defaulting to 8\n"},
        // negative settings would wrap into huge unsigned values: refused as missing
        {"pos=\"1,2\" bulletspeed=\"-3\" bulletreloadtime=\"-1\"", 1.0f, 2.0f, 8, 500,
         "Cannon: bulletspeed found but not correct defaulting to 8\n"
         "Cannon: bulletrate found but not correct defaulting to 500\n"},
    };
    for (const SettingCase& c : cases) {
        Log::Instance()->restartRun();
        Cannon cannon;
        load(cannon, cannonXml(c.attributes, THREE_COLOURS));
        EXPECT_FLOAT_EQ(cannon.getPosition().x, c.x) << c.attributes;
        EXPECT_FLOAT_EQ(cannon.getPosition().y, c.y) << c.attributes;
        EXPECT_EQ(cannon.getBulletSpeed(), c.speed) << c.attributes;
        EXPECT_EQ(cannon.getBulletRate(), c.rate) << c.attributes;
        EXPECT_EQ(readFile("log.txt"), c.log) << c.attributes;
        EXPECT_TRUE(cannon.canFireBullet());
        EXPECT_TRUE(cannon.canBulletSwap());
    }
}

// Only the first bullets child is read, so the other element and the later five-colour bullets are
// ignored. Loading draws both the loaded and the waiting bullet, so three bombs leave 3 - 2 = 1 in
// slot 8.
TEST_F(CannonTest, OnlyTheFirstBulletsChildIsTheSupply)
{
    Cannon cannon;
    load(cannon, cannonXml("pos=\"1,2\" bulletspeed=\"8\" bulletreloadtime=\"500\"",
                           "<other colour-num=\"5\"/><bullets colour-num=\"0\">"
                           "<bullet type=\"SFX_BOMB\" special=\"true\" number=\"3\"/></bullets>"
                           "<bullets colour-num=\"5\"/>"));
    EXPECT_EQ(cannon.getFactory()->getColourNum(), 0);
    EXPECT_EQ(cannon.peakNextBullet()->bubble->getType(), SFX_BOMB);
    EXPECT_EQ(cannon.getFactory()->getCount(8), 1);
}

// With no supply there is neither a loaded nor a waiting bullet, and swap, animate and draw still
// run. With two reds, both are drawn at load, so two shots with a reload between them spend the
// supply, and no later reload brings a bullet or a sound.
TEST_F(CannonTest, AUsedUpSupplyLeavesTheCannonWithoutABulletAndQuiet)
{
    Cannon empty;
    load(empty, cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"0\"", ""));
    EXPECT_FALSE(empty.canFireBullet());
    EXPECT_EQ(empty.getWaitingBullet(), nullptr);
    empty.doBulletSwap();
    advanceFakeClock(100);
    empty.animate(LEVEL_PLAYING);
    empty.draw(testScreen());
    EXPECT_FALSE(empty.canFireBullet());
    EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), 0);

    Cannon two;
    load(two, cannonXml("pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"0\"",
                        "<bullets colour-num=\"0\"><bullet type=\"red\" number=\"2\"/>"
                        "</bullets>"));
    ASSERT_NE(two.getWaitingBullet(), nullptr);
    for (int shot = 0; shot < 2; shot++) {
        ASSERT_TRUE(two.canFireBullet()) << shot;
        delete two.fireBullet();
        advanceFakeClock(1);
        two.animate(LEVEL_PLAYING);
    }
    EXPECT_FALSE(two.canFireBullet());
    stopSounds();
    advanceFakeClock(1000);
    two.animate(LEVEL_PLAYING);
    EXPECT_FALSE(two.canFireBullet());
    EXPECT_EQ(soundsPlaying(SND_CANNONRELOAD), 0);
}

// Built from a point alone, the cannon uses rate 500, speed 8 and a colour count of 3, so the
// loaded bullet's colour is below 3.
TEST_F(CannonTest, TheReadyMadeCannonHasThreeUnlimitedColours)
{
    Cannon cannon(Point(50.0f, 60.0f));
    EXPECT_EQ(cannon.getBulletRate(), 500u);
    EXPECT_EQ(cannon.getBulletSpeed(), 8u);
    EXPECT_TRUE(cannon.canFireBullet());
    EXPECT_TRUE(cannon.canBulletSwap());
    EXPECT_EQ(cannon.getFactory()->getColourNum(), 3);
    EXPECT_LT(cannon.peakNextBullet()->bubble->getColour(), 3);
}

} // namespace
