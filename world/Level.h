#ifndef QUENDREL_LEVEL_H
#define QUENDREL_LEVEL_H

#include <SDL/SDL.h>
#include <libxml/tree.h>

#include "frame/IWidget.h"
#include "frame/List.h"
#include "frame/Theme.h"
#include "frame/Types.h"
#include "world/Bullet.h"
#include "world/Cannon.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"
#include "world/TrainStation.h"

// One playable level: its cannons, its train stations and the bullets in flight, and the
// rules that decide when it is lost or won. The game owns one and steps and draws it
// itself; a level is never put on the screen stack.
class Level : public IWidget, public ILoadSave {
public:
    explicit Level(SDL_Surface* screen);
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    void animate() override;
    bool pollKeyStates() override;
    void draw(SDL_Surface* target) override;
    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    void load(xmlDocPtr doc, xmlNodePtr root) override;
    void load(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    void save(const char* dir, const char* file) override;

    // Reads the cannons and stations of a level's root; false, with the line the game ends
    // with, when the level cannot be played. What was read so far stays with the level.
    bool read(xmlDocPtr doc, xmlNodePtr root, ReadFailure* failure);
    bool loadCannons(xmlDocPtr doc, xmlNodePtr root, ReadFailure* failure);
    bool loadTrainstations(xmlDocPtr doc, xmlNodePtr root, ReadFailure* failure);
    void initialise();
    void startLevel();
    LevelState getState() const { return state; }
    int getNum() const { return num; }
    void setNum(int n) { num = n; }
    void checkBulletHits();
    // Room for one more shot: at most 11 bullets are ever in flight.
    bool canFireBullet() const;
    void bulletFired(Bullet* bullet);

    int getBulletCount() const { return bullets.count; }
    int getCannonCount() const { return cannons.count; }
    int getStationCount() const { return stations.count; }
    Cannon* getCannon(int n);
    TrainStation* getStation(int n);
    Bullet* getBullet(int n);

    static constexpr int PATH_SIZE = 512;
    static constexpr int MAX_BULLETS_IN_FLIGHT = 11;
    // The track drawings of one level together, at the screen's 16 bits: far above any
    // real level, and refused when the file is read, before any drawing is made.
    static constexpr long long MAX_DRAWING_BYTES = 64LL * 1024 * 1024;

private:
    bool keyHeld(int key) const;
    void driveCannon(Cannon* cannon);
    void moveBullets();
    void decideOutcome();
    void deleteAll();
    bool checkDrawingSize(ReadFailure* failure) const;

    int num;
    LevelState state;
    SDL_Surface* surface;
    Theme* theme;
    List<TrainStation*> stations;
    DListIterator<TrainStation*> stationIterator;
    List<Bullet*> bullets;
    DListIterator<Bullet*> bulletIterator;
    List<Cannon*> cannons;
    DListIterator<Cannon*> cannonIterator;
    int cannonLeftKey;
    int cannonRightKey;
    int fireKey;
    int swapKey;
};

#endif
