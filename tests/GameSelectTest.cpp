#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "screens/GameSelect.h"
#include "screens/MainMenu.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/ListBox.h"
#include "world/Level.h"

namespace {

// The dialog's corner on the screen; its controls are placed from here.
const int DIALOG_X = 80;
const int DIALOG_Y = 50;
// Inside the list's rows and the Load button, on the screen.
const int ROWS_X = DIALOG_X + 40;
const int LOAD_X = DIALOG_X + 62;
const int LOAD_Y = DIALOG_Y + 127;

// One blue train coming straight down at a cannon: enough for a level to load and wait.
const char* const LEVEL = gamefixture::ONE_TRAIN_LEVEL;

class GameSelectTest : public gamefixture::MenuWorldTest {
protected:
    // The menu with the chooser over it, as "New Game" leaves them.
    GameSelect* openOverMenu()
    {
        menu = new MainMenu(screen);
        winman->push(menu);
        GameSelect* const chooser = new GameSelect(screen);
        winman->push(chooser);
        runFrames(1);
        return chooser;
    }
    void expectMenuUncovered() const
    {
        ASSERT_EQ(winman->getCount(), 1);
        EXPECT_EQ(winman->getTop(), menu);
    }
    MainMenu* menu = nullptr;
};

using gamefixture::pressAndRelease;

// "text=value" for every item, sorted: the folder's own order is not the list's concern.
std::vector<std::string> itemsOf(const ListBox* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->getCount(); i++) {
        items.push_back(std::string(list->getItemText(i)) + "=" + list->getItemValue(i));
    }
    std::sort(items.begin(), items.end());
    return items;
}

// Two games told apart by their number of levels; the upper-case extension is loaded by
// the name the folder holds.
void writeTwoGames(const TempTree& tree)
{
    tree.write("levels/one.xml", LEVEL);
    tree.write("levels/a.gms", "<game><level src=\"one.xml\" theme=\"default\"/></game>");
    tree.write("levels/Level1.GMS", "<game><level src=\"one.xml\" theme=\"default\"/>"
                                    "<level src=\"one.xml\" theme=\"default\"/></game>");
}

int levelsOf(const std::string& file)
{
    return file == "a.gms" ? 1 : 2;
}

// The middle of the k-th row of the list, on the screen.
int rowY(const ListBox* list, const int k)
{
    const int pitch = static_cast<int>(list->getLineHeight()) + 2;
    return DIALOG_Y + 25 + 2 + k * pitch + static_cast<int>(list->getLineHeight()) / 2;
}

// The one screen left once the stack has been replaced, or null.
const Game* gameAlone()
{
    return winman->getCount() == 1 ? dynamic_cast<Game*>(winman->getTop()) : nullptr;
}

Uint32 rgb(const Uint8 r, const Uint8 g, const Uint8 b)
{
    return SDL_MapRGB(screen->format, r, g, b);
}

} // namespace

TEST_F(GameSelectTest, ListsGameFilesOfAnyCaseWithoutTheirExtension)
{
    for (const char* name : {"a.gms", "Level1.GMS", ".gms", "readme.txt", "x.gmsx"}) {
        tree.write(std::string("levels/") + name, "<game/>");
    }
    const GameSelect* const chooser = openOverMenu();
    const ListBox* const list = chooser->getGameList();
    const std::vector<std::string> expected = {"Level1=Level1.GMS", "a=a.gms"};
    EXPECT_EQ(itemsOf(list), expected);
    // The first entry the folder yielded is chosen already.
    EXPECT_EQ(list->getSelectedIndex(), 0);
    EXPECT_STREQ(chooser->getDirectory(), "../levels/");
    EXPECT_FALSE(fileExists("log.txt"));
}

TEST_F(GameSelectTest, AMissingLevelsFolderWarnsAndLeavesTheListEmpty)
{
    ASSERT_EQ(rmdir(tree.path("levels").c_str()), 0);
    const GameSelect* const chooser = openOverMenu();
    EXPECT_EQ(chooser->getGameList()->getCount(), 0);
    EXPECT_FALSE(chooser->getGameList()->itemSelected());
    EXPECT_EQ(readFile("log.txt"),
              "GameSelect:: Failed to open ../levels/ directory for reading game files\n");
}

// Load with nothing to choose does what Cancel does; SELECT is Cancel even with games listed.
TEST_F(GameSelectTest, CancelAndAnEmptyLoadUncoverTheSameMenu)
{
    const struct {
        bool games;
        int button;
    } cases[] = {{false, Handheld::BUTTON_CLICK}, {false, Handheld::BUTTON_SELECT},
                 {true, Handheld::BUTTON_SELECT}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.button);
        resetGameState();
        if (row.games) {
            tree.write("levels/first.gms", "<game/>");
        } else {
            unlink(tree.path("levels/first.gms").c_str());
        }
        openOverMenu();
        // The pointer sits at the top-left corner, away from the dialog.
        pressAndRelease(row.button);
        runFrames(1);
        expectMenuUncovered();
        winman->reset();
    }
}

TEST_F(GameSelectTest, StartOnTheMenuOpensTheChooserOverIt)
{
    tree.write("levels/first.gms", "<game/>");
    menu = new MainMenu(screen);
    winman->push(menu);
    runFrames(1);
    pressAndRelease(Handheld::BUTTON_START);
    ASSERT_EQ(winman->getCount(), 2);
    EXPECT_EQ(winman->getAt(0), menu);
    const GameSelect* const chooser = dynamic_cast<GameSelect*>(winman->getTop());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getGameList()->getCount(), 1);
    // START again is no key of the dialog, and the menu below it hears nothing.
    pressAndRelease(Handheld::BUTTON_START);
    EXPECT_EQ(winman->getCount(), 2);
    EXPECT_EQ(winman->getTop(), chooser);
}

