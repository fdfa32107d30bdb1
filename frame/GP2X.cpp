/*
 * Presents the handheld's buttons, read through Handheld's buttonHeld, as keyboard keys and an
 * emulated mouse pointer. GP2X_JoystickOpen hands the first joystick to Handheld.
 * GP2X_SetKeyStates rewrites the key-state array from the buttons currently held, and GP2X_to_SDLK
 * maps a single button event to a key. While the pointer is on, each GP2X_GetMouseState call moves
 * the pointer with the stick, accelerating the longer an axis is pushed. All of this state lives
 * in file statics, which GP2X_Reset returns to their starting values.
 */
#include "frame/GP2X.h"

#include "frame/Handheld.h"

using namespace Handheld;

// Indexed by key code. Only the keys listed in HELD_KEYS are ever written.
static Uint8 keystate[GP2X_KEYSTATE_COUNT];
static SDL_Joystick* joystick = nullptr;
// The pointer starts on, matching GP2X_Reset.
static short mouseOn = 1;

// The emulated pointer, with how many reads in a row the stick has pushed each axis.
static int mouseX = 0;
static int mouseY = 0;
static int jumpX = 0;
static int jumpY = 0;
// -1 is never a clamped position, so the first read after start or reset always warps the pointer.
static int lastMouseX = -1;
static int lastMouseY = -1;

SDL_Joystick* GP2X_JoystickOpen()
{
    // The first joystick, if any exists, is opened. Otherwise null is both handed on and returned.
    joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    setJoystick(joystick);
    return joystick;
}

void GP2X_MouseOn()
{
    SDL_ShowCursor(1);
    mouseOn = 1;
}

void GP2X_MouseOff()
{
    SDL_ShowCursor(0);
    mouseOn = 0;
}

bool GP2X_MouseIsOn()
{
    return mouseOn != 0;
}

Uint8* GP2X_GetKeyStateArray(int* const count)
{
    if (count) {
        *count = GP2X_KEYSTATE_COUNT;
    }
    return keystate;
}

// Unused slots pass -1 through to buttonHeld.
static bool anyHeld(const int a, const int b = -1, const int c = -1)
{
    return buttonHeld(a) || buttonHeld(b) || buttonHeld(c);
}

struct KeyFromButtons {
    int key;
    int buttons[3];
};

// Diagonals appear under both of their directions, so holding up-right sets both SDLK_UP and
// SDLK_RIGHT.
static const KeyFromButtons HELD_KEYS[] = {
    {SDLK_UP, {BUTTON_UP, BUTTON_UP_LEFT, BUTTON_UP_RIGHT}},
    {SDLK_DOWN, {BUTTON_DOWN_LEFT, BUTTON_DOWN, BUTTON_DOWN_RIGHT}},
    {SDLK_RIGHT, {BUTTON_DOWN_RIGHT, BUTTON_RIGHT, BUTTON_UP_RIGHT}},
    {SDLK_LEFT, {BUTTON_UP_LEFT, BUTTON_LEFT, BUTTON_DOWN_LEFT}},
    {SDLK_ESCAPE, {BUTTON_START, -1, -1}},
    {SDLK_RETURN, {BUTTON_CLICK, -1, -1}},
    {SDLK_SPACE, {BUTTON_SELECT, -1, -1}},
    {SDLK_b, {BUTTON_B, -1, -1}},
    {SDLK_a, {BUTTON_A, -1, -1}},
    {SDLK_x, {BUTTON_X, -1, -1}},
    {SDLK_y, {BUTTON_Y, -1, -1}},
    {SDLK_l, {BUTTON_L, -1, -1}},
    {SDLK_r, {BUTTON_R, -1, -1}},
    {SDLK_PLUS, {BUTTON_VOLUP, -1, -1}},
    {SDLK_MINUS, {BUTTON_VOLDOWN, -1, -1}},
};

void GP2X_SetKeyStates()
{
    // Each listed key is rewritten on every call, so a released button clears its key.
    for (const KeyFromButtons& entry : HELD_KEYS) {
        keystate[entry.key] = anyHeld(entry.buttons[0], entry.buttons[1], entry.buttons[2]) ? 1 : 0;
    }
}

