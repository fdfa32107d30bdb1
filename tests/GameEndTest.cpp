#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/Log.h"
#include "frame/QuendrelWorld.h"
#include "screens/FastestTimeScreen.h"
#include "screens/FastestTimeText.h"
#include "screens/Game.h"
#include "screens/GameEnd.h"
#include "screens/MainMenu.h"
#include "tests/ScreensFixture.h"
#include "tests/support/TestSupport.h"
#include "world/Bubble.h"
#include "world/FastestTime.h"
#include "world/Level.h"
#include "world/LevelTimer.h"

using screensfixture::ScreensTest;
using gamefixture::menuAlone;

// The table's own line when it is first read and there is no file yet.
#define NO_TABLE_YET "loadXMLDocument failed loading file quendrel.hsc\n"

// Reads the sequence as it runs.
class GameEndProbe : public GameEnd {
public:
    GameEndProbe(const char* game, int levels, int time) : GameEnd(screen, game, levels, time) {}
    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> out;
        DListIterator<const char*> it(&messages);
        for (it.toFirst(); it.isValid(); it.next()) {
            out.push_back(it.current());
        }
        return out;
    }
    std::string letterTexts()
    {
        std::string out;
        DListIterator<TextExplodingBubble*> it(&letters);
        for (it.toFirst(); it.isValid(); it.next()) {
            out += it.current()->getText();
        }
        return out;
    }
    Point firstLetter() { return letters.head->data->getPosition(); }
    int letterCount() const { return letters.count; }
    int fountainCount() const { return fountain.count; }
    bool fountainHasOrange()
    {
        DListIterator<ExplodingBubble*> it(&fountain);
        for (it.toFirst(); it.isValid(); it.next()) {
            if (it.current()->getColour() == COLOUR_ORANGE) {
                return true;
            }
        }
        return false;
    }
    unsigned int startedAt() const { return messageStart; }
};

// What a message leaves as bubbles: every character but spaces and line breaks.
static std::string lettersOf(const char* text)
{
    std::string out;
    for (const char* c = text; *c; c++) {
        if (*c != ' ' && *c != '\n') {
            out += *c;
        }
    }
    return out;
}

class GameEndTest : public ScreensTest {
protected:
    // Runs frames until the sequence hands over, noting each message as it is written.
    std::vector<std::string> playToTheEnd(GameEndProbe* end)
    {
        std::vector<std::string> written;
        for (int frame = 0; frame < 5000 && winman->getTop() == end; frame++) {
            const unsigned int before = end->startedAt();
            runFrames(1);
            if (winman->getTop() != end) {
                break;
            }
            EXPECT_LE(end->fountainCount(), GameEnd::FOUNTAIN_SIZE);
            EXPECT_FALSE(end->fountainHasOrange());
            if (end->startedAt() != before || written.empty()) {
                written.push_back(end->letterTexts());
            }
        }
        return written;
    }
};

TEST_F(GameEndTest, NineMessagesWithTheGameAndItsTimeFormattedIn)
{
    GameEndProbe end("trip.gms", 3, 125);
    const std::vector<std::string> expected = {"Congratulations",
                                               "Level\ntrip.gms\nCompleted",
                                               "Your\nGood",
                                               "Total Time 125",
                                               "Brought to you\nby",
                                               GameEnd::FIRST_CREDIT,
                                               "and",
                                               GameEnd::SECOND_CREDIT,
                                               "Thank you for playing\nQuendrel"};
    EXPECT_EQ(end.messageTexts(), expected);
    EXPECT_EQ(end.getWidth(), 320);
    EXPECT_EQ(end.getHeight(), 240);
}

// The formatted messages are bounded: a game name is shown up to the longest a folder can
// hold, and never written past the message's room.
TEST_F(GameEndTest, ALongGameNameIsCutAtTheLongestFileName)
{
    const std::string name(300, 'n');
    GameEndProbe end(name.c_str(), 1, 2147483647);
    const std::vector<std::string> texts = end.messageTexts();
    EXPECT_EQ(texts[1], "Level\n" + name.substr(0, 255) + "\nCompleted");
    EXPECT_EQ(texts[3], "Total Time 2147483647");
}

