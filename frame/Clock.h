#ifndef QUENDREL_CLOCK_H
#define QUENDREL_CLOCK_H

#include <SDL/SDL.h>

// The millisecond tick counter every part of the game reads. Tests and tools can put a
// fake clock in its place and move it by hand, or have it move on by a step at each reading,
// as time passes while the game reads it (so that a wait on the clock ends).
Uint32 getTicks();
void useFakeClock(Uint32 start, Uint32 stepPerReading = 0);
void advanceFakeClock(Uint32 milliseconds);
void useRealClock();

#endif
