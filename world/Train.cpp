/*
 * Runs a train of bubble carriages along a track, kept in a list whose tail is the carriage
 * nearest the track start, where addCarriage appends. Each playing frame takes a speed multiplier
 * from the block of carriages touching the tail. rippleMove then moves that block and pushes
 * touching neighbours, snapBack pulls same-coloured gaps closed, and runs of three or more
 * matching carriages become ExplodingBubbles. Shots arrive through checkCollisionAndAdd and
 * insertBubble, where bombs remove carriages by distance or by colour. carriageIterator is shared
 * state: updateSpeedMultiplier moves it, and endRun sets it before removeCarriageGroup removes
 * from it.
 */
#include "world/Train.h"

#include <cmath>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"
#include "world/Track.h"

// One flag per colour; markColours raises the flag of each colour found on a carriage.
bool bubColors[NUM_COLOURS] = {false, false, false, false, false};
bool bubColorsSetup = false;

// Carriages nearer than this are pushed apart, and a tail carriage this near the track start keeps
// clearedStation false.
const double Train::TOUCH_DISTANCE = 12.0;
// Carriages within this form one block for the speed multiplier and are adjacent in matching runs.
const double Train::RUN_DISTANCE = 13.0;
const double Train::BOMB_DISTANCE = 24.0;
// The hit carriage and a new one each move this far, opening 2 × 6 = 12 between them.
const double Train::INSERT_SPREAD = 6.0;
const double Train::DEFAULT_SPEED = 2.0;

// A front part further than this from the carriage it was pulled towards stops following.
static const int PULL_FOLLOW_LIMIT = 16;
// A pulled carriage's move per frame when its gap exceeds PULL_FOLLOW_LIMIT.
static const double PULL_STEP = 4.0;

static double gapBetween(const Carriage* a, const Carriage* b)
{
    return Carriage::distance(a->bubble->getPosition(), b->bubble->getPosition());
}

// Moves a carriage's bubble along the track; a move that fails leaves it where it was.
static int moveCarriage(Track* track, Carriage* c, Direction d, double distance)
{
    Point p = c->bubble->getPosition();
    const int result = track->move(&p, d, distance);
    if (result == TRACK_MOVED) {
        c->bubble->setPosition(p);
    }
    return result;
}

Train::Train(Track* t)
    : carriages(), carriageIterator(&carriages), explodedBubbles(), track(t),
      state(TRAIN_EMPTY), speedMultiplier(1.0), speed(DEFAULT_SPEED),
      removedCount(0)
{
    bubColorsSetup = false;
}

Train::~Train()
{
    // The train owns its explosions and carriages, so each object is deleted before its node goes.
    while (explodedBubbles.head) {
        delete explodedBubbles.head->data;
        explodedBubbles.removeHead();
    }
    while (carriages.head) {
        delete carriages.head->data;
        carriages.removeHead();
    }
}

void Train::load(_xmlDoc*, _xmlNode* element)
{
    double value = 0.0;
    // A missing or unreadable speed keeps DEFAULT_SPEED.
    if (LevelFile::readReal(element, "speed", &value) == LevelFile::VALUE_OK) {
        speed = value;
    }
}

Carriage* Train::carriageAt(unsigned int index) const
{
    // An index at or past the count gives null.
    const ListNode<Carriage*>* n = carriages.head;
    for (unsigned int i = 0; n && i < index; i++) {
        n = n->next;
    }
    return n ? n->data : nullptr;
}

const ExplodingBubble* Train::explodedAt(unsigned int index) const
{
    const ListNode<ExplodingBubble*>* n = explodedBubbles.head;
    for (unsigned int i = 0; n && i < index; i++) {
        n = n->next;
    }
    return n ? n->data : nullptr;
}

DListIterator<Carriage*> Train::headIterator()
{
    DListIterator<Carriage*> it(&carriages);
    it.toFirst();
    return it;
}

DListIterator<Carriage*> Train::tailIterator()
{
    DListIterator<Carriage*> it(&carriages);
    it.toLast();
    return it;
}

void Train::placeCarriage(Carriage* c, Point p)
{
    c->bubble->setPosition(p);
    c->state = Carriage::ON_TRACK;
    carriages.append(c);
    state = TRAIN_RUNNING;
}

