/*
 * Shows the fastest-times table in a window inset by MARGIN on every side, with a fresh
 * FastestTime instance as its only control. Any click or key clears the whole window stack and
 * pushes a new main menu, and the isLeaving guard makes sure this happens only once per frame.
 */
#include "screens/FastestTimeScreen.h"

#include "frame/WindowManager.h"
#include "screens/MainMenu.h"
#include "world/FastestTime.h"

const char* const FastestTimeScreen::BACKGROUND = "../gfx/FastestTime.png";

FastestTimeScreen::FastestTimeScreen(SDL_Surface* target) : Window(target)
{
    const float margin = static_cast<float>(MARGIN);
    // On a 320x240 target with a margin of 40, the window is Rect(40, 40, 280, 200).
    setSize(Rect(margin, margin, static_cast<float>(target->w) - margin,
                 static_cast<float>(target->h) - margin));
    loadTransparentBackgroundImage(BACKGROUND);
    addControl(FastestTime::freshInstance());
}

// Once only: a second key in the same frame would stack a second menu.
void FastestTimeScreen::loadMenu()
{
    if (WindowManager::Instance()->isLeaving(this)) {
        return;
    }
    // Clearing first leaves the new menu as the only window on the stack.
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
