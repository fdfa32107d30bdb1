#include "screens/FastestTimeScreen.h"

#include "frame/WindowManager.h"
#include "screens/MainMenu.h"
#include "world/FastestTime.h"

const char* const FastestTimeScreen::BACKGROUND = "../gfx/FastestTime.png";

FastestTimeScreen::FastestTimeScreen(SDL_Surface* target) : Window(target)
{
    const float margin = static_cast<float>(MARGIN);
    setSize(Rect(margin, margin, static_cast<float>(target->w) - margin,
                 static_cast<float>(target->h) - margin));
    loadTransparentBackgroundImage(BACKGROUND);
    addControl(FastestTime::Instance());
}

// The table leaves the controls before the window deletes them: it lives for the run.
FastestTimeScreen::~FastestTimeScreen()
{
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid();) {
        FastestTime* const table = dynamic_cast<FastestTime*>(it.current());
        if (table) {
            controls.remove(it);
            table->save();
        } else {
            it.next();
        }
    }
}

// Once only: a second key in the same frame would stack a second menu.
void FastestTimeScreen::loadMenu()
{
    if (WindowManager::Instance()->isLeaving(this)) {
        return;
    }
    WindowManager::Instance()->clear();
    WindowManager::Instance()->push(new MainMenu(screenSurface));
}

bool FastestTimeScreen::mouseDown(int, int)
{
    loadMenu();
    return true;
}

bool FastestTimeScreen::keyPress(SDLKey, SDLMod, unsigned short)
{
    loadMenu();
    return true;
}