// Cells 12 apart centred on the point, lines 12 lower, no bubble for spaces or breaks, one
// colour per word.
TEST_F(GameEndTest, LettersAreLaidOutInCellsCentredLineByLine)
{
    GameEndProbe end("g.gms", 1, 1);
    for (int round = 0; round < 20; round++) {
        List<TextExplodingBubble*> list;
        end.writeBubbleText(&list, "Ab cd\n\nxyz", Point(160, 120));
        ASSERT_EQ(list.count, 7);
        const struct {
            const char* text;
            float x;
            float y;
        } cells[] = {{"A", 136, 120}, {"b", 148, 120}, {"c", 172, 120}, {"d", 184, 120},
                     {"x", 148, 144}, {"y", 160, 144}, {"z", 172, 144}};
        std::vector<Colour> colours;
        DListIterator<TextExplodingBubble*> it(&list);
        int i = 0;
        for (it.toFirst(); it.isValid(); it.next(), i++) {
            EXPECT_STREQ(it.current()->getText(), cells[i].text);
            EXPECT_EQ(it.current()->getPosition().x, cells[i].x);
            EXPECT_EQ(it.current()->getPosition().y, cells[i].y);
            colours.push_back(it.current()->getColour());
            EXPECT_LE(colours.back(), COLOUR_ORANGE);
        }
        EXPECT_EQ(colours[0], colours[1]);
        EXPECT_EQ(colours[2], colours[3]);
        EXPECT_EQ(colours[4], colours[6]);
        for (it.toFirst(); it.isValid(); it.next()) {
            delete it.current();
        }
    }
}

// The first message is written in the first frame and stands still for three seconds; then
// its letters fly off, and the next is written as soon as the last of them has gone.
TEST_F(GameEndTest, EachMessageStandsThreeSecondsThenBurstsAndTheNextFollows)
{
    GameEndProbe* const end = new GameEndProbe("trip.gms", 3, 125);
    winman->push(end);
    runFrames(1);
    EXPECT_EQ(end->letterTexts(), "Congratulations");
    EXPECT_EQ(end->fountainCount(), GameEnd::FOUNTAIN_SIZE);
    const Point still = end->firstLetter();
    EXPECT_EQ(still.x, 160.0f - 6 * 15 + 6);
    EXPECT_EQ(still.y, 120.0f);
    // Written at 1000: at 4000 it still stands, a millisecond later it moves.
    advanceFakeClock(4000 - getTicks());
    runFrame();
    EXPECT_EQ(end->firstLetter().x, still.x);
    EXPECT_EQ(end->firstLetter().y, still.y);
    advanceFakeClock(1);
    runFrame();
    EXPECT_EQ(end->letterCount(), 15);
    // A letter may burst straight up or down, so it is the distance that must grow.
    const float dx = end->firstLetter().x - still.x;
    const float dy = end->firstLetter().y - still.y;
    EXPECT_GE(dx * dx + dy * dy, 9.0f * 9.0f);
    int frames = 0;
    while (end->letterTexts() != "Leveltrip.gmsCompleted" && frames < 300) {
        ASSERT_TRUE(end->letterCount() > 0);
        runFrames(1);
        frames++;
    }
    EXPECT_LT(frames, 300);
}

TEST_F(GameEndTest, AfterTheLastMessageAQualifyingResultGoesToTheInitialsEntry)
{
    GameEndProbe* const end = new GameEndProbe("trip.gms", 3, 0); // a total of 0 may enter
    winman->push(end);
    const std::vector<std::string> written = playToTheEnd(end);
    const std::vector<std::string> expected = {
        "Congratulations",
        "Leveltrip.gmsCompleted",
        "YourGood",
        "TotalTime0",
        "Broughttoyouby",
        lettersOf(GameEnd::FIRST_CREDIT),
        "and",
        lettersOf(GameEnd::SECOND_CREDIT),
        "ThankyouforplayingQuendrel"};
    EXPECT_EQ(written, expected);
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
    EXPECT_EQ(readFile("log.txt"), NO_TABLE_YET "GameEnd::Displaying fastest time name entry box\n");
}

TEST_F(GameEndTest, AfterTheLastMessageAResultThatDoesNotQualifyGoesToTheMenu)
{
    for (int i = 0; i < FastestTime::MAX_ENTRIES; i++) {
        FastestTime::Instance()->addHS("TOP", "g.gms", 3, 100);
    }
    GameEndProbe* const end = new GameEndProbe("trip.gms", 3, 101);
    winman->push(end);
    EXPECT_EQ(playToTheEnd(end).size(), 9u);
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_NE(dynamic_cast<MainMenu*>(winman->getTop()), nullptr);
    EXPECT_EQ(readFile("log.txt"), NO_TABLE_YET "GameEnd::Your rubbish displaying the main menu\n");
}

