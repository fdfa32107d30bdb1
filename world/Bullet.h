#ifndef QUENDREL_BULLET_H
#define QUENDREL_BULLET_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "world/Bubble.h"

// A bubble with a velocity: it waits at a cannon, is fired and flies in a straight line
// until a train takes it or it leaves the screen.
class Bullet {
public:
    explicit Bullet(Colour c);
    explicit Bullet(SFX s);
    ~Bullet();
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;

    // One frame of flight; dy counts upwards, as the cannon aims.
    void animate();
    bool onScreen(Rect r, bool whole) const;
    void draw(SDL_Surface* surface);

    double dx;
    double dy;
    double speed;
    double angle;
    Bubble* bubble;
};

#endif
