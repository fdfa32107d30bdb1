/*
 * Aims, loads and fires bullets drawn from a BulletFactory it owns. Turning changes the angle and
 * moves the loaded bullet to the muzzle. Firing hands that bullet over with a velocity along the
 * aim and leaves the muzzle empty. Once bulletRate ticks have passed since the last fire, animate
 * reloads by moving the waiting bullet to the muzzle and taking a fresh one. A cannon element
 * gives the pivot, speed, reload time and supply, and the first two bullets come from that supply.
 */
#include "world/Cannon.h"

#include <cmath>

#include "frame/Clock.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"

// A quarter turn: the aim may lean at most straight left or straight right.
const float Cannon::ANGLE_LIMIT = static_cast<float>(M_PI / 2.0);

// One turning step is 3 degrees; about 30 frames turn the cannon from upright to a limit.
static const double TURN_STEP = M_PI / 60.0;
// The muzzle lies this far from the pivot along the aim.
static const double MUZZLE_DISTANCE = 18.0;
// The next bullet waits beside the pivot, always at this height on the screen.
static const float NEXT_BULLET_OFFSET_X = 16.0f;
static const float NEXT_BULLET_Y = 234.0f;

// Left with no speed, no reload time and no bullets until read fills them in.
Cannon::Cannon()
    : angle(0.0f), position(160.0f, 230.0f), bulletSpeed(0), bulletRate(0), lastFired(0),
      factory(new BulletFactory()), loadedBullet(nullptr), nextBullet(nullptr),
      bulletSwap(false)
{
}

Cannon::Cannon(const Point p)
    : angle(0.0f), position(p), bulletSpeed(DEFAULT_SPEED), bulletRate(DEFAULT_RATE),
      lastFired(0), factory(new BulletFactory()), loadedBullet(nullptr), nextBullet(nullptr),
      bulletSwap(true)
{
    // Three colours without limit, from which the first two bullets are drawn at once.
    factory->resetFactory(3);
    loadedBullet = factory->popBullet();
    nextBullet = factory->popBullet();
}

Cannon::~Cannon()
{
    delete factory;
    delete loadedBullet;
    delete nextBullet;
}

// Loading from a file and both saves do nothing; only load from an element reads anything.
void Cannon::load(const char*, const char*) {}

void Cannon::save(const char*, const char*) {}

void Cannon::save(xmlDocPtr, xmlNodePtr) {}

void Cannon::load(const xmlDocPtr doc, const xmlNodePtr element)
{
    ReadFailure failure;
    if (!read(doc, element, &failure)) {
        failure.die();
    }
}

bool Cannon::read(const xmlDocPtr doc, const xmlNodePtr element, ReadFailure* failure)
{
    if (!LevelFile::isElement(element, "cannon")) {
        return failure->fail("Cannon: node trying to load is not cannon but %s",
                             LevelFile::nodeName(element));
    }
    if (!readPosition(element, failure)) {
        return false;
    }
    readSettings(element);
    if (!readSupply(doc, element, failure)) {
        return false;
    }
    // Bullets are taken only after the supply is read, so a cannon element without bullets leaves
    // both places empty.
    loadedBullet = takeBullet();
    nextBullet = takeBullet();
    setLoadedBulletPos();
    setNextBulletPos();
    bulletSwap = true;
    return true;
}

bool Cannon::readPosition(const xmlNodePtr element, ReadFailure* failure)
{
    // A position that is not a number, or lies far off the screen, is as good as none.
    const LevelFile::ValueResult result = LevelFile::readPoint(element, "pos", &position);
    if (result == LevelFile::VALUE_MISSING || result == LevelFile::VALUE_INVALID) {
        return failure->fail("Cannon: position not found");
    }
    return true;
}

// A setting that is missing, or negative and so no speed or time at all, is refused.
static bool readSetting(const xmlNodePtr element, const char* name, unsigned int* out)
{
    int value = 0;
    if (LevelFile::readInteger(element, name, &value) != LevelFile::VALUE_OK || value < 0) {
        return false;
    }
    *out = static_cast<unsigned int>(value);
    return true;
}

void Cannon::readSettings(const xmlNodePtr element)
{
    if (!readSetting(element, "bulletspeed", &bulletSpeed)) {
        bulletSpeed = DEFAULT_SPEED;
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Cannon: bulletspeed found but not correct defaulting to %d",
                             static_cast<int>(DEFAULT_SPEED));
    }
    if (!readSetting(element, "bulletreloadtime", &bulletRate)) {
        bulletRate = DEFAULT_RATE;
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Cannon: bulletrate found but not correct defaulting to %d",
                             static_cast<int>(DEFAULT_RATE));
    }
}

bool Cannon::readSupply(const xmlDocPtr doc, const xmlNodePtr element, ReadFailure* failure)
{
    // Only the first bullets element is read; any later one is ignored.
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (LevelFile::isElement(child, "bullets")) {
            return factory->read(doc, child, failure);
        }
    }
    return true;
}

// A used-up supply gives nothing; the cannon then simply has no bullet to offer.
Bullet* Cannon::takeBullet()
{
    return factory->hasBullets() ? factory->popBullet() : nullptr;
}