static int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// A key (the stick's Help key too) or a click at any moment ends the sequence at once and
// goes where its end goes: to the initials entry when the result earns a place, otherwise
// to a new menu. Two in one frame still hand over once.
TEST_F(GameEndTest, AnyKeyOrClickEndsTheSequenceWhereItsEndGoes)
{
    for (const bool qualifies : {true, false}) {
        if (!qualifies) {
            for (int i = 0; i < FastestTime::MAX_ENTRIES; i++) {
                FastestTime::Instance()->addHS("TOP", "g.gms", 3, 100);
            }
        }
        const int rows = FastestTime::Instance()->getCount();
        const char* const line = qualifies ? "GameEnd::Displaying fastest time name entry box\n"
                                           : "GameEnd::Your rubbish displaying the main menu\n";
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE(std::string(qualifies ? "qualifies" : "does not qualify") + ", round "
                         + std::to_string(round));
            const std::string logBefore = readFile("log.txt");
            GameEndProbe* const end = new GameEndProbe("trip.gms", 3, 125);
            winman->push(end);
            runFrames(100 + 40 * round);
            if (round == 0) {
                screensfixture::pressAndRelease(Handheld::BUTTON_LEFT);
            } else if (round == 1) {
                EXPECT_TRUE(end->keyPress(SDLK_x, KMOD_NONE, 0));
                EXPECT_TRUE(end->keyPress(SDLK_a, KMOD_NONE, 0));
                runFrames(1);
            } else {
                EXPECT_TRUE(end->mouseDown(300, 10));
                EXPECT_TRUE(end->mouseDown(10, 10));
                runFrames(1);
            }
            ASSERT_EQ(winman->getCount(), 1);
            if (qualifies) {
                EXPECT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
            } else {
                EXPECT_TRUE(menuAlone());
            }
            EXPECT_EQ(occurrences(readFile("log.txt").substr(logBefore.size()), line), 1);
            EXPECT_EQ(FastestTime::Instance()->getCount(), rows); // entered only by "Ok"
            winman->reset();
        }
    }
}

// The whole road from a won game through the handheld's buttons, on the fake clock: one
// level whose station holds three blue carriages, which vanish as a run on their own, so
// the level is won without a shot.
static const char* const RUN_OF_THREE =
    "<level><cannons><cannon pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"300\">"
    "<bullets colour-num=\"1\"/></cannon></cannons>"
    "<trainstations><train speed=\"2\"><track><line startpos=\"160,0\" endpos=\"160,200\"/>"
    "</track><carriages><carriage type=\"blue\" number=\"3\"/></carriages></train>"
    "</trainstations></level>";

class GameEndFlowTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        tree.write("levels/run.xml", RUN_OF_THREE);
        tree.write("levels/three.gms", "<game><level src=\"run.xml\" theme=\"default\"/></game>");
    }

    // Plays the game to its won end and makes the next move; returns the total time.
    int winTheGame()
    {
        Game* const game = new Game(screen);
        game->load("../levels/", "three.gms");
        winman->push(game);
        runFrames(1);
        screensfixture::pressAndRelease(Handheld::BUTTON_A); // the level starts
        advanceFakeClock(2000);
        for (int i = 0; i < 400 && game->getLevel()->getState() != LEVEL_WON; i++) {
            runFrames(1);
        }
        EXPECT_EQ(game->getLevel()->getState(), LEVEL_WON);
        runFrames(1);
        // The one level's time is the game's total once the next move counts it.
        const int total = static_cast<int>(LevelTimer::Instance()->getTime());
        screensfixture::pressAndRelease(Handheld::BUTTON_A); // the next move ends the game
        EXPECT_EQ(winman->getCount(), 1);
        EXPECT_NE(dynamic_cast<GameEnd*>(winman->getTop()), nullptr);
        return total;
    }

    // Frames until the sequence has handed over.
    static void playTheSequence()
    {
        for (int i = 0; i < 3000 && dynamic_cast<GameEnd*>(winman->getTop()); i++) {
            runFrames(1);
        }
        runFrames(1);
    }

    static void clickAt(int x, int y)
    {
        gamefixture::queueClick(x, y);
        runFrames(1);
    }
};

