/*
 * Holds one playable level: its cannons, train stations and bullets in flight, each in a list the
 * level owns and walks with a member iterator shared by several methods. load empties the level,
 * parses the file and reads cannons, then stations, then checks the track drawings' size, ending
 * the process on any failure. After startLevel, each frame pollKeyStates drives the first cannon
 * from held keys, animate moves everything, hands bullets to stations and settles a win or loss,
 * and draw paints the result.
 */
#include "world/Level.h"

#include <libxml/xpath.h>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "world/LevelTimer.h"
#include "world/Track.h"
#include "world/Train.h"

// The strip along the bottom of the screen that the level's and the game's texts sit on.
static const int HUD_HEIGHT = 14;
static const Rect LEVEL_TEXT_RECT(194.0f, 230.0f, 246.0f, 237.0f);
static const Rect TIME_TEXT_RECT(4.0f, 230.0f, 60.0f, 237.0f);

// Key codes are read from the options once, here, so a level keeps the keys it was built with.
Level::Level(SDL_Surface* screen)
    : IWidget(), num(0), state(LEVEL_READY), surface(screen), theme(Theme::Instance()),
      stationIterator(&stations), bulletIterator(&bullets), cannonIterator(&cannons),
      cannonLeftKey(Options::Instance()->getCannonLeftKey()),
      cannonRightKey(Options::Instance()->getCannonRightKey()),
      fireKey(Options::Instance()->getFireKey()), swapKey(Options::Instance()->getSwapKey())
{
    active = true;
    visible = true;
}

Level::~Level()
{
    deleteAll();
}

bool Level::mouseDown(int, int)
{
    return false;
}

bool Level::keyPress(SDLKey, SDLMod, unsigned short)
{
    return false;
}

void Level::save(xmlDocPtr, xmlNodePtr) {}

void Level::save(const char*, const char*) {}

// Objects are freed first and the lists emptied after; between the two passes the lists hold freed
// pointers, so nothing may read them.
void Level::deleteAll()
{
    for (cannonIterator.toFirst(); cannonIterator.isValid(); cannonIterator.next()) {
        delete cannonIterator.current();
    }
    for (stationIterator.toFirst(); stationIterator.isValid(); stationIterator.next()) {
        delete stationIterator.current();
    }
    for (bulletIterator.toFirst(); bulletIterator.isValid(); bulletIterator.next()) {
        delete bulletIterator.current();
    }
    while (cannons.count > 0) {
        cannons.removeHead();
    }
    while (stations.count > 0) {
        stations.removeHead();
    }
    while (bullets.count > 0) {
        bullets.removeHead();
    }
}

void Level::initialise()
{
    deleteAll();
    // num 0 hides the level text in draw; in the ready state animate stops the clock and checks no
    // hits.
    state = LEVEL_READY;
    num = 0;
}

void Level::startLevel()
{
    // The clock restarts here, so play time counts from the start of play, not from loading.
    state = LEVEL_PLAYING;
    LevelTimer::Instance()->reset();
}

