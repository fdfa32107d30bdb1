#ifndef QUENDREL_HANDHELD_H
#define QUENDREL_HANDHELD_H

#include <SDL/SDL.h>

// The one source of the handheld's button states. On the console they come from
// joystick 0; on a desktop without one, the keyboard stands in for the buttons, and
// tests press and release buttons here. A state changes when its event is handled by
// the frame loop, just as the media layer records joystick buttons when it pumps events.
namespace Handheld {

const int BUTTON_COUNT = 19;

enum Button {
    BUTTON_UP = 0,
    BUTTON_UP_LEFT = 1,
    BUTTON_LEFT = 2,
    BUTTON_DOWN_LEFT = 3,
    BUTTON_DOWN = 4,
    BUTTON_DOWN_RIGHT = 5,
    BUTTON_RIGHT = 6,
    BUTTON_UP_RIGHT = 7,
    BUTTON_START = 8,
    BUTTON_SELECT = 9,
    BUTTON_L = 10,
    BUTTON_R = 11,
    BUTTON_A = 12,
    BUTTON_B = 13,
    BUTTON_Y = 14,
    BUTTON_X = 15,
    BUTTON_VOLUP = 16,
    BUTTON_VOLDOWN = 17,
    BUTTON_CLICK = 18
};

void setJoystick(SDL_Joystick* joystick);
// Whether button n is held, as last recorded; false for numbers outside 0 to 18.
bool buttonHeld(int n);
// Records a press or release of button n (the frame loop calls it for every joystick
// button event it handles).
void recordButton(int n, bool down);
// Forgets every recorded press (a new run or a new test).
void reset();

// For tests and scripted players: queue the event of a press or release of button n.
void pressButton(int n);
void releaseButton(int n);

// The desktop keyboard's stand-in: a key event of a mapped key is turned into the button
// transitions it causes (at most two: the stick moving from one direction to another).
// Returns how many transitions were written; 0 means the key is not mapped.
struct Transition {
    int button;
    bool down;
};
bool isMappedKey(SDLKey key);
int translateKey(SDLKey key, bool down, Transition out[2]);

} // namespace Handheld

#endif
