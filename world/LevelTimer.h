#ifndef QUENDREL_LEVELTIMER_H
#define QUENDREL_LEVELTIMER_H

// The level clock: whole seconds of play, measured from the game's tick counter. The level
// resets and advances it; the game reads it for the level's time.
class LevelTimer {
public:
    static LevelTimer* Instance();
    virtual ~LevelTimer() {}

    void reset();
    // Brings the clock up to now; after a pause the paused interval is left out.
    void increment();
    // Whole seconds from the start of play to the latest increment.
    unsigned int getTime() const;
    void pause();
    // Adds seconds to the time by moving its start back.
    void adjust(long seconds);

private:
    LevelTimer();
    LevelTimer(const LevelTimer&) = delete;
    LevelTimer& operator=(const LevelTimer&) = delete;

    static LevelTimer* _instance;
    unsigned int start;
    unsigned int last;
    bool paused;
};

#endif
