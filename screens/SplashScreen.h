#ifndef QUENDREL_SPLASHSCREEN_H
#define QUENDREL_SPLASHSCREEN_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

// The first screen: the title picture, which gives way to the main menu after ten seconds
// or at the first key or click, wherever it lands.
class SplashScreen : public Window {
public:
    explicit SplashScreen(SDL_Surface* target);
    ~SplashScreen() override {}

    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    // Replaces the whole stack by a new main menu.
    void loadMenu();

    static const unsigned int SHOW_MS = 10000;
};

#endif
