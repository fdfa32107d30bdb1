#ifndef QUENDREL_TRAIN_H
#define QUENDREL_TRAIN_H

#include <SDL/SDL.h>

#include "frame/List.h"
#include "frame/Types.h"
#include "world/Bubble.h"
#include "world/Carriage.h"
#include "world/ILoadSave.h"

class Track;

enum TrainState {
    TRAIN_OFF_TRACK = 0,
    TRAIN_RUNNING = 1,
    TRAIN_EMPTY = 2
};

// Which colours ride on some track this frame, and whether those flags are filled in yet.
// Trains set them; the level clears them each frame; the bullet supply draws from them.
extern bool bubColors[NUM_COLOURS];
extern bool bubColorsSetup;

// The carriages one station has released onto its track, and every rule acting on them.
class Train : public ILoadSave {
public:
    explicit Train(Track* t);
    Train(const Train&) = delete;
    Train& operator=(const Train&) = delete;

    using ILoadSave::load;
    void load(xmlDocPtr doc, xmlNodePtr element) override;
    virtual ~Train();

    TrainState getState() const { return state; }
    void animate(LevelState s);
    void draw(SDL_Surface* surface);
    // The caller keeps b; the train keeps only copies of it.
    bool checkCollisionAndAdd(Bubble* b);
    bool clearedStation() const;
    void addCarriage(Carriage* c);
    Carriage* returnStationedCarriages();

    double getSpeed() const { return speed; }
    void setSpeed(double s) { speed = s; }
    double getSpeedMultiplier() const { return speedMultiplier; }
    unsigned int carriageCount() const { return carriages.count; }
    unsigned int explodedCount() const { return explodedBubbles.count; }
    const ExplodingBubble* explodedAt(unsigned int index) const;
    // Carriages removed (runs, bombs, colour bombs) since the train was built.
    unsigned int getRemovedCount() const { return removedCount; }
    // Index 0 is the front carriage (the head), the last is the rear (the tail).
    Carriage* carriageAt(unsigned int index) const;

    // Touching carriages sit this far apart; a push passes on up to it.
    static const double TOUCH_DISTANCE;
    // Carriages up to this far apart make runs and the rear block.
    static const double RUN_DISTANCE;
    static const double BOMB_DISTANCE;
    static const double INSERT_SPREAD;
    static const double DEFAULT_SPEED;

    // The internal steps are public so that their exact behaviour can be checked alone.
    DListIterator<Carriage*> updateSpeedMultiplier();
    void tweakSpeedMultiplier(double m);
    void rippleMove(DListIterator<Carriage*> from, Direction d, double distance);
    void snapBack(DListIterator<Carriage*> from);
    void removeGroupedCarriages();
    void removeCarriageGroup(int n);
    void insertBubble(Bubble* b, DListIterator<Carriage*> at);
    void triggerBomb(Bubble* b, DListIterator<Carriage*> at);
    void triggerColourBomb(Bubble* b, DListIterator<Carriage*> at);
    void addExplodedCarriage(Bubble* b);
    void animateExplosion();
    void updateStatus();
    bool touchingCarriages(Carriage* a, Carriage* b) const;

    // Puts a carriage on the track as it stands, behind the others (for building scenes).
    void placeCarriage(Carriage* c, Point p);
    DListIterator<Carriage*> headIterator();
    DListIterator<Carriage*> tailIterator();

private:
    void markColours();
    void endRun(DListIterator<Carriage*> frontOfRun, int length);
    void removeAt(DListIterator<Carriage*>& at);

    List<Carriage*> carriages;
    DListIterator<Carriage*> carriageIterator;
    List<ExplodingBubble*> explodedBubbles;
    Track* track;
    TrainState state;
    double speedMultiplier;
    double speed;
    unsigned int removedCount;
};

#endif
