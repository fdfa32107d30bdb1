#ifndef QUENDREL_ABOUTUS_H
#define QUENDREL_ABOUTUS_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

// A picture window over the main menu (all its text is in the picture); any key or any
// click, inside it or not, closes it and uncovers the menu.
class AboutUs : public Window {
public:
    explicit AboutUs(SDL_Surface* target);
    ~AboutUs() override {}

    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    // Takes the screen off the stack at the next frame.
    void loadMenu();

    static const int WIDTH = 300;
    static const int HEIGHT = 200;
};

#endif
