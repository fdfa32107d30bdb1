/*
 * A single clock in ticks, made on the first Instance call: the time is last minus start in whole
 * seconds. pause only sets a flag; the next increment moves start forward by the gap, so last
 * 10000 and an increment at 13000 moves start 3000.
 */
#include "world/LevelTimer.h"

#include "frame/Clock.h"

LevelTimer* LevelTimer::_instance = nullptr;

LevelTimer* LevelTimer::Instance()
{
    if (!_instance) {
        _instance = new LevelTimer();
    }
    return _instance;
}

LevelTimer::LevelTimer() : start(getTicks()), last(start), paused(false) {}

void LevelTimer::reset()
{
    start = getTicks();
    last = start;
}

void LevelTimer::increment()
{
    const unsigned int now = getTicks();
    if (paused) {
        start += now - last;
        paused = false;
    }
    last = now;
}

unsigned int LevelTimer::getTime() const
{
    // Unsigned arithmetic keeps the answer right across a wrap of the tick counter.
    return (last - start) / 1000u;
}

void LevelTimer::pause()
{
    paused = true;
}

void LevelTimer::adjust(const long seconds)
{
    start -= static_cast<unsigned int>(seconds * 1000L);
}
