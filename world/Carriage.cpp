/*
 * Wraps a bubble the carriage owns and starts in the station; a point collides when it lies within
 * HIT_DISTANCE (12) of the bubble's centre.
 */
#include "world/Carriage.h"

#include "world/TrackSection.h"

const double Carriage::HIT_DISTANCE = 12.0;

Carriage::Carriage(Colour c) : bubble(new Bubble(c)), state(IN_STATION)
{
}

Carriage::Carriage(SFX s) : bubble(new Bubble(s)), state(IN_STATION)
{
}

Carriage::Carriage(const Bubble* b) : bubble(new Bubble(*b)), state(IN_STATION)
{
    bubble->startTimer();
}

Carriage::~Carriage()
{
    delete bubble;
}

// The tracks measure with the same rule; a difference squares alike whichever way it runs.
double Carriage::distance(Point a, Point b)
{
    return TrackSection::distance(a, b);
}

bool Carriage::checkCollision(Point p) const
{
    // The bound is included: a point exactly 12 away still hits.
    return distance(bubble->getPosition(), p) <= HIT_DISTANCE;
}

void Carriage::animate()
{
    if (bubble) {
        bubble->animate();
    }
}

void Carriage::draw(SDL_Surface* surface)
{
    if (bubble) {
        bubble->draw(surface);
    }
}

void Carriage::draw(SDL_Surface* surface, Point p)
{
    if (bubble) {
        bubble->draw(surface, p);
    }
}
