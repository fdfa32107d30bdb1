#ifndef QUENDREL_CLOCK_H
#define QUENDREL_CLOCK_H

#include <SDL/SDL.h>

// The millisecond tick counter every part of the game reads. Tests and tools can put a
// fake clock in its place and move it by hand.
Uint32 getTicks();
void useFakeClock(Uint32 start);
void advanceFakeClock(Uint32 milliseconds);
void useRealClock();

#endif
