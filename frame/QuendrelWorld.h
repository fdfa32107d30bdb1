#ifndef QUENDREL_QUENDRELWORLD_H
#define QUENDREL_QUENDRELWORLD_H

#include <SDL/SDL.h>

#include "frame/WindowManager.h"

// The entry point and the one frame loop of the game.
extern SDL_Surface* screen;
extern WindowManager* winman;

// The screen the start-up puts on the stack; it must be set before startUp, which ends the
// process with status 1 otherwise.
void setFirstScreen(ScreenMaker maker);
// Runs the whole game: start-up, frames until a quit request, exit. Returns 0.
int quendrelMain();

// Opens the media layer, the screen and the mixer, loads the default theme and puts the
// first screen on the stack.
void startUp();
// The media layer, screen and mixer alone (what tests need before building screens).
void startMediaLayer();
// One frame without its wait: the click, the events, the stack's frame and the flip.
// Returns true once a quit request has been seen.
bool runFrame();
// The wait that keeps frames at least 33 ms apart.
void lockFrameRate();
void gameCleanup();
// Forgets the pointer's button and any quit request (a test starting afresh).
void resetFrameLoop();
// Handles one event as the frame loop does.
void handleEvent(const SDL_Event& event);

#endif
