/*
 * Builds a fixed-size picture window centred on its target. Any click or key asks the window
 * manager to remove the window, which uncovers whatever lies beneath it.
 */
#include "screens/AboutUs.h"

#include "frame/WindowManager.h"

// Centred on the target, its corner on whole pixels.
static Rect centredRect(const SDL_Surface* target)
{
    // The division is done on ints before the cast, so an odd gap rounds down. For example, a
    // 321x240 target gives (321-300)/2 = 10 and (240-200)/2 = 20, so the window is Rect(10, 20,
    // 310, 220).
    const float x1 = static_cast<float>((target->w - AboutUs::WIDTH) / 2);
    const float y1 = static_cast<float>((target->h - AboutUs::HEIGHT) / 2);
    return Rect(x1, y1, x1 + AboutUs::WIDTH, y1 + AboutUs::HEIGHT);
}

AboutUs::AboutUs(SDL_Surface* target) : Window(target)
{
    setSize(centredRect(target));
    loadTransparentBackgroundImage("../gfx/aboutus.png");
}

void AboutUs::loadMenu()
{
    WindowManager::Instance()->remove(this);
}

bool AboutUs::mouseDown(int, int)
{
    loadMenu();
    return true;
}

bool AboutUs::keyPress(SDLKey, SDLMod, unsigned short)
{
    loadMenu();
    return true;
}
