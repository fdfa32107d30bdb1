#include "screens/SplashScreen.h"

#include "frame/WindowManager.h"
#include "screens/MainMenu.h"

SplashScreen::SplashScreen(SDL_Surface* target) : Window(target)
{
    setSize(Rect(0, 0, static_cast<float>(target->w), static_cast<float>(target->h)));
    loadBackgroundImage("../gfx/intro.png");
    // Keys end the splash screen rather than hold it, so they do not restart the wait.
    Callback0<SplashScreen> showMenu(this, &SplashScreen::loadMenu);
    setTimedAction(showMenu, SHOW_MS, false);
}

// Once only: a second key in the frame of the first would stack a second menu.
void SplashScreen::loadMenu()
{
    WindowManager* const stack = WindowManager::Instance();
    if (stack->isLeaving(this)) {
        return;
    }
    stack->clear();
    stack->push(new MainMenu(screenSurface));
}

bool SplashScreen::mouseDown(int, int)
{
    loadMenu();
    return true;
}

bool SplashScreen::keyPress(SDLKey, SDLMod, unsigned short)
{
    loadMenu();
    return true;
}