void Train::animate(LevelState s)
{
    // Explosions keep moving even when the level is not playing or the train is empty.
    animateExplosion();
    if (s != LEVEL_PLAYING || state == TRAIN_EMPTY) {
        return;
    }
    // The last carriage may have gone back into the station: nothing is left to move.
    if (carriages.count == 0) {
        return;
    }
    // A positive multiplier pushes from the tail forward. A negative one drives the block's front
    // back so the push travels towards the tail.
    const DListIterator<Carriage*> blockFront = updateSpeedMultiplier();
    const double step = speed * speedMultiplier;
    if (speedMultiplier >= 0.0) {
        rippleMove(tailIterator(), DIRECTION_FORWARD, step);
    } else {
        rippleMove(blockFront, DIRECTION_BACKWARD, std::fabs(step));
    }
    snapBack(tailIterator());
    // Colours are marked before runs are removed, so a colour removed this frame still raises its
    // flag.
    markColours();
    removeGroupedCarriages();
}

void Train::markColours()
{
    for (DListIterator<Carriage*> it = headIterator(); it.isValid(); it.next()) {
        Carriage* const c = it.current();
        const int colour = c->bubble->getColour();
        // Only the five flags exist, whatever colour value a bubble was given.
        if (colour >= 0 && colour < NUM_COLOURS) {
            bubColors[colour] = true;
        }
        c->animate();
    }
}

void Train::tweakSpeedMultiplier(double m)
{
    // Exactly 1 adds nothing, and other values add to the total: 1 + 0.5 = 1.5, or 1 + (-3) = -2,
    // which sends the block back at twice the speed.
    if (m != 1.0) {
        speedMultiplier += m;
    }
}

DListIterator<Carriage*> Train::updateSpeedMultiplier()
{
    speedMultiplier = 1.0;
    // The sum starts at 1 and covers the carriages chained from the tail with each gap at most 13.
    // carriageIterator ends on the first carriage past the block, or invalid.
    carriageIterator = tailIterator();
    if (!carriageIterator.isValid()) {
        return carriageIterator;
    }
    Carriage* behind = carriageIterator.current();
    tweakSpeedMultiplier(behind->bubble->getSpeedMultiplier());
    DListIterator<Carriage*> blockFront = carriageIterator;
    carriageIterator.previous();
    while (carriageIterator.isValid()) {
        Carriage* const c = carriageIterator.current();
        if (gapBetween(behind, c) > RUN_DISTANCE) {
            break;
        }
        tweakSpeedMultiplier(c->bubble->getSpeedMultiplier());
        blockFront = carriageIterator;
        behind = c;
        carriageIterator.previous();
    }
    return blockFront;
}

void Train::rippleMove(DListIterator<Carriage*> from, Direction d, double distance)
{
    DListIterator<Carriage*> it = from;
    // Each carriage pushes the next only by their overlap, never more than its own push. With push
    // 2 and a gap of 11 after the move, the neighbour moves 1 to restore 12.
    double push = distance;
    while (it.isValid()) {
        Carriage* const moved = it.current();
        const int result = moveCarriage(track, moved, d, push);
        // The whole train counts as off the track, and the carriage's bubble was not moved.
        if (result == TRACK_RAN_OFF_END) {
            moved->state = Carriage::ON_TRACK;
            state = TRAIN_OFF_TRACK;
        } else if (result == TRACK_BEFORE_START) {
            moved->state = Carriage::IN_STATION;
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG,
                                 "Carriage moved back into the station");
        }
        if (d == DIRECTION_FORWARD) {
            it.previous();
        } else {
            it.next();
        }
        if (!it.isValid()) {
            return;
        }
        const double gap = gapBetween(moved, it.current());
        if (gap > TOUCH_DISTANCE) {
            return;
        }
        const double needed = TOUCH_DISTANCE - gap;
        if (needed < push) {
            push = needed;
        }
    }
}