// The dialog's look over the menu: its plum face inside a 2-pixel border, the grey list
// with the first row picked out, and the blue buttons.
TEST_F(GameSelectTest, DrawsTheDialogOverTheMenu)
{
    tree.write("levels/first.gms", "<game/>");
    GameSelect* const chooser = openOverMenu();
    const unsigned int line = chooser->getGameList()->getLineHeight();
    const struct {
        int x;
        int y;
        Uint32 colour;
    } probes[] = {
        {DIALOG_X - 1, DIALOG_Y + 70, rgb(40, 120, 40)},             // the menu beside it
        {DIALOG_X + 3, DIALOG_Y + 20, rgb(154, 53, 104)},            // the dialog's face
        {DIALOG_X + 100, DIALOG_Y + 110, rgb(153, 153, 153)},        // the list's empty rows
        {DIALOG_X + 140, DIALOG_Y + 27 + static_cast<int>(line) / 2, // the chosen row's end
         rgb(102, 102, 102)},
        {DIALOG_X + 62, DIALOG_Y + 127, rgb(112, 183, 254)},         // Load
        {DIALOG_X + 112, DIALOG_Y + 127, rgb(112, 183, 254)},        // Cancel
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        EXPECT_EQ(getPixel(screen, probe.x, probe.y), probe.colour);
    }
    for (int edge = 0; edge < 2; edge++) {
        EXPECT_NE(getPixel(screen, DIALOG_X + edge, DIALOG_Y + 20), rgb(154, 53, 104));
    }
}

// Each way of choosing ends with the chosen game alone on the stack, waiting in its first
// level; clicks 250 ms apart are two single clicks and start nothing.
TEST_F(GameSelectTest, ChoosingAGameReplacesTheStackWithItsFirstLevel)
{
    enum Way { RETURN_AT_ONCE, CLICK_SECOND_THEN_RETURN, DOUBLE_CLICK_SECOND, SLOW_CLICKS };
    const struct {
        Way way;
        int item;
        bool starts;
    } cases[] = {{RETURN_AT_ONCE, 0, true}, {CLICK_SECOND_THEN_RETURN, 1, true},
                 {DOUBLE_CLICK_SECOND, 1, true}, {SLOW_CLICKS, 1, false}};
    writeTwoGames(tree);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.way);
        resetGameState();
        GameSelect* const chooser = openOverMenu();
        const ListBox* const list = chooser->getGameList();
        const std::string file = list->getItemValue(row.item);
        const int y = rowY(list, row.item);
        switch (row.way) {
        case RETURN_AT_ONCE:
            winman->keyPress(SDLK_RETURN, KMOD_NONE, 0);
            break;
        case CLICK_SECOND_THEN_RETURN:
            winman->mouseDown(ROWS_X, y);
            winman->keyPress(SDLK_RETURN, KMOD_NONE, 0);
            break;
        case DOUBLE_CLICK_SECOND:
        case SLOW_CLICKS:
            winman->mouseDown(ROWS_X, y);
            advanceFakeClock(row.way == SLOW_CLICKS ? 250 : 249);
            winman->mouseDown(ROWS_X, y);
            break;
        }
        runFrames(1);
        if (!row.starts) {
            EXPECT_EQ(winman->getCount(), 2);
            EXPECT_EQ(winman->getTop(), chooser);
            EXPECT_EQ(list->getSelectedIndex(), row.item);
            winman->reset();
            continue;
        }
        const Game* const game = gameAlone();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLevelCount(), levelsOf(file)) << file;
        EXPECT_EQ(game->getCurrentLevel()->num, 1);
        EXPECT_EQ(game->getLevel()->getState(), LEVEL_READY);
        EXPECT_STREQ(game->getMessageText(), "Level 1");
        winman->reset();
    }
}

// The stick press over "Load" gives Return and then a click on it before the stack is
// replaced: still one game.
TEST_F(GameSelectTest, ReturnAndAClickOnLoadStartOneGame)
{
    writeTwoGames(tree);
    openOverMenu();
    winman->keyPress(SDLK_RETURN, KMOD_NONE, 0);
    EXPECT_TRUE(winman->mouseDown(LOAD_X, LOAD_Y));
    runFrames(1);
    EXPECT_NE(gameAlone(), nullptr);
}

// The stick press is the pointer's button too, so letting go of it over the chooser gives
// Return, which starts the game, and a click at the top of the next frame, which must not
// reach the game and start its first level at once.
TEST_F(GameSelectTest, TheStickPressThatLoadsAGameLeavesItsFirstLevelWaiting)
{
    writeTwoGames(tree);
    openOverMenu();
    pressAndRelease(Handheld::BUTTON_CLICK);
    runFrames(2);
    const Game* const game = gameAlone();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevel()->getState(), LEVEL_READY);
    EXPECT_STREQ(game->getMessageText(), "Level 1");
}

TEST_F(GameSelectTest, ChoosingABrokenGameFileEndsWithItsMessage)
{
    const struct {
        const char* content;
        const char* log;
    } cases[] = {
        {"<levels/>", "checkRootNode failed [root node not game]\n"
                      "Game load failed loading file broken.gms [root node not game]\n"},
        {"not a game", "loadXMLDocument failed loading file ../levels/broken.gms\n"
                       "checkRootNode failed [Empty Document]\n"
                       "Game load failed loading file broken.gms [root node not game]\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.content);
        TempTree broken;
        gamefixture::prepareScreens(broken);
        broken.write("levels/broken.gms", row.content);
        EXPECT_EXIT(
            {
                openOverMenu();
                winman->keyPress(SDLK_RETURN, KMOD_NONE, 0);
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(readFile("log.txt"), row.log);
        winman->reset();
    }
}
