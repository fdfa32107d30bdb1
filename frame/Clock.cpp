#include "frame/Clock.h"

static bool fake = false;
static Uint32 fakeTicks = 0;

Uint32 getTicks()
{
    return fake ? fakeTicks : SDL_GetTicks();
}

void useFakeClock(const Uint32 start)
{
    fake = true;
    fakeTicks = start;
}

void advanceFakeClock(const Uint32 milliseconds)
{
    fakeTicks += milliseconds;
}

void useRealClock()
{
    fake = false;
}
