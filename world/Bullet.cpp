/*
 * Owns one bubble and moves it by dx and dy each frame, turning the bullet's upward dy into the
 * screen's downward y; hit tests and drawing pass straight to the bubble.
 */
#include "world/Bullet.h"

Bullet::Bullet(const Colour c) : dx(0.0), dy(0.0), speed(0.0), angle(0.0), bubble(new Bubble(c))
{
}

Bullet::Bullet(const SFX s) : dx(0.0), dy(0.0), speed(0.0), angle(0.0), bubble(new Bubble(s)) {}

Bullet::~Bullet()
{
    delete bubble;
}

void Bullet::animate()
{
    const Point p = bubble->getPosition();
    // The screen's y axis points down, the bullet's dy up.
    bubble->setPosition(Point(static_cast<float>(p.x + dx), static_cast<float>(p.y - dy)));
    bubble->animate();
}

bool Bullet::onScreen(const Rect r, const bool whole) const
{
    return bubble->onScreen(r, whole);
}

void Bullet::draw(SDL_Surface* surface)
{
    bubble->draw(surface);
}
