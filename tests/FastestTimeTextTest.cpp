#include <gtest/gtest.h>

#include <string>

#include "frame/GP2X.h"
#include "frame/QuendrelWorld.h"
#include "screens/FastestTimeScreen.h"
#include "screens/FastestTimeText.h"
#include "tests/ScreensFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/TextBox.h"
#include "world/FastestTime.h"

using screensfixture::ScreensTest;
using screensfixture::pressAndRelease;

// The "Ok" button on the screen: the dialog stands at (85, 75).
static const int OK_X = 160;
static const int OK_Y = 141;

class FastestTimeTextTest : public ScreensTest {
protected:
    // The entry over a finished game that stays below it.
    FastestTimeText* openOverGame()
    {
        game = new IWidget();
        winman->push(game);
        FastestTimeText* const entry = new FastestTimeText(screen, "trip.gms", 2, 75);
        winman->push(entry);
        runFrames(1);
        return entry;
    }
    static std::string row(int i)
    {
        const FastestTimeEntry* const e = FastestTime::Instance()->getEntry(i);
        return e ? std::string(e->name) + ":" + e->game + ":" + std::to_string(e->level) + "/"
                       + std::to_string(e->time)
                 : "none";
    }
    IWidget* game = nullptr;
};

TEST_F(FastestTimeTextTest, TheEntryStartsAsAAAWithTheFocusAndThePointerHidden)
{
    FastestTimeText* const entry = openOverGame();
    EXPECT_EQ(entry->position.x, 85.0f);
    EXPECT_EQ(entry->position.y, 75.0f);
    EXPECT_EQ(entry->getWidth(), 150);
    EXPECT_EQ(entry->getHeight(), 90);
    EXPECT_EQ(entry->getControlCount(), 3);
    EXPECT_STREQ(entry->getInitialsBox()->getText(), "AAA");
    EXPECT_EQ(entry->getInitialsBox()->getCursorPos(), 0);
    EXPECT_EQ(entry->getInitialsBox()->getTextLimit(), 3);
    EXPECT_TRUE(entry->getInitialsBox()->getActive());
    EXPECT_FALSE(GP2X_MouseIsOn());
    EXPECT_EQ(entry->getBackgroundColour(), SDL_MapRGB(screen->format, 154, 53, 104));
    EXPECT_TRUE(entry->getInnerBevel());
    EXPECT_EQ(entry->getBorderThickness(), 2);
}

// The stick spells the initials, START leaves the box and brings the pointer back, and a
// click on "Ok" adds the result and shows the table over the finished game.
TEST_F(FastestTimeTextTest, TheStickSpellsTheNameAndOkAddsItAndShowsTheTable)
{
    FastestTimeText* const entry = openOverGame();
    pressAndRelease(Handheld::BUTTON_UP);
    pressAndRelease(Handheld::BUTTON_RIGHT);
    pressAndRelease(Handheld::BUTTON_UP);
    pressAndRelease(Handheld::BUTTON_UP);
    EXPECT_STREQ(entry->getInitialsBox()->getText(), "BCA");
    // Keys never press "Ok": the stick press, START and every letter leave it alone.
    for (const SDLKey key : {SDLK_RETURN, SDLK_ESCAPE, SDLK_a, SDLK_x}) {
        winman->keyPress(key, KMOD_NONE, 0);
    }
    runFrames(1);
    ASSERT_EQ(winman->getTop(), entry);
    EXPECT_TRUE(GP2X_MouseIsOn());
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);

    EXPECT_TRUE(winman->mouseDown(OK_X, OK_Y));
    EXPECT_EQ(row(0), "BCA:trip.gms:2/75");
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"BCA\" game=\"trip.gms\" level=\"2\" "
                                            "score=\"75\""),
              std::string::npos);
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 2);
    EXPECT_EQ(winman->getAt(0), game);
    EXPECT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    // Leaving the table clears the finished game too.
    winman->mouseDown(1, 1);
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 1);
}

TEST_F(FastestTimeTextTest, AnEmptiedNameIsStoredAsAnonymousCoward)
{
    openOverGame();
    for (int i = 0; i < 3; i++) {
        winman->keyPress(SDLK_DELETE, KMOD_NONE, 0);
    }
    winman->mouseDown(OK_X, OK_Y);
    EXPECT_EQ(row(0), "Anonymous Coward:trip.gms:2/75");
}

// Stepping down from the space gives Z, so three spaces are possible and kept as they are.
TEST_F(FastestTimeTextTest, ThreeSpacesAreStoredAsTheyStand)
{
    FastestTimeText* const entry = openOverGame();
    for (int place = 0; place < 3; place++) {
        for (int i = 0; i < 33; i++) { // A back to the space
            winman->keyPress(SDLK_DOWN, KMOD_NONE, 0);
        }
        winman->keyPress(SDLK_RIGHT, KMOD_NONE, 0);
    }
    EXPECT_STREQ(entry->getInitialsBox()->getText(), "   ");
    winman->mouseDown(OK_X, OK_Y);
    EXPECT_EQ(row(0), "   :trip.gms:2/75");
}

// A result that no longer qualifies changes nothing, yet the table is shown all the same.
TEST_F(FastestTimeTextTest, OkShowsTheTableEvenWhenTheResultNoLongerQualifies)
{
    for (int i = 0; i < FastestTime::MAX_ENTRIES; i++) {
        FastestTime::Instance()->addHS("TOP", "g.gms", 9, 10);
    }
    openOverGame();
    winman->mouseDown(OK_X, OK_Y);
    runFrames(1);
    EXPECT_EQ(row(9), "TOP:g.gms:9/10");
    EXPECT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
}