Point Cannon::muzzlePosition() const
{
    // Angle 0 puts the muzzle 18 straight above the pivot; at the left limit, angle pi/2, it lies
    // 18 to the left at the pivot's height.
    const double x = position.x - MUZZLE_DISTANCE * std::sin(static_cast<double>(angle));
    const double y = position.y - MUZZLE_DISTANCE * std::cos(static_cast<double>(angle));
    return Point(static_cast<float>(x), static_cast<float>(y));
}

Point Cannon::nextBulletPosition() const
{
    return Point(position.x + NEXT_BULLET_OFFSET_X, NEXT_BULLET_Y);
}

void Cannon::setLoadedBulletPos()
{
    if (loadedBullet) {
        loadedBullet->bubble->setPosition(muzzlePosition());
    }
}

void Cannon::setNextBulletPos()
{
    if (nextBullet) {
        nextBullet->bubble->setPosition(nextBulletPosition());
    }
}

void Cannon::turnBy(const double step)
{
    const float turned = static_cast<float>(angle + step);
    // Past a limit the angle snaps to it and no sound plays: at 1.55 a step of about 0.052 gives
    // 1.602, which is above pi/2 (about 1.571), so the angle becomes ANGLE_LIMIT.
    if (turned > M_PI / 2.0) {
        angle = ANGLE_LIMIT;
    } else if (turned < -M_PI / 2.0) {
        angle = -ANGLE_LIMIT;
    } else {
        angle = turned;
        Theme::Instance()->playSound(SND_CANNONMOVE);
    }
    // The loaded bullet follows the aim even when the angle did not change.
    setLoadedBulletPos();
}

void Cannon::rotateLeft()
{
    turnBy(TURN_STEP);
}

void Cannon::rotateRight()
{
    turnBy(-TURN_STEP);
}

bool Cannon::canFireBullet() const
{
    return loadedBullet != nullptr;
}

Bullet* Cannon::fireBullet()
{
    // The time is stamped before the check, so trying to fire with nothing loaded also restarts
    // the reload wait.
    lastFired = getTicks();
    Bullet* const bullet = loadedBullet;
    if (!bullet) {
        return nullptr;
    }
    const double s = static_cast<double>(bulletSpeed);
    // The aim is measured from upright and the velocity from the x axis: angle 0 gives direction
    // pi/2, so dx = 0 and dy = speed, straight up; angle pi/2 gives dx = -speed, to the left.
    const double direction = angle + M_PI / 2.0;
    bullet->speed = s;
    bullet->angle = direction;
    bullet->dx = s * std::cos(direction);
    bullet->dy = s * std::sin(direction);
    Theme::Instance()->playSound(SND_FIREBULLET);
    // The caller now owns the bullet; the muzzle stays empty until animate reloads.
    loadedBullet = nullptr;
    return bullet;
}

bool Cannon::canBulletSwap() const
{
    return bulletSwap;
}

void Cannon::doBulletSwap()
{
    // A swap is allowed once per reload and only when both bullets are present; reload sets the
    // flag again.
    if (!bulletSwap || !loadedBullet || !nextBullet) {
        return;
    }
    Bullet* const formerLoaded = loadedBullet;
    loadedBullet = nextBullet;
    nextBullet = formerLoaded;
    // The two bullets trade places on screen as well as roles.
    const Point loadedPlace = nextBullet->bubble->getPosition();
    nextBullet->bubble->setPosition(loadedBullet->bubble->getPosition());
    loadedBullet->bubble->setPosition(loadedPlace);
    bulletSwap = false;
    Theme::Instance()->playSound(SND_CANNONRELOAD);
}

// The next bullet moves to the muzzle and a fresh one takes its place. With the supply
// used up the last waiting bullet is still loaded; with nothing at all, nothing happens.
void Cannon::reload()
{
    if (!nextBullet) {
        nextBullet = takeBullet();
        if (!nextBullet) {
            return;
        }
    }
    // animate reloads only when nothing is loaded, so no loaded bullet is dropped here.
    loadedBullet = nextBullet;
    nextBullet = takeBullet();
    setLoadedBulletPos();
    setNextBulletPos();
    bulletSwap = true;
    Theme::Instance()->playSound(SND_CANNONRELOAD);
}

void Cannon::animate(const LevelState state)
{
    if (state != LEVEL_PLAYING) {
        return;
    }
    // The tick difference is unsigned: with bulletRate 500 and a fire at tick 1000, the first
    // frame after tick 1500 reloads.
    if (!loadedBullet && getTicks() - lastFired > bulletRate) {
        reload();
    }
    if (loadedBullet) {
        loadedBullet->animate();
    }
    if (nextBullet) {
        nextBullet->animate();
    }
}

void Cannon::draw(SDL_Surface* surface)
{
    if (nextBullet) {
        nextBullet->draw(surface);
    }
    if (loadedBullet) {
        loadedBullet->draw(surface);
    }
    // The cannon image is drawn last, over both bullets.
    Theme::Instance()->drawOffsetSurface(GFX_CANNON, position, angle, 50, 80);
}