void Train::snapBack(DListIterator<Carriage*> from)
{
    DListIterator<Carriage*> it = from;
    // Pairs are walked from the tail towards the head. A gap over 12 between same-coloured
    // neighbours starts a pull, which carries on to the following pairs, whatever their colours,
    // while each gap cut to whole pixels stays at most 16.
    bool pulling = false;
    while (it.isValid()) {
        Carriage* const rear = it.current();
        it.previous();
        if (!it.isValid()) {
            return;
        }
        Carriage* const front = it.current();
        const double gap = gapBetween(rear, front);
        if (pulling) {
            pulling = static_cast<int>(gap) <= PULL_FOLLOW_LIMIT;
        }
        if (gap > TOUCH_DISTANCE && rear->bubble->getColour() == front->bubble->getColour()) {
            pulling = true;
        }
        if (pulling) {
            // Over 16 the pull is 4 per frame; otherwise it closes to 12, so a gap of 14.5 moves
            // the front 2.5.
            const double pull = gap > PULL_FOLLOW_LIMIT ? PULL_STEP : gap - TOUCH_DISTANCE;
            moveCarriage(track, front, DIRECTION_BACKWARD, pull);
        }
    }
}

void Train::endRun(DListIterator<Carriage*> frontOfRun, int length)
{
    if (length <= 2) {
        return;
    }
    // removeCarriageGroup works from the shared iterator, so it starts on the run's head-most
    // carriage.
    carriageIterator = frontOfRun;
    removeCarriageGroup(length);
    Theme::Instance()->playSound(SND_REMOVEDGROUP);
}

void Train::removeGroupedCarriages()
{
    if (carriages.count <= 2) {
        return;
    }
    DListIterator<Carriage*> it = tailIterator();
    Carriage* previous = it.current();
    int run = 1;
    it.previous();
    while (it.isValid()) {
        Carriage* const current = it.current();
        // Only the carriage joining is checked for SFX_SPEED, so a speed bubble can begin a run at
        // its rear but never extends one.
        const bool extends = current->bubble->getType() != SFX_SPEED &&
                             current->bubble->getColour() == previous->bubble->getColour() &&
                             gapBetween(previous, current) <= RUN_DISTANCE;
        if (extends) {
            run++;
        } else {
            // The run's head-most member is previous, one step back. Tail-to-head A A A B breaks
            // at B with run 3, and removal starts at the third A.
            DListIterator<Carriage*> frontOfRun = it;
            frontOfRun.next();
            endRun(frontOfRun, run);
            run = 1;
        }
        previous = current;
        it.previous();
    }
    // The last run reaches the head.
    endRun(headIterator(), run);
    updateStatus();
}

void Train::removeAt(DListIterator<Carriage*>& at)
{
    Carriage* const c = at.current();
    // The bubble's colour and position live on as an explosion; the carriage is deleted before its
    // node is removed.
    addExplodedCarriage(c->bubble);
    delete c;
    carriages.remove(at);
    removedCount++;
}

void Train::removeCarriageGroup(int n)
{
    for (int i = 0; i < n; i++) {
        // Each removal goes on from wherever remove leaves the iterator. If it runs out early,
        // each missing carriage is logged and skipped.
        if (!carriageIterator.isValid()) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO,
                                 "RemoveCarriageGroup: CarriageIter not valid");
            continue;
        }
        removeAt(carriageIterator);
    }
}

void Train::updateStatus()
{
    if (carriages.count == 0) {
        state = TRAIN_EMPTY;
    }
}

bool Train::touchingCarriages(Carriage* a, Carriage* b) const
{
    return gapBetween(a, b) <= RUN_DISTANCE;
}

void Train::addExplodedCarriage(Bubble* b)
{
    explodedBubbles.append(new ExplodingBubble(b->getColour(), b->getPosition()));
}

void Train::animateExplosion()
{
    const SDL_Surface* const video = videoSurface();
    // Without a video surface, a 320 by 240 screen is assumed.
    const float w = video ? static_cast<float>(video->w) : 320.0f;
    const float h = video ? static_cast<float>(video->h) : 240.0f;
    const Rect screenRect(0.0f, 0.0f, w, h);
    DListIterator<ExplodingBubble*> it(&explodedBubbles);
    it.toFirst();
    while (it.isValid()) {
        ExplodingBubble* const b = it.current();
        b->animate();
        if (b->onScreen(screenRect, false)) {
            it.next();
            continue;
        }
        delete b;
        explodedBubbles.remove(it);
    }
}

bool Train::checkCollisionAndAdd(Bubble* b)
{
    // The first carriage from the head that the shot's position hits takes it; false means none
    // was hit.
    for (DListIterator<Carriage*> it = headIterator(); it.isValid(); it.next()) {
        if (it.current()->checkCollision(b->getPosition())) {
            insertBubble(b, it);
            return true;
        }
    }
    return false;
}

