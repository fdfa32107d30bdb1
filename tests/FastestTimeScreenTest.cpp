#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/QuendrelWorld.h"
#include "frame/SafeFile.h"
#include "screens/FastestTimeScreen.h"
#include "screens/MainMenu.h"
#include "tests/ScreensFixture.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

using screensfixture::ScreensTest;

class FastestTimeScreenTest : public ScreensTest {};

TEST_F(FastestTimeScreenTest, TheScreenAdoptsTheTableInsideItsMargins)
{
    FastestTime::Instance()->addHS("ABC", "first.gms", 2, 30);
    FastestTimeScreen* const shown = new FastestTimeScreen(screen);
    winman->push(shown);
    EXPECT_EQ(shown->position.x, 40.0f);
    EXPECT_EQ(shown->position.y, 40.0f);
    EXPECT_EQ(shown->getWidth(), 240);
    EXPECT_EQ(shown->getHeight(), 160);
    EXPECT_EQ(shown->getControlCount(), 1);
    runFrames(1);
    // Closing the screen saves the table and keeps it for the rest of the run: it is not
    // read again.
    std::remove("quendrel.hsc");
    winman->reset();
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"ABC\" game=\"first.gms\""),
              std::string::npos);
    std::remove("quendrel.hsc");
    EXPECT_EQ(FastestTime::Instance()->getCount(), 1);
}

// "Fastest Times" (h) opens it over the menu; a key, the stick's Help key included, or a
// click anywhere, leads to a new menu alone on the stack, and the table is written even
// though nothing changed.
TEST_F(FastestTimeScreenTest, AnyKeyOrClickLeadsToANewMenuAndWritesTheTable)
{
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        std::remove("quendrel.hsc");
        MainMenu* const menu = new MainMenu(screen);
        winman->push(menu);
        runFrames(1);
        EXPECT_TRUE(winman->keyPress(SDLK_h, KMOD_NONE, 0));
        ASSERT_EQ(winman->getCount(), 2);
        ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
        runFrames(1);
        if (round == 0) {
            screensfixture::pressAndRelease(Handheld::BUTTON_UP); // Help: the pointer is on
        } else if (round == 1) {
            // Two keys in one frame still make one menu.
            EXPECT_TRUE(winman->keyPress(SDLK_z, KMOD_NONE, 0));
            EXPECT_TRUE(winman->keyPress(SDLK_q, KMOD_NONE, 0));
            runFrames(1);
        } else {
            EXPECT_TRUE(winman->mouseDown(5, 5)); // outside the window
            runFrames(1);
        }
        ASSERT_EQ(winman->getCount(), 1);
        EXPECT_NE(dynamic_cast<MainMenu*>(winman->getTop()), nullptr);
        EXPECT_NE(winman->getTop(), menu);
        EXPECT_EQ(readFile("quendrel.hsc"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fastesttimes/>\n");
        winman->reset();
    }
}

// A table the game cannot take is kept aside when it is shown, and the screen shows an
// empty table; the game goes on.
TEST_F(FastestTimeScreenTest, ShowingADamagedTableKeepsItAsideAndShowsAnEmptyOne)
{
    const std::string damaged =
        "<?xml version=\"1.0\"?>\n<fastesttimez><fastesttime name=\"OLD\" game=\"g.gms\" "
        "level=\"3\" score=\"100\"/></fastesttimez>\n";
    tree.write("work/quendrel.hsc", damaged);
    winman->push(new MainMenu(screen));
    runFrames(1);
    EXPECT_TRUE(winman->keyPress(SDLK_h, KMOD_NONE, 0));
    runFrames(1);
    ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
    const std::vector<std::string> kept = filesStartingWith("quendrel.hsc.unreadable");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), damaged);
}

// The table in memory is the table of the whole run: a result the card refused stays
// when the screen that showed it closes, and the next save that succeeds writes it.
TEST_F(FastestTimeScreenTest, AResultTheCardRefusedStaysForTheRunAndTheNextSaveWritesIt)
{
    FastestTime::Instance()->addHS("OLD", "g.gms", 1, 50);
    const std::string before = readFile("quendrel.hsc");
    const std::string blocker = temporaryNameOf("quendrel.hsc");
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0); // no save can succeed, not even for root
    FastestTime::Instance()->addHS("NEW", "g.gms", 2, 10);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        winman->push(new FastestTimeScreen(screen));
        runFrames(1);
        winman->reset(); // the screen closes, and with it goes nothing of the table
        ASSERT_EQ(FastestTime::Instance()->getCount(), 2);
        EXPECT_STREQ(FastestTime::Instance()->getEntry(0)->name, "NEW");
        EXPECT_EQ(readFile("quendrel.hsc"), before);
    }
    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    winman->push(new FastestTimeScreen(screen));
    runFrames(1);
    winman->reset();
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"NEW\""), std::string::npos);
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"OLD\""), std::string::npos);
}