TEST_F(GameEndFlowTest, AWonGameEndsInTheInitialsAndTheTableHoldsTheResult)
{
    const int total = winTheGame();
    ASSERT_GT(total, 0);
    playTheSequence();
    ASSERT_EQ(winman->getCount(), 1);
    ASSERT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
    EXPECT_FALSE(GP2X_MouseIsOn());

    // B, C, A with the stick; START leaves the box and brings the pointer back for "Ok".
    using screensfixture::pressAndRelease;
    pressAndRelease(Handheld::BUTTON_UP);
    pressAndRelease(Handheld::BUTTON_RIGHT);
    pressAndRelease(Handheld::BUTTON_UP);
    pressAndRelease(Handheld::BUTTON_UP);
    pressAndRelease(Handheld::BUTTON_START);
    EXPECT_TRUE(GP2X_MouseIsOn());
    clickAt(160, 141);
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    const std::string row = "<fastesttime name=\"BCA\" game=\"three.gms\" level=\"1\" score=\""
                            + std::to_string(total) + "\"/>";
    EXPECT_NE(readFile("quendrel.hsc").find(row), std::string::npos) << readFile("quendrel.hsc");

    // Any key leaves the table for a new menu.
    pressAndRelease(Handheld::BUTTON_B);
    EXPECT_TRUE(menuAlone());
}

// Skipping the sequence loses no result: a key five seconds in opens the initials entry at
// once, and the table then holds the result beside the older one.
TEST_F(GameEndFlowTest, AKeyFiveSecondsInStillOffersTheResultForTheTable)
{
    FastestTime::Instance()->addHS("OLD", "other.gms", 1, 50);
    FastestTime::forget();
    const int total = winTheGame();
    runFrames(152); // five seconds of the sequence
    ASSERT_NE(dynamic_cast<GameEnd*>(winman->getTop()), nullptr);
    screensfixture::pressAndRelease(Handheld::BUTTON_Y);
    ASSERT_EQ(winman->getCount(), 1);
    ASSERT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
    screensfixture::pressAndRelease(Handheld::BUTTON_START);
    clickAt(160, 141);
    runFrames(1);
    ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    const std::string table = readFile("quendrel.hsc");
    EXPECT_NE(table.find("name=\"OLD\""), std::string::npos);
    EXPECT_NE(table.find("<fastesttime name=\"AAA\" game=\"three.gms\" level=\"1\" score=\""
                         + std::to_string(total) + "\"/>"),
              std::string::npos)
        << table;
}

TEST_F(GameEndFlowTest, AFullTableOfBetterResultsLeadsToTheMenu)
{
    for (int i = 0; i < FastestTime::MAX_ENTRIES; i++) {
        FastestTime::Instance()->addHS("TOP", "long.gms", 4, 100 + i);
    }
    FastestTime::forget();
    const std::string table = readFile("quendrel.hsc");
    winTheGame();
    playTheSequence();
    EXPECT_TRUE(menuAlone());
    EXPECT_EQ(readFile("quendrel.hsc"), table);
}

// A table the game cannot take does not end the game that won: it is kept aside when the
// result is weighed, and the result opens a new table.
TEST_F(GameEndFlowTest, ADamagedTableIsKeptAsideAndTheWinEntersANewOne)
{
    const std::string damaged =
        "<?xml version=\"1.0\"?>\n<fastesttimes><fastesttime name=\"OLD\" game=\"g.gms\" "
        "level=\"3\"/></fastesttimes>\n";
    tree.write("work/quendrel.hsc", damaged);
    winTheGame();
    playTheSequence();
    ASSERT_NE(dynamic_cast<FastestTimeText*>(winman->getTop()), nullptr);
    const std::vector<std::string> kept = filesStartingWith("quendrel.hsc.unreadable");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), damaged);
    screensfixture::pressAndRelease(Handheld::BUTTON_START);
    clickAt(160, 141);
    runFrames(1);
    ASSERT_NE(dynamic_cast<FastestTimeScreen*>(winman->getTop()), nullptr);
    EXPECT_EQ(FastestTime::Instance()->getCount(), 1);
    EXPECT_NE(readFile("quendrel.hsc").find("name=\"AAA\" game=\"three.gms\""),
              std::string::npos);
}