void Train::insertBubble(Bubble* b, DListIterator<Carriage*> at)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Inserting bubble");
    if (b->getType() == SFX_BOMB) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Processing bomb");
        triggerBomb(b, at);
        return;
    }
    if (b->getType() == SFX_COLOUR_BOMB) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Processing colourbomb");
        triggerColourBomb(b, at);
        return;
    }
    // The new carriage starts on the hit one's spot, and the two ripples move them apart.
    Carriage* const hit = at.current();
    const Point spot = hit->bubble->getPosition();
    const bool behind = track->bulletInsertPosition(b->getPosition(), spot);
    Carriage* const added = new Carriage(b);
    added->state = Carriage::ON_TRACK;
    added->bubble->setPosition(spot);
    DListIterator<Carriage*> addedAt = at;
    // Behind means towards the start, the tail side, so the new carriage follows the hit one in
    // the list.
    if (behind) {
        carriages.insertAfter(at, added);
        addedAt.next();
        rippleMove(at, DIRECTION_FORWARD, INSERT_SPREAD);
        rippleMove(addedAt, DIRECTION_BACKWARD, INSERT_SPREAD);
    } else {
        carriages.insertBefore(at, added);
        addedAt.previous();
        rippleMove(addedAt, DIRECTION_FORWARD, INSERT_SPREAD);
        rippleMove(at, DIRECTION_BACKWARD, INSERT_SPREAD);
    }
}

void Train::triggerBomb(Bubble* b, DListIterator<Carriage*>)
{
    Theme::Instance()->playSound(SND_BOMB);
    const Point centre = b->getPosition();
    DListIterator<Carriage*> it = headIterator();
    while (it.isValid()) {
        // Removes every carriage within 24 pixels of the bomb. After a removal the loop goes on
        // from wherever remove leaves it, without next.
        if (Carriage::distance(it.current()->bubble->getPosition(), centre) < BOMB_DISTANCE) {
            removeAt(it);
        } else {
            it.next();
        }
    }
    updateStatus();
}

void Train::triggerColourBomb(Bubble*, DListIterator<Carriage*> at)
{
    Theme::Instance()->playSound(SND_COLOURBOMB);
    // Every carriage of the hit one's colour goes, the hit one included.
    const Colour colour = at.current()->bubble->getColour();
    DListIterator<Carriage*> it = headIterator();
    while (it.isValid()) {
        if (it.current()->bubble->getColour() == colour) {
            removeAt(it);
        } else {
            it.next();
        }
    }
    updateStatus();
}

bool Train::clearedStation() const
{
    if (carriages.count == 0) {
        return true;
    }
    const Carriage* const rear = carriages.tail->data;
    // More than 12 between the tail carriage and the start leaves room for a new one.
    return Carriage::distance(rear->bubble->getPosition(), track->getTrackStartPosition()) >
           TOUCH_DISTANCE;
}

void Train::addCarriage(Carriage* c)
{
    c->bubble->setPosition(track->getTrackStartPosition());
    c->state = Carriage::ON_TRACK;
    carriages.append(c);
    state = TRAIN_RUNNING;
}

Carriage* Train::returnStationedCarriages()
{
    // Only the tail carriage, and only when it is in the station, is returned, one per call. It is
    // unlinked but not deleted, so the caller holds it.
    if (carriages.count == 0 || carriages.tail->data->state != Carriage::IN_STATION) {
        return nullptr;
    }
    Carriage* const c = carriages.tail->data;
    DListIterator<Carriage*> it = tailIterator();
    carriages.remove(it);
    if (c->bubble->getType() == SFX_SPEED) {
        // A returned speed bubble becomes a plain one.
        c->bubble->resetToNormal();
    }
    return c;
}

void Train::draw(SDL_Surface* surface)
{
    for (DListIterator<Carriage*> it = headIterator(); it.isValid(); it.next()) {
        it.current()->draw(surface);
    }
    // Explosions are drawn after the carriages, over them.
    for (DListIterator<ExplodingBubble*> it(&explodedBubbles, explodedBubbles.head);
         it.isValid(); it.next()) {
        it.current()->draw(surface);
    }
}