SDLKey GP2X_to_SDLK(const int button)
{
    // These buttons give the same key whether or not the pointer is shown.
    switch (button) {
    case BUTTON_START:
        return SDLK_ESCAPE;
    case BUTTON_SELECT:
        return SDLK_SPACE;
    case BUTTON_L:
        return SDLK_l;
    case BUTTON_R:
        return SDLK_r;
    case BUTTON_A:
        return SDLK_a;
    case BUTTON_Y:
        return SDLK_y;
    case BUTTON_X:
        return SDLK_x;
    case BUTTON_VOLUP:
        return SDLK_PLUS;
    case BUTTON_VOLDOWN:
        return SDLK_MINUS;
    case BUTTON_CLICK:
        return SDLK_RETURN;
    default:
        break;
    }
    // While the pointer is on, the stick and B give GP2X_ANY_KEY instead of direction keys.
    if (mouseOn) {
        return static_cast<SDLKey>(GP2X_ANY_KEY);
    }
    switch (button) {
    case BUTTON_UP:
        return SDLK_UP;
    case BUTTON_UP_LEFT:
    // With the pointer off, diagonals collapse to their horizontal key, for example up-left gives
    // SDLK_LEFT.
    case BUTTON_LEFT:
    case BUTTON_DOWN_LEFT:
        return SDLK_LEFT;
    case BUTTON_DOWN:
        return SDLK_DOWN;
    case BUTTON_DOWN_RIGHT:
    case BUTTON_RIGHT:
    case BUTTON_UP_RIGHT:
        return SDLK_RIGHT;
    case BUTTON_B:
        return SDLK_b;
    default:
        return static_cast<SDLKey>(GP2X_ANY_KEY);
    }
}

// One axis of the pointer: a creep of 1 pixel for ten reads, then 7 pixels a read.
static void stepAxis(const bool towardsMore, const bool towardsLess, int& jump, int& position)
{
    // A reversal resets jump to plus or minus 1, so speed builds again from the start. Holding one
    // way for 12 reads moves 10 pixels by 1, then 2 by 7, 24 in all.
    if (towardsMore) {
        jump = jump < 1 ? 1 : jump + 1;
        position += jump <= 10 ? 1 : 7;
    } else if (towardsLess) {
        jump = jump >= 0 ? -1 : jump - 1;
        position -= jump >= -10 ? 1 : 7;
    } else {
        // Releasing the axis drops the acceleration.
        jump = 0;
    }
}

static int clampInt(const int value, const int low, const int high)
{
    return value < low ? low : (value > high ? high : value);
}

short GP2X_GetMouseState(int* const x, int* const y)
{
    // When the pointer is off, this returns 0 without moving it or writing x and y.
    if (!mouseOn) {
        return 0;
    }
    // When both directions are held, the positive one wins, because stepAxis tests it first.
    stepAxis(anyHeld(BUTTON_DOWN_RIGHT, BUTTON_RIGHT, BUTTON_UP_RIGHT),
             anyHeld(BUTTON_UP_LEFT, BUTTON_LEFT, BUTTON_DOWN_LEFT), jumpX, mouseX);
    stepAxis(anyHeld(BUTTON_DOWN_LEFT, BUTTON_DOWN, BUTTON_DOWN_RIGHT),
             anyHeld(BUTTON_UP, BUTTON_UP_LEFT, BUTTON_UP_RIGHT), jumpY, mouseY);
    const bool pressed = anyHeld(BUTTON_X, BUTTON_CLICK);
    // Bounds are inclusive. At an edge, jump keeps growing while the position stays clamped.
    mouseX = clampInt(mouseX, 0, 319);
    mouseY = clampInt(mouseY, 0, 239);
    // The pointer is warped only when the position has changed, not on every read.
    if (mouseX != lastMouseX || mouseY != lastMouseY) {
        SDL_WarpMouse(static_cast<Uint16>(mouseX), static_cast<Uint16>(mouseY));
        lastMouseX = mouseX;
        lastMouseY = mouseY;
    }
    if (x) {
        *x = mouseX;
    }
    if (y) {
        *y = mouseY;
    }
    // 1 while X or the click button is held.
    return pressed ? 1 : 0;
}

bool GP2X_KeyHeld(const int key)
{
    // Codes outside the array read as not held instead of indexing past it.
    return key >= 0 && key < GP2X_KEYSTATE_COUNT && keystate[key] != 0;
}

bool GP2X_KeyCanBeHeld(const int key)
{
    // A linear search of HELD_KEYS.
    for (const KeyFromButtons& entry : HELD_KEYS) {
        if (entry.key == key) {
            return true;
        }
    }
    return false;
}

void GP2X_Reset()
{
    for (Uint8& entry : keystate) {
        entry = 0;
    }
    mouseOn = 1;
    mouseX = mouseY = jumpX = jumpY = 0;
    lastMouseX = lastMouseY = -1;
    // Handheld is reset last, after this file's own state.
    Handheld::reset();
}
