#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/QuendrelWorld.h"
#include "frame/SafeFile.h"
#include "screens/FastestTimeScreen.h"
#include "screens/FastestTimeText.h"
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
    // Closing the screen deletes the table, saving it; the next look reads the file again.
    winman->reset();
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"ABC\" game=\"first.gms\""),
              std::string::npos);
    std::remove("quendrel.hsc");
    EXPECT_EQ(FastestTime::Instance()->getCount(), 0);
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

static std::string shownNames()
{
    std::string names;
    for (int i = 0; i < FastestTime::Instance()->getCount(); i++) {
        names += std::string(FastestTime::Instance()->getEntry(i)->name) + " ";
    }
    return names;
}

static std::string tableOf(const std::string& rows)
{
    return "<?xml version=\"1.0\"?>\n<fastesttimes>" + rows + "</fastesttimes>\n";
}

static std::string row(const char* name, const int level, const int time)
{
    return std::string("<fastesttime name=\"") + name + "\" game=\"g.gms\" level=\""
           + std::to_string(level) + "\" score=\"" + std::to_string(time) + "\"/>";
}

class FastestTimeShowingsTest : public FastestTimeScreenTest {
protected:
    // From the table shown to the menu, and back with "Fastest Times".
    void closeAndShowAgain()
    {
        ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
        EXPECT_TRUE(winman->keyPress(SDLK_z, KMOD_NONE, 0));
        runFrames(1);
        ASSERT_EQ(winman->getCount(), 1);
        EXPECT_TRUE(winman->keyPress(SDLK_h, KMOD_NONE, 0));
        runFrames(1);
        ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    }
};

// A result the card refused is kept until a save takes it: every showing until then shows
// it among what the file holds at that moment, once, and after the save it is the file's.
TEST_F(FastestTimeShowingsTest, AResultNotSavedIsShownWithWhatTheFileHoldsAtEachShowing)
{
    tree.write("work/quendrel.hsc", tableOf(row("OLD", 1, 50)));
    const std::string blocker = temporaryNameOf("quendrel.hsc");
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0); // no save can succeed, not even for root
    winman->push(new FastestTimeText(screen, "trip.gms", 2, 75));
    runFrames(1);
    EXPECT_TRUE(winman->mouseDown(160, 141)); // "Ok" adds AAA and shows the table
    runFrames(1);
    EXPECT_EQ(shownNames(), "AAA OLD ");
    closeAndShowAgain();
    EXPECT_EQ(shownNames(), "AAA OLD ");
    EXPECT_EQ(readFile("quendrel.hsc"), tableOf(row("OLD", 1, 50)));

    // Another copy of the game, or the player, changes the file meanwhile.
    const std::string changed = tableOf(row("TOP", 3, 10) + row("LOW", 1, 90));
    tree.write("work/quendrel.hsc", changed);
    closeAndShowAgain();
    EXPECT_EQ(shownNames(), "TOP AAA LOW ");
    EXPECT_EQ(readFile("quendrel.hsc"), changed);

    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    closeAndShowAgain();
    EXPECT_EQ(shownNames(), "TOP AAA LOW ");
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"AAA\" game=\"trip.gms\""),
              std::string::npos);

    // Saved, it is no longer added: the file alone is shown.
    tree.write("work/quendrel.hsc", tableOf(row("TOP", 3, 10)));
    closeAndShowAgain();
    EXPECT_EQ(shownNames(), "TOP ");
}

// The file cut short (another program copying over it) between the game weighing its
// result and the player entering it: the save keeps the cut bytes aside and writes the
// rows read before with the new one, and the table shown holds them all.
TEST_F(FastestTimeShowingsTest, AResultEnteredOverADamagedFileKeepsTheRowsReadBefore)
{
    tree.write("work/quendrel.hsc", tableOf(row("A", 5, 10) + row("B", 4, 10) + row("C", 3, 10)
                                            + row("D", 2, 10) + row("E", 1, 10)));
    EXPECT_TRUE(FastestTime::Instance()->checkAddHS("trip.gms", 2, 75)); // as the game does
    const std::string cut = readFile("quendrel.hsc").substr(0, 60);
    tree.write("work/quendrel.hsc", cut);
    winman->push(new FastestTimeText(screen, "trip.gms", 2, 75));
    runFrames(1);
    EXPECT_TRUE(winman->mouseDown(160, 141)); // "Ok" adds AAA and shows the table
    runFrames(1);
    ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    EXPECT_EQ(shownNames(), "A B C D AAA E ");
    const std::string file = readFile("quendrel.hsc");
    for (const char* name : {"A", "B", "C", "AAA", "D", "E"}) {
        EXPECT_NE(file.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
    }
    const std::vector<std::string> kept = filesStartingWith("quendrel.hsc.unreadable");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), cut);
}

// The table a finished game read to weigh its result may be older than the file when the
// table is next shown: the screen shows the file.
TEST_F(FastestTimeShowingsTest, TheScreenShowsTheFileAsItIsWhenItOpens)
{
    tree.write("work/quendrel.hsc", tableOf(row("OLD", 1, 50)));
    EXPECT_TRUE(FastestTime::Instance()->checkAddHS("g.gms", 0, 10)); // as a lost game does
    tree.write("work/quendrel.hsc", tableOf(row("NEW", 2, 40)));
    winman->push(new MainMenu(screen));
    runFrames(1);
    EXPECT_TRUE(winman->keyPress(SDLK_h, KMOD_NONE, 0));
    runFrames(1);
    EXPECT_EQ(shownNames(), "NEW ");
}
