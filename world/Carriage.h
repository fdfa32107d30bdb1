#ifndef QUENDREL_CARRIAGE_H
#define QUENDREL_CARRIAGE_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "world/Bubble.h"

// One link of a train: a bubble, and whether it is still in the station.
class Carriage {
public:
    static constexpr int ON_TRACK = 0;
    static constexpr int IN_STATION = 2;

    explicit Carriage(Colour c);
    explicit Carriage(SFX s);
    // A copy of a fired bubble; a speed bubble's timer starts here. The caller keeps b.
    explicit Carriage(const Bubble* b);
    ~Carriage();
    Carriage(const Carriage&) = delete;
    Carriage& operator=(const Carriage&) = delete;

    bool checkCollision(Point p) const;
    void animate();
    void draw(SDL_Surface* surface);
    void draw(SDL_Surface* surface, Point p);

    // Straight-line distance between two centres, as every rule of the train measures it.
    static double distance(Point a, Point b);

    static const double HIT_DISTANCE;

    Bubble* bubble;
    int state;
};

#endif
