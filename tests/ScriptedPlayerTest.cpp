/*
 * Drives a scripted player through one-level games written into a temporary tree and checks its
 * report of outcome, removals, shots and what is left. SetUp links the source data's gfx, snd and
 * themes folders into the tree and writes a game file naming one.xml. Each test then writes
 * one.xml through writeLevel before startGame loads it and pushes the game onto the window stack.
 * Game state is reset both before and after every test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "tests/support/ScriptedPlayer.h"
#include "tests/support/TestSupport.h"
#include "world/Level.h"
#include "world/Train.h"
#include "world/TrainStation.h"

// The scripted player on small levels of the test's own, drawn with the shipped theme.
class ScriptedPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        resetGameState();
        Theme::Instance()->initialise(testScreen());
        const std::string data = std::string(QUENDREL_SOURCE_DIR) + "/data";
        for (const char* folder : {"gfx", "snd", "themes"}) {
            const std::string link = tree.path(folder);
            // symlink fails on an existing path, so any empty folder already at that name is
            // removed first.
            rmdir(link.c_str());
            ASSERT_EQ(symlink((data + "/" + folder).c_str(), link.c_str()), 0);
        }
        tree.write("levels/one.gms", "<game><level src=\"one.xml\" theme=\"default\"/></game>");
    }
    void TearDown() override { resetGameState(); }

    // A straight track across the screen and a train of the given carriages.
    void writeLevel(const std::string& carriages, const std::string& supply)
    {
        // The cannon sits at 160,214, below a single straight track at y 80 from x 20 to 300. The
        // bullet supply goes inside the cannon and the carriages inside the train.
        tree.write("levels/one.xml",
                   "<level><cannons><cannon pos=\"160,214\" bulletspeed=\"8\" "
                   "bulletreloadtime=\"500\">" + supply + "</cannon></cannons>"
                   "<trainstations><train speed=\"0.3\"><track colour=\"#FFFFFF\">"
                   "<line startpos=\"20,80\" endpos=\"300,80\"/></track>"
                   + carriages + "</train></trainstations></level>");
    }

    Game* startGame()
    {
        // A fixed seed makes anything drawn from rand, such as random carriages, repeat from run
        // to run.
        std::srand(7);
        Game* const game = new Game(testScreen());
        game->load("../levels/", "one.gms");
        winman->push(game);
        return game;
    }

    TempTree tree;
};

TEST_F(ScriptedPlayerTest, ClearsPairsOfTwoColoursAndWins)
{
    writeLevel("<carriages><carriage type=\"red\" number=\"2\"/>"
               "<carriage type=\"blue\" number=\"2\"/></carriages>",
               "<bullets colour-num=\"2\"/>");
    Game* const game = startGame();
    ScriptedPlayer player(game);
    const PlayReport report = player.playLevel(900);
    EXPECT_EQ(report.outcome, LEVEL_WON);
    EXPECT_EQ(report.left, 0u);
    // The four carriages and at least one bubble for each colour went; a bubble of a
    // colour no longer on the track was swapped away or fired past the train.
    EXPECT_GE(report.removed, 6u);
    // There is at least one shot per colour, and few enough shots that the player is not firing
    // blindly.
    EXPECT_GE(report.shots, 2);
    EXPECT_LE(report.shots, 10);
    EXPECT_DOUBLE_EQ(report.removedShare(), 1.0);
    EXPECT_EQ(readFile("log.txt"), "");
}

TEST_F(ScriptedPlayerTest, KeepsTheOutcomeShownUntilToldToMoveOn)
{
    writeLevel("<carriages><carriage type=\"green\" number=\"2\"/></carriages>",
               "<bullets colour-num=\"3\"/>");
    Game* const game = startGame();
    ScriptedPlayer player(game);
    ASSERT_EQ(player.playLevel(900).outcome, LEVEL_WON);
    // Thirty more frames show that the won state stays on screen without a key press.
    runFrames(30);
    EXPECT_EQ(game->getLevel()->getState(), LEVEL_WON);
    EXPECT_EQ(winman->getTop(), game);
    // The only level is won: the next key ends the game.
    EXPECT_FALSE(player.moveOn());
}

TEST_F(ScriptedPlayerTest, ReportsAnOpenLevelWithWhatItRemovedSoFar)
{
    // Forty random carriages in three colours are more than 150 frames can clear, so the level is
    // still open when the report is taken.
    writeLevel("<carriages random=\"1\" colour-num=\"3\" carriage-num=\"40\"/>",
               "<bullets colour-num=\"3\"/>");
    Game* const game = startGame();
    ScriptedPlayer player(game);
    const PlayReport report = player.playLevel(150);
    EXPECT_EQ(report.outcome, LEVEL_PLAYING);
    EXPECT_EQ(report.frames, 150);
    Train* const train = game->getLevel()->getStation(0)->getTrain();
    const unsigned int queued = game->getLevel()->getStation(0)->getCarriageFactory()->count();
    EXPECT_EQ(report.removed, train->getRemovedCount());
    // The carriages left are those on the track plus those still queued in the station's factory.
    EXPECT_EQ(report.left, train->carriageCount() + queued);
    EXPECT_GT(report.shots, 0);
}
