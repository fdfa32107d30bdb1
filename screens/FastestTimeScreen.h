#ifndef QUENDREL_FASTESTTIMESCREEN_H
#define QUENDREL_FASTESTTIMESCREEN_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

// Shows the table of fastest times as the file holds it when the screen opens. The table
// itself is the screen's one control, so closing the screen saves the table and lets it
// go; the next use reads the file again. Any key or any click, wherever it lands, leads to
// a new main menu.
class FastestTimeScreen : public Window {
public:
    explicit FastestTimeScreen(SDL_Surface* target);
    ~FastestTimeScreen() override {}

    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    // Clears the stack (this screen and the table included) for a new main menu.
    void loadMenu();

    static const char* const BACKGROUND;
    // How far the window stands in from every edge of its target.
    static const int MARGIN = 40;
};

#endif
