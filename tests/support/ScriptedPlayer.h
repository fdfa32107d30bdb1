#ifndef QUENDREL_SCRIPTEDPLAYER_H
#define QUENDREL_SCRIPTEDPLAYER_H

#include "frame/Types.h"

class Bubble;
class Cannon;
class Game;
class Level;
class TrainStation;

// What one scripted run of a level came to.
struct PlayReport {
    LevelState outcome;    // the level's state when the run stopped
    int frames;            // frames run
    int shots;             // bubbles fired
    int swaps;             // swaps of the loaded and the waiting bubble
    unsigned int removed;  // carriages taken off the tracks by runs, bombs and colour bombs
    unsigned int left;     // carriages still on the tracks or waiting in their stations
    // The removed share of every carriage the run saw (the level's own and the bubbles
    // that joined trains): 1 for a won level, 0 when nothing was removed.
    double removedShare() const;
};

// A player for tests, measurements and long runs. It plays the level of a game that is on
// the screen stack the way a person does, through the handheld's buttons only: any key
// to start, the stick held left or right to turn the cannon, B to swap and X to fire. It
// reads the play field each frame, tries every aim the cannon can reach, follows each
// shot with the trains' foreseen movement, and fires the loaded bubble where it joins a
// carriage of its colour next to another of that colour (a bomb where it clears most);
// when the waiting bubble has the better shot it swaps, and when neither has a good one
// it waits a little and then fires the least harmful shot, into empty space if it can.
// Frames run through the frame loop with the fake clock moving 33 ms each.
class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Game* game);
    ~ScriptedPlayer();
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Plays the level waiting to start (or in play) until it is won or lost or maxFrames
    // frames have run. Buttons held when the level ends stay held: letting go of one is a
    // key, and the game takes any key after the outcome as the move to what comes next.
    PlayReport playLevel(int maxFrames);
    // Takes the game past the outcome it shows, as a player's next key does (a lost level
    // is played again with one life less, a won one leads to the next level or the end of
    // the game): lets go of the held buttons, or presses and lets go of A when none is
    // held. Returns whether the game is still on the screen stack; once it is not, the
    // game is gone and the player must not be used again.
    bool moveOn();
    // One frame: looks, presses or releases buttons, then runs the frame loop once.
    void playFrame();
    // The run of the current level so far (removed and left as the play field stands).
    PlayReport report() const;

    static const int MAX_SEEN = 400;
    static const int HORIZON = 110;
    static const int MAX_STATIONS = 16;

private:
    struct Seen;
    struct Shot;

    void look();
    void forecast();
    void forecastStation(int station, int first, int count);
    bool planShot(const Bubble* bubble, int readyIn, Shot* best);
    void tryAim(const Bubble* bubble, int aim, int readyIn, Shot* shot);
    double scoreHit(const Bubble* bubble, int hit, int when, Point at) const;
    int runAfterInsert(int hit, bool behind, Colour colour) const;
    int countNear(int station, int when, Point at, double reach) const;
    int countColour(int station, Colour colour) const;
    void steer(int aim);
    void hold(int button, bool* held, bool down);
    void tap(int button);
    void releaseAll();
    void decide();
    int aimIndex() const;
    bool gameOnStack() const;

    Game* game;
    Seen* seen;
    int seenCount;
    int stationFirst[MAX_STATIONS + 1];
    double headToEnd[MAX_STATIONS];
    int stationCount;
    Point* paths;
    PlayReport run;
    bool leftHeld;
    bool rightHeld;
    int tapped;
    int planAim;
    int planAge;
    bool planned;
    int waited;
};

#endif
