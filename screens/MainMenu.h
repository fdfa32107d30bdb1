#ifndef QUENDREL_MAINMENU_H
#define QUENDREL_MAINMENU_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

// The hub every path leads back to: it brings back the default theme and the menu music,
// and its five buttons open the game chooser, the fastest times, the options and the about
// screen over it, or end the game.
class MainMenu : public Window {
public:
    explicit MainMenu(SDL_Surface* target);
    ~MainMenu() override {}

    // The buttons' actions; each screen they open is built on the menu's own target.
    void newGame();
    void FastestTime();
    void options();
    void aboutUs();
    // Ends the process at once with status 0; nothing is written to the log.
    void quit();
    // Replaces the stack by the level editor. No button leads here.
    void levelEditor();
    // How levelEditor builds the editor, which sits in the room above; it must be set
    // before levelEditor is called, which ends the process with status 1 otherwise.
    static void setLevelEditorMaker(ScreenMaker maker);

    static const char* const MUSIC_FILE;

private:
    static ScreenMaker levelEditorMaker;
};

#endif