void Level::load(const char* dir, const char* file)
{
    // Emptying first keeps the new file's objects from joining those already loaded.
    initialise();
    char path[PATH_SIZE];
    // A path too long for the buffer is refused like a file that cannot be read.
    const bool joined = mergeFilename(dir, file, path, sizeof(path));
    XMLFileRead read;
    const xmlDocPtr doc = joined ? loadXMLDocument(path, &read, false) : nullptr;
    if (!doc || !checkRootNode(doc, "level")) {
        if (doc) {
            xmlFreeDoc(doc);
        }
        Log::Instance()->die(1, SEVERITY_ERROR, "Level load failed loading file %s%s [%s]",
                             dir ? dir : "", file ? file : "",
                             read.notRegularFile ? NOT_A_REGULAR_FILE : "root node not level");
    }
    // Content failures end the process inside this call; the document is freed only after it
    // returns.
    load(doc, xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    theme->playThemeMusic();
}

void Level::load(const xmlDocPtr doc, const xmlNodePtr root)
{
    ReadFailure failure;
    if (!read(doc, root, &failure)) {
        failure.die();
    }
}

bool Level::read(const xmlDocPtr doc, const xmlNodePtr root, ReadFailure* failure)
{
    // && stops at the first failure, so stations are not read after a bad cannon and the size
    // check sees only stations that read.
    return loadCannons(doc, root, failure) && loadTrainstations(doc, root, failure)
           && checkDrawingSize(failure);
}

bool Level::checkDrawingSize(ReadFailure* failure) const
{
    // Two bytes per pixel at 16 bits. Example: 67,108,865 bytes, one over the limit, is reported
    // as (67,108,865 + 1,048,575) / 1,048,576 = 65 MB against 64.
    const long long MEGABYTE = 1024 * 1024;
    long long bytes = 0;
    // Nodes are walked directly because this method is const and may not move a member iterator.
    for (const ListNode<TrainStation*>* n = stations.head; n; n = n->next) {
        bytes += 2 * n->data->getTrack()->drawingPixels();
    }
    if (bytes > MAX_DRAWING_BYTES) {
        return failure->fail("Level: its track drawings would take %lld MB, more than %lld MB",
                             (bytes + MEGABYTE - 1) / MEGABYTE, MAX_DRAWING_BYTES / MEGABYTE);
    }
    return true;
}

static bool hasMatches(const xmlXPathObjectPtr result)
{
    return result && result->nodesetval && result->nodesetval->nodeNr > 0;
}

bool Level::loadCannons(const xmlDocPtr doc, const xmlNodePtr root, ReadFailure* failure)
{
    const xmlXPathObjectPtr result = searchDocXpath(doc, root, "cannons/cannon");
    if (!hasMatches(result)) {
        xmlXPathFreeObject(result);
        return failure->fail("Level: Need at least one cannon to play a level");
    }
    const xmlNodeSetPtr nodes = result->nodesetval;
    bool read = true;
    // Reading stops at the first cannon that fails, which stays in the list; the result is that
    // cannon's answer.
    for (int i = 0; read && i < nodes->nodeNr; i++) {
        if (nodes->nodeTab[i]->type != XML_ELEMENT_NODE) {
            continue;
        }
        // Owned before it reads, so that what a failed reader had built is freed with the
        // level.
        Cannon* const cannon = new Cannon();
        cannons.append(cannon);
        read = cannon->read(doc, nodes->nodeTab[i], failure);
    }
    xmlXPathFreeObject(result);
    return read;
}

bool Level::loadTrainstations(const xmlDocPtr doc, const xmlNodePtr root,
                              ReadFailure* failure)
{
    // Train elements inside trainstations are read like the cannons: a failed station stays in the
    // list and is freed with the level.
    const xmlXPathObjectPtr result = searchDocXpath(doc, root, "trainstations/train");
    if (!hasMatches(result)) {
        xmlXPathFreeObject(result);
        return failure->fail("Level: Need at least one train station to play a level");
    }
    const xmlNodeSetPtr nodes = result->nodesetval;
    bool read = true;
    for (int i = 0; read && i < nodes->nodeNr; i++) {
        if (nodes->nodeTab[i]->type != XML_ELEMENT_NODE) {
            continue;
        }
        TrainStation* const station = new TrainStation();
        stations.append(station);
        read = station->read(doc, nodes->nodeTab[i], failure);
    }
    xmlXPathFreeObject(result);
    return read;
}

// Keys come from the options file, so each is checked against the key-state array's size.
bool Level::keyHeld(const int key) const
{
    // A negative or too large code reads as not held.
    return key >= 0 && key < GP2X_KEYSTATE_COUNT && keyStates[key] != 0;
}

bool Level::canFireBullet() const
{
    return bullets.count < MAX_BULLETS_IN_FLIGHT;
}

void Level::bulletFired(Bullet* bullet)
{
    // The level takes the bullet over; it is freed when it leaves the screen, when a station takes
    // it, or in deleteAll.
    bullets.append(bullet);
}

void Level::driveCannon(Cannon* cannon)
{
    if (keyHeld(cannonLeftKey)) {
        cannon->rotateLeft();
    }
    if (keyHeld(cannonRightKey)) {
        cannon->rotateRight();
    }
    if (keyHeld(swapKey) && cannon->canBulletSwap()) {
        cannon->doBulletSwap();
    }
    // The level's cap is checked before the cannon fires, so no bullet is made that the level
    // would refuse.
    if (keyHeld(fireKey) && canFireBullet() && cannon->canFireBullet()) {
        bulletFired(cannon->fireBullet());
    }
}

// Only the first cannon answers the keys; any further cannons of a file reload and are
// drawn, but nothing aims or fires them.
bool Level::pollKeyStates()
{
    if (!active) {
        return true;
    }
    if (!keyStates) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING, "KeyStates NULL");
        return true;
    }
    if (state != LEVEL_PLAYING) {
        return false;
    }
    cannonIterator.toFirst();
    if (cannonIterator.isValid()) {
        driveCannon(cannonIterator.current());
    }
    return true;
}

void Level::moveBullets()
{
    const Rect screenRect(0.0f, 0.0f, static_cast<float>(surface->w),
                          static_cast<float>(surface->h));
    bulletIterator.toFirst();
    // The iterator advances only on a kept bullet; after a removal the loop goes on from where
    // remove leaves it.
    while (bulletIterator.isValid()) {
        Bullet* const bullet = bulletIterator.current();
        bullet->animate();
        if (bullet->onScreen(screenRect, false)) {
            bulletIterator.next();
        } else {
            delete bullet;
            bullets.remove(bulletIterator);
        }
    }
}

