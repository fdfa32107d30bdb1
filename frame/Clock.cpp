/*
 * Returns SDL's tick count, or, once a fake clock is chosen, a hand-set counter that each reading
 * returns first and then advances by the chosen step.
 */
#include "frame/Clock.h"

static bool fake = false;
static Uint32 fakeTicks = 0;
static Uint32 fakeStep = 0;

Uint32 getTicks()
{
    if (!fake) {
        return SDL_GetTicks();
    }
    const Uint32 reading = fakeTicks;
    fakeTicks += fakeStep;
    return reading;
}

void useFakeClock(const Uint32 start, const Uint32 stepPerReading)
{
    fake = true;
    fakeTicks = start;
    fakeStep = stepPerReading;
}

void advanceFakeClock(const Uint32 milliseconds)
{
    fakeTicks += milliseconds;
}

void useRealClock()
{
    fake = false;
}
