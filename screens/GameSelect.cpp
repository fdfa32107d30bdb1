/*
 * Builds the game chooser: a title, a list box filled from the levels folder, and Load and Cancel
 * buttons, each bound to a member through a Callback0. getGameFiles scans the folder once, while
 * the dialog is built. Each list item shows the file name without its extension and keeps the full
 * name as its value. loadGame passes that value and the folder to Game::load. Loading replaces the
 * whole window stack with the new game, while cancelling removes only this dialog.
 */
#include "screens/GameSelect.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/Label.h"
#include "widgets/ListBox.h"

// A relative path, so opendir resolves it against the process's working directory.
const char* const GameSelect::LEVELS_FOLDER = "../levels/";

static const char* const EXTENSION = ".gms";
// Must equal the length of EXTENSION, because both the name test and the trimming in getGameFiles
// count on it.
static const size_t EXTENSION_LENGTH = 4;

static Uint32 mapped(const SDL_Surface* target, const Uint8 r, const Uint8 g, const Uint8 b)
{
    return mapRGB(target->format, r, g, b);
}

// Longer than the extension and ending in it, in any case: a bare ".gms" names no game.
static bool isGameFileName(const char* name)
{
    const size_t length = std::strlen(name);
    if (length <= EXTENSION_LENGTH) {
        return false;
    }
    const char* const tail = name + length - EXTENSION_LENGTH;
    for (size_t i = 0; i < EXTENSION_LENGTH; i++) {
        // The cast keeps tolower defined for bytes above 127, and folding is what lets
        // "Forest.GMS" match, since its tail ".GMS" becomes ".gms".
        const int folded = std::tolower(static_cast<unsigned char>(tail[i]));
        if (folded != EXTENSION[i]) {
            return false;
        }
    }
    return true;
}

GameSelect::GameSelect(SDL_Surface* target)
    : Window(target), directory(LEVELS_FOLDER), gameList(nullptr)
{
    // Centred on the 320 by 240 screen.
    setSize(Rect(80, 50, 240, 190));
    addTitle();
    addGameList();
    addButton(&GameSelect::cancel, "Cancel", Rect(110, 125, 155, 135), SDLK_SPACE);
    // Load shares loadGameClick with the list's double click, so both take the same path.
    addButton(&GameSelect::loadGameClick, "Load", Rect(60, 125, 105, 135), SDLK_RETURN);
    setBackgroundColour(mapped(target, 154, 53, 104));
    setInnerBevel(true);
    setBorderThickness(2);
}

void GameSelect::addTitle()
{
    Label* const title = new Label(Point(5, 5), Point(150, 10));
    title->setLabelText("Game Select");
    title->setFont(FONT_MENU);
    addControl(title);
}

void GameSelect::addGameList()
{
    gameList = new ListBox(Rect(5, 25, 155, 120));
    getGameFiles();
    Callback0<GameSelect> doubleClick(this, &GameSelect::loadGameClick);
    gameList->addDoubleClickEvent(doubleClick);
    gameList->setActiveColour(mapped(screenSurface, 153, 153, 153));
    gameList->setHighLightColour(mapped(screenSurface, 102, 102, 102));
    addControl(gameList);
}

// SELECT gives space and the stick press Return, so the handheld reaches both buttons
// whatever has the focus.
void GameSelect::addButton(void (GameSelect::*action)(), const char* caption, const Rect r,
                           const SDLKey key)
{
    Callback0<GameSelect> click(this, action);
    Button* const button = new Button(click, caption, r);
    button->setAccessKey(key);
    button->setActiveColour(mapped(screenSurface, 112, 183, 254));
    addControl(button);
}

void GameSelect::getGameFiles()
{
    DIR* const folder = opendir(directory);
    if (!folder) {
        // The dialog still opens after this warning, showing an empty list.
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "GameSelect:: Failed to open %s directory for reading game files",
                             directory);
        return;
    }
    for (const dirent* entry = readdir(folder); entry; entry = readdir(folder)) {
        if (!isGameFileName(entry->d_name)) {
            continue;
        }
        // A name that cannot be copied is left out of the list; the scan goes on.
        char* const shown = duplicateString(entry->d_name);
        if (!shown) {
            continue;
        }
        // Cuts the extension off the shown copy, so "forest.gms" becomes "forest". isGameFileName
        // has already required more than four characters, so the shown name is never empty.
        shown[std::strlen(shown) - EXTENSION_LENGTH] = '\0';
        // The trimmed copy is the shown text, and d_name, with its extension, is the value
        // loadGame later receives.
        gameList->addItem(shown, entry->d_name);
        std::free(shown);
    }
    closedir(folder);
}

void GameSelect::loadGameClick()
{
    if (gameList->itemSelected()) {
        loadGame(gameList->getSelectedValue());
    } else {
        // With nothing selected, Load closes the dialog just as Cancel does.
        WindowManager::Instance()->remove(this);
    }
}

// The file is not checked first: a game file that cannot be read ends the process in
// Game::load. The menu and this dialog go at the start of the next frame.
void GameSelect::loadGame(const char* file)
{
    Game* const game = new Game(screenSurface);
    game->load(directory, file);
    WindowManager::Instance()->clear();
    WindowManager::Instance()->push(game);
}

void GameSelect::cancel()
{
    WindowManager::Instance()->remove(this);
}
