#ifndef QUENDREL_IWIDGET_H
#define QUENDREL_IWIDGET_H

#include <SDL/SDL.h>

#include "frame/Types.h"

// Everything that takes part in a frame: screens, dialogs, controls and the game objects
// that read held keys.
class IWidget {
public:
    IWidget();
    explicit IWidget(Point p);
    IWidget(int x, int y);
    virtual ~IWidget() {}

    virtual bool getActive() { return active; }
    virtual void setActive(bool value) { active = value; }
    virtual bool getVisible() { return visible; }
    virtual void setVisible(bool value) { visible = value; }
    virtual void animate() {}
    virtual bool pollKeyStates() { return false; }
    virtual void draw(SDL_Surface*) {}
    virtual bool mouseDown(int, int) { return false; }
    virtual bool keyPress(SDLKey, SDLMod, unsigned short) { return false; }

    Point position;
    Uint8* keyStates;
    bool active;
    bool visible;
};

// Builds a screen on the given surface. A room reaches a screen of a room above it only
// through one of these, handed down by the top, which holds both.
typedef IWidget* (*ScreenMaker)(SDL_Surface* target);

#endif
