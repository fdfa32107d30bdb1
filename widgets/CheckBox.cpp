/*
 * Draws a small check box as a filled square with bevel lines and a white cross when it is
 * checked, and toggles it from mouse and keyboard. A click inside toggles it and takes the focus,
 * a click outside drops the focus, and b toggles it only while it has the focus.
 */
#include "widgets/CheckBox.h"

#include "frame/General.h"
#include "frame/Theme.h"

CheckBox::CheckBox(const Point p) : Control(p), checked(false)
{
}

void CheckBox::draw(SDL_Surface* target)
{
    const float x = position.x;
    const float y = position.y;
    SDL_Rect box;
    box.x = static_cast<Sint16>(static_cast<int>(x));
    box.y = static_cast<Sint16>(static_cast<int>(y));
    box.w = SIZE;
    box.h = SIZE;
    // The fill follows the focus; the edge colours come from Control's bevel settings.
    SDL_FillRect(target, &box, active ? activeColour : inActiveColour);
    Theme* const theme = Theme::Instance();
    const Point topLeft(x, y);
    const Point topRight(x + SIZE, y);
    const Point bottomLeft(x, y + SIZE);
    const Point bottomRight(x + SIZE, y + SIZE);
    theme->drawLine(target, edgeTopLeftColour, topLeft, topRight);
    theme->drawLine(target, edgeTopLeftColour, topLeft, bottomLeft);
    theme->drawLine(target, edgeBottomRightColour, bottomLeft, bottomRight);
    theme->drawLine(target, edgeBottomRightColour, topRight, bottomRight);
    if (checked) {
        // The cross runs from +1 to +5 inside the 6-pixel box, in white mapped to the target's
        // format.
        const Uint32 white = mapRGB(target->format, 255, 255, 255);
        theme->drawLine(target, white, Point(x + 1, y + 1), Point(x + 5, y + 5));
        theme->drawLine(target, white, Point(x + 5, y + 1), Point(x + 1, y + 5));
    }
}

// The frame's far column and row count as part of the box.
bool CheckBox::mouseDown(const int mx, const int my)
{
    // A click outside takes away the focus, so b no longer toggles the box.
    if (!hitsBox(mx, my, SIZE, SIZE)) {
        active = false;
        return false;
    }
    checked = !checked;
    fireClickEvent();
    fireChangeEvent();
    active = true;
    return true;
}

bool CheckBox::keyPress(const SDLKey key, SDLMod, unsigned short)
{
    // Only a focused box answers b; every other key is passed on by returning false.
    if (!active || key != SDLK_b) {
        return false;
    }
    checked = !checked;
    fireChangeEvent();
    return true;
}
