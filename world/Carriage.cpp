#include "Carriage.h"

#include <cmath>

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

double Carriage::distance(Point a, Point b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float sum = dx * dx + dy * dy;
    if (sum > 0.0f) {
        return std::sqrt(static_cast<double>(sum));
    }
    return 0.0;
}

bool Carriage::checkCollision(Point p) const
{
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
