#ifndef QUENDREL_GAMESELECT_H
#define QUENDREL_GAMESELECT_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

class ListBox;

// The dialog over the main menu through which a game starts: it lists the game files of the
// levels folder and, on "Load" or a double click, builds the game from the chosen one and
// makes it the only screen. "Cancel", or "Load" with nothing to choose, uncovers the menu.
class GameSelect : public Window {
public:
    explicit GameSelect(SDL_Surface* target);
    ~GameSelect() override {}

    // Lists the ".gms" entries of the levels folder, without their extension, in the order
    // the folder yields them. A folder that cannot be read leaves the list empty.
    void getGameFiles();
    void loadGameClick();
    void loadGame(const char* file);
    void cancel();

    ListBox* getGameList() const { return gameList; }
    const char* getDirectory() const { return directory; }

    static const char* const LEVELS_FOLDER;

private:
    void addTitle();
    void addGameList();
    void addButton(void (GameSelect::*action)(), const char* caption, Rect r, SDLKey key);

    const char* directory;
    ListBox* gameList;
};

#endif
