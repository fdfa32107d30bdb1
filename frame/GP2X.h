#ifndef QUENDREL_GP2X_H
#define QUENDREL_GP2X_H

#include <SDL/SDL.h>

// The handheld's buttons as keys, held-key states and an emulated pointer.
const int GP2X_KEYSTATE_COUNT = 323;
// The media layer's Help key: what the stick and B give while the pointer is shown.
const int GP2X_ANY_KEY = 315;

SDL_Joystick* GP2X_JoystickOpen();
void GP2X_MouseOn();
void GP2X_MouseOff();
bool GP2X_MouseIsOn();
Uint8* GP2X_GetKeyStateArray(int* count);
void GP2X_SetKeyStates();
SDLKey GP2X_to_SDLK(int button);
short GP2X_GetMouseState(int* x, int* y);

// Whether key is held according to the key-state array; false for codes outside it.
bool GP2X_KeyHeld(int key);
// Whether the key-state array can ever hold key: true only for the keys the buttons give,
// the only entries a held button sets.
bool GP2X_KeyCanBeHeld(int key);
// Puts the pointer, its acceleration and every held key back to how a run starts.
void GP2X_Reset();

#endif
