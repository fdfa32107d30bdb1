#ifndef QUENDREL_CANNON_H
#define QUENDREL_CANNON_H

#include <SDL/SDL.h>
#include <libxml/tree.h>

#include "frame/Types.h"
#include "world/Bullet.h"
#include "world/BulletFactory.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"

// The gun the player aims and fires: it turns within a half circle about its pivot and
// holds a loaded bullet at its muzzle and a next bullet waiting beside it.
class Cannon : public ILoadSave {
public:
    Cannon();
    explicit Cannon(Point p);

    void load(const char* dir, const char* file) override;
    void load(xmlDocPtr doc, xmlNodePtr element) override;
    // The same, handing a failure back with the line the game ends with.
    bool read(xmlDocPtr doc, xmlNodePtr element, ReadFailure* failure);
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr element) override;
    virtual ~Cannon();

    Cannon(const Cannon&) = delete;
    Cannon& operator=(const Cannon&) = delete;

    void rotateLeft();
    void rotateRight();
    bool canFireBullet() const;
    // Hands the loaded bullet, now flying, to the caller; only while canFireBullet().
    Bullet* fireBullet();
    bool canBulletSwap() const;
    void doBulletSwap();
    void animate(LevelState state);
    void draw(SDL_Surface* surface);

    float getAngle() const { return angle; }
    Point getPosition() const { return position; }
    void setBulletRate(unsigned int rate) { bulletRate = rate; }
    void setBulletSpeed(unsigned int speed) { bulletSpeed = speed; }
    unsigned int getBulletRate() const { return bulletRate; }
    unsigned int getBulletSpeed() const { return bulletSpeed; }
    // The loaded bullet, the next to be fired, left where it is.
    Bullet* peakNextBullet() const { return loadedBullet; }
    Bullet* getWaitingBullet() const { return nextBullet; }
    BulletFactory* getFactory() const { return factory; }

    void setLoadedBulletPos();
    void setNextBulletPos();
    Point muzzlePosition() const;
    Point nextBulletPosition() const;

    static const float ANGLE_LIMIT;
    static constexpr unsigned int DEFAULT_SPEED = 8;
    static constexpr unsigned int DEFAULT_RATE = 500;

private:
    void turnBy(double step);
    bool readPosition(xmlNodePtr element, ReadFailure* failure);
    void readSettings(xmlNodePtr element);
    bool readSupply(xmlDocPtr doc, xmlNodePtr element, ReadFailure* failure);
    void reload();
    Bullet* takeBullet();

    float angle;
    Point position;
    unsigned int bulletSpeed;
    unsigned int bulletRate;
    unsigned int lastFired;
    BulletFactory* factory;
    Bullet* loadedBullet;
    Bullet* nextBullet;
    bool bulletSwap;
};

#endif