void Level::checkBulletHits()
{
    bulletIterator.toFirst();
    while (bulletIterator.isValid()) {
        Bullet* const bullet = bulletIterator.current();
        bool taken = false;
        // The first station in list order that takes the bubble wins; the rest are not asked.
        for (stationIterator.toFirst(); stationIterator.isValid() && !taken;
             stationIterator.next()) {
            taken = stationIterator.current()->checkCollisionAndAdd(bullet->bubble);
        }
        if (taken) {
            delete bullet;
            bullets.remove(bulletIterator);
        } else {
            bulletIterator.next();
        }
    }
}

void Level::decideOutcome()
{
    // A train off its track loses at once, whatever the rest show; a win needs every train empty
    // and every station empty.
    bool allCleared = true;
    for (stationIterator.toFirst(); stationIterator.isValid(); stationIterator.next()) {
        TrainStation* const station = stationIterator.current();
        const TrainState trainState = station->getTrainState();
        if (trainState == TRAIN_OFF_TRACK) {
            state = LEVEL_LOST;
            theme->playSound(SND_GAMEOVER);
            return;
        }
        if (trainState != TRAIN_EMPTY || !station->isStationEmpty()) {
            allCleared = false;
        }
    }
    if (allCleared) {
        state = LEVEL_WON;
        theme->playSound(SND_GAMEWON);
    }
}

// The cannons reload first, so a reload draws with the colours the trains showed in the
// frame before; then the flags are rebuilt by this frame's trains.
void Level::animate()
{
    if (!active) {
        return;
    }
    for (cannonIterator.toFirst(); cannonIterator.isValid(); cannonIterator.next()) {
        cannonIterator.current()->animate(state);
    }
    // Flags are cleared and marked not ready before the stations animate, so this frame's stations
    // rebuild them.
    for (int i = 0; i < NUM_COLOURS; i++) {
        bubColors[i] = false;
    }
    bubColorsSetup = false;
    for (stationIterator.toFirst(); stationIterator.isValid(); stationIterator.next()) {
        stationIterator.current()->animate(state);
    }
    moveBullets();
    // Outside play everything still moves, but the clock stops, no hit or outcome is checked and
    // the flags stay marked not ready.
    if (state != LEVEL_PLAYING) {
        return;
    }
    bubColorsSetup = true;
    LevelTimer::Instance()->increment();
    checkBulletHits();
    // Hits come first, so a shot that empties the last train wins in the same frame.
    decideOutcome();
}

void Level::draw(SDL_Surface* target)
{
    // Later layers paint over earlier ones: background, HUD, stations, bullets, then cannons on
    // top.
    theme->drawSurface(GFX_BACKGROUND, Point(0.0f, 0.0f), 0.0f);
    theme->drawSurface(GFX_HUD, Point(0.0f, static_cast<float>(target->h - HUD_HEIGHT)), 0.0f);
    for (stationIterator.toFirst(); stationIterator.isValid(); stationIterator.next()) {
        stationIterator.current()->draw(target);
    }
    for (bulletIterator.toFirst(); bulletIterator.isValid(); bulletIterator.next()) {
        bulletIterator.current()->draw(target);
    }
    for (cannonIterator.toFirst(); cannonIterator.isValid(); cannonIterator.next()) {
        cannonIterator.current()->draw(target);
    }
    if (num != 0) {
        theme->drawText(FONT_SCORE, LEVEL_TEXT_RECT, VALIGN_CENTRE, HALIGN_LEFT, "Level %d", num);
    }
    theme->drawText(FONT_SCORE, TIME_TEXT_RECT, VALIGN_CENTRE, HALIGN_LEFT, "Time %d",
                    static_cast<int>(LevelTimer::Instance()->getTime()));
}

template <class T> static T* itemAt(List<T*>& list, const int n)
{
    // A local iterator leaves the member iterators alone. Example: with three items, n = 3 steps
    // off the end and gives null, as does any negative n.
    DListIterator<T*> it(&list);
    it.toFirst();
    for (int i = 0; i < n && it.isValid(); i++) {
        it.next();
    }
    return it.isValid() && n >= 0 ? it.current() : nullptr;
}

Cannon* Level::getCannon(const int n)
{
    return itemAt(cannons, n);
}

TrainStation* Level::getStation(const int n)
{
    return itemAt(stations, n);
}

Bullet* Level::getBullet(const int n)
{
    return itemAt(bullets, n);
}
