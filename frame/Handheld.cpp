/*
 * Keeps the handheld's button states and turns desktop keys into button changes. buttonHeld
 * answers from presses recorded by recordButton first, then from the joystick given to
 * setJoystick. pressButton and releaseButton do not touch that state: they queue joystick button
 * events, which reach recordButton only once the frame loop handles them. translateKey maps single
 * keys straight to buttons, while the four arrow flags are combined into one stick direction kept
 * in stickButton, so moving the stick releases the old direction before pressing the new one.
 * reset clears all of this state.
 */
#include "frame/Handheld.h"

namespace Handheld {

static SDL_Joystick* joystickDevice = nullptr;
// Set only through recordButton and cleared by reset; a true entry counts as held whatever the
// joystick says.
static bool recorded[BUTTON_COUNT];

// The arrows held on the desktop keyboard, and the stick button they make.
static bool arrowUp = false;
static bool arrowDown = false;
static bool arrowLeft = false;
static bool arrowRight = false;
// The stick button last reported as down by translateArrow, or -1 when the arrows make no
// direction.
static int stickButton = -1;

void setJoystick(SDL_Joystick* const joystick)
{
    joystickDevice = joystick;
}

bool buttonHeld(const int n)
{
    // Numbers outside the table are refused here, before they can index recorded or reach the
    // joystick.
    if (n < 0 || n >= BUTTON_COUNT) {
        return false;
    }
    if (recorded[n]) {
        return true;
    }
    // Numbers the joystick does not have read as not held, so a joystick with fewer buttons never
    // reports the rest.
    if (joystickDevice && n < SDL_JoystickNumButtons(joystickDevice)) {
        return SDL_JoystickGetButton(joystickDevice, n) != 0;
    }
    return false;
}

void recordButton(const int n, const bool down)
{
    if (n >= 0 && n < BUTTON_COUNT) {
        recorded[n] = down;
    }
}

void reset()
{
    for (bool& b : recorded) {
        b = false;
    }
    arrowUp = arrowDown = arrowLeft = arrowRight = false;
    stickButton = -1;
}

// The event claims joystick 0, the one buttonHeld reads, so it looks like one the device sent.
static void pushButtonEvent(const int n, const bool down)
{
    SDL_Event event;
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.type = event.type;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(n);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void pressButton(const int n)
{
    pushButtonEvent(n, true);
}

void releaseButton(const int n)
{
    pushButtonEvent(n, false);
}

struct KeyButton {
    SDLKey key;
    int button;
};

// Keys that stand for one button each; the arrows make the stick below.
static const KeyButton KEY_BUTTONS[] = {
    {SDLK_RETURN, BUTTON_CLICK}, {SDLK_KP_ENTER, BUTTON_CLICK}, {SDLK_ESCAPE, BUTTON_START},
    {SDLK_SPACE, BUTTON_SELECT}, {SDLK_l, BUTTON_L}, {SDLK_r, BUTTON_R}, {SDLK_a, BUTTON_A},
    {SDLK_b, BUTTON_B}, {SDLK_x, BUTTON_X}, {SDLK_y, BUTTON_Y}, {SDLK_PLUS, BUTTON_VOLUP},
    {SDLK_EQUALS, BUTTON_VOLUP}, {SDLK_KP_PLUS, BUTTON_VOLUP}, {SDLK_MINUS, BUTTON_VOLDOWN},
    {SDLK_KP_MINUS, BUTTON_VOLDOWN},
};

static int buttonForKey(const SDLKey key)
{
    for (const KeyButton& entry : KEY_BUTTONS) {
        if (entry.key == key) {
            return entry.button;
        }
    }
    return -1;
}

static bool isArrow(const SDLKey key)
{
    return key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT;
}

bool isMappedKey(const SDLKey key)
{
    return isArrow(key) || buttonForKey(key) >= 0;
}

// Opposite arrows cancel out, so exactly one stick button (or none) is down at a time.
static int stickFromArrows()
{
    const int vertical = (arrowDown ? 1 : 0) - (arrowUp ? 1 : 0);
    const int horizontal = (arrowRight ? 1 : 0) - (arrowLeft ? 1 : 0);
    static const int STICK[3][3] = {
        // left, none, right
        {BUTTON_UP_LEFT, BUTTON_UP, BUTTON_UP_RIGHT},        // up
        {BUTTON_LEFT, -1, BUTTON_RIGHT},                     // centre
        {BUTTON_DOWN_LEFT, BUTTON_DOWN, BUTTON_DOWN_RIGHT},  // down
    };
    return STICK[vertical + 1][horizontal + 1];
}

// Any key that is not up, down or left is taken as right, so only arrows may come here;
// translateKey checks that first.
static int translateArrow(const SDLKey key, const bool down, Transition out[2])
{
    switch (key) {
    case SDLK_UP:
        arrowUp = down;
        break;
    case SDLK_DOWN:
        arrowDown = down;
        break;
    case SDLK_LEFT:
        arrowLeft = down;
        break;
    default:
        arrowRight = down;
        break;
    }
    const int wanted = stickFromArrows();
    int count = 0;
    // A key that leaves the direction unchanged, such as left while right is held, writes nothing.
    if (wanted == stickButton) {
        return count;
    }
    // The release is written before the press. Example: stick at BUTTON_UP and right pressed: out
    // gets {BUTTON_UP, false}, then {BUTTON_UP_RIGHT, true}, and 2 is returned.
    if (stickButton >= 0) {
        out[count++] = Transition{stickButton, false};
    }
    if (wanted >= 0) {
        out[count++] = Transition{wanted, true};
    }
    stickButton = wanted;
    return count;
}

int translateKey(const SDLKey key, const bool down, Transition out[2])
{
    if (isArrow(key)) {
        return translateArrow(key, down, out);
    }
    const int button = buttonForKey(key);
    if (button < 0) {
        return 0;
    }
    // A mapped key gives one transition with the same up or down as its key event.
    out[0] = Transition{button, down};
    return 1;
}

} // namespace Handheld
