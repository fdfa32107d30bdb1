#include "tests/support/ScriptedPlayer.h"

#include <cmath>

#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "tests/support/TestSupport.h"
#include "world/Bubble.h"
#include "world/Bullet.h"
#include "world/Cannon.h"
#include "world/Carriage.h"
#include "world/CarriageFactory.h"
#include "world/Level.h"
#include "world/Track.h"
#include "world/Train.h"
#include "world/TrainStation.h"

// One carriage as the player sees it this frame.
struct ScriptedPlayer::Seen {
    Point position;
    Colour colour;
    SFX type;
    int station;
    // Touches the carriage behind it (towards the station), so they move and match as one.
    bool touchesNext;
};

// The best aim found for one bubble.
struct ScriptedPlayer::Shot {
    int aim;
    int frames;
    double score;
};

static const double TURN_STEP = M_PI / 60.0;
static const int AIM_LIMIT = 30;
static const double HIT_REACH = 12.0;
static const double TOUCH_REACH = 13.0;
static const double BOMB_REACH = 24.0;
static const double BUBBLE_RADIUS = 6.0;
static const double MUZZLE = 18.0;
// Scores of what a shot does; a shot into empty space scores 0.
static const double SCORE_UNKNOWN = -1000.0;
static const double SCORE_WRONG_COLOUR = -50.0;
static const double SCORE_PAIR = 40.0;
static const double SCORE_RUN = 100.0;
static const double SCORE_PER_REMOVED = 10.0;
static const double SCORE_RAINBOW_NEAR_PAIR = 60.0;
static const double SCORE_RAINBOW = 25.0;
static const double SCORE_SPEED = 5.0;
static const double SCORE_PER_BOMBED = 20.0;
// A shot at least this good is taken at once; a worse one only after waiting a while.
static const double GOOD_ENOUGH = SCORE_PAIR;
static const int PATIENCE_FRAMES = 30;
static const double SWAP_MARGIN = 25.0;
static const int REPLAN_FRAMES = 6;
// How much the front carriages of a train weigh, more so as its head nears the end.
static const double FRONT_CARRIAGES = 8.0;
static const double DANGER_DISTANCE = 250.0;
static const double URGENCY_ANY = 10.0;
static const double URGENCY_DANGER = 80.0;
static const double LONGEST_TRACK = 4096.0;

static double distanceBetween(const Point a, const Point b)
{
    return Carriage::distance(a, b);
}

double PlayReport::removedShare() const
{
    const unsigned int all = removed + left;
    return all == 0 ? 0.0 : static_cast<double>(removed) / all;
}

ScriptedPlayer::ScriptedPlayer(Game* const g)
    : game(g), seen(new Seen[MAX_SEEN]), seenCount(0), stationCount(0),
      paths(new Point[MAX_SEEN * (HORIZON + 1)]), leftHeld(false), rightHeld(false),
      tapped(-1), planAim(0), planAge(0), planned(false), waited(0)
{
    run.outcome = LEVEL_READY;
    run.frames = 0;
    run.shots = 0;
    run.swaps = 0;
    run.removed = 0;
    run.left = 0;
}

ScriptedPlayer::~ScriptedPlayer()
{
    delete[] seen;
    delete[] paths;
}

PlayReport ScriptedPlayer::report() const
{
    PlayReport now = run;
    Level* const level = game->getLevel();
    now.outcome = level->getState();
    now.removed = 0;
    now.left = 0;
    for (int s = 0; s < level->getStationCount(); s++) {
        TrainStation* const station = level->getStation(s);
        now.removed += station->getTrain()->getRemovedCount();
        now.left += station->getTrain()->carriageCount() + station->getCarriageFactory()->count();
    }
    return now;
}

PlayReport ScriptedPlayer::playLevel(const int maxFrames)
{
    for (int i = 0; i < maxFrames; i++) {
        const LevelState state = game->getLevel()->getState();
        if (state == LEVEL_WON || state == LEVEL_LOST) {
            break;
        }
        playFrame();
    }
    run = report();
    return run;
}

bool ScriptedPlayer::gameOnStack() const
{
    for (int i = 0; i < winman->getCount(); i++) {
        if (winman->getAt(i) == game) {
            return true;
        }
    }
    return false;
}

bool ScriptedPlayer::moveOn()
{
    const bool anyHeld = leftHeld || rightHeld || tapped >= 0;
    releaseAll();
    if (!anyHeld) {
        Handheld::pressButton(Handheld::BUTTON_A);
        runFrames(1);
        Handheld::releaseButton(Handheld::BUTTON_A);
    }
    // The key reaches the game in this frame; a game that ends leaves the stack in the next.
    runFrames(2);
    planned = false;
    waited = 0;
    run.frames = 0;
    run.shots = 0;
    run.swaps = 0;
    return gameOnStack();
}

void ScriptedPlayer::playFrame()
{
    decide();
    runFrames(1);
    run.frames++;
}

void ScriptedPlayer::hold(const int button, bool* const held, const bool down)
{
    if (*held == down) {
        return;
    }
    if (down) {
        Handheld::pressButton(button);
    } else {
        Handheld::releaseButton(button);
    }
    *held = down;
}

// A button held for exactly one frame.
void ScriptedPlayer::tap(const int button)
{
    Handheld::pressButton(button);
    tapped = button;
}

void ScriptedPlayer::releaseAll()
{
    hold(Handheld::BUTTON_LEFT, &leftHeld, false);
    hold(Handheld::BUTTON_RIGHT, &rightHeld, false);
    if (tapped >= 0) {
        Handheld::releaseButton(tapped);
        tapped = -1;
    }
}

int ScriptedPlayer::aimIndex() const
{
    Cannon* const cannon = game->getLevel()->getCannon(0);
    return static_cast<int>(std::lround(cannon->getAngle() / TURN_STEP));
}

void ScriptedPlayer::steer(const int aim)
{
    const int now = aimIndex();
    hold(Handheld::BUTTON_LEFT, &leftHeld, aim > now);
    hold(Handheld::BUTTON_RIGHT, &rightHeld, aim < now);
}

void ScriptedPlayer::look()
{
    Level* const level = game->getLevel();
    seenCount = 0;
    stationCount = 0;
    for (int s = 0; s < level->getStationCount() && s < MAX_STATIONS; s++) {
        Train* const train = level->getStation(s)->getTrain();
        stationFirst[s] = seenCount;
        stationCount++;
        DListIterator<Carriage*> it = train->headIterator();
        for (; it.isValid() && seenCount < MAX_SEEN; it.next()) {
            const Bubble* const bubble = it.current()->bubble;
            Seen& entry = seen[seenCount++];
            entry.position = bubble->getPosition();
            entry.colour = bubble->getColour();
            entry.type = bubble->getType();
            entry.station = s;
            entry.touchesNext = false;
        }
        for (int e = stationFirst[s]; e + 1 < seenCount; e++) {
            seen[e].touchesNext =
                distanceBetween(seen[e].position, seen[e + 1].position) <= TOUCH_REACH;
        }
    }
    stationFirst[stationCount] = seenCount;
}

// Where every carriage will be in each of the coming frames: the block of touching
// carriages at the rear moves along the track at the train's speed, the rest stands.
void ScriptedPlayer::forecast()
{
    for (int s = 0; s < stationCount; s++) {
        forecastStation(s, stationFirst[s], stationFirst[s + 1] - stationFirst[s]);
    }
}

// How far the head of a train still has to go: the longest move along the track that
// does not run off its end.
static double distanceToEnd(Track* const track, const Point head)
{
    double reachable = 0.0;
    double beyond = LONGEST_TRACK;
    while (beyond - reachable > 0.5) {
        const double middle = (reachable + beyond) / 2.0;
        Point p = head;
        if (track->move(&p, DIRECTION_FORWARD, middle) == TRACK_RAN_OFF_END) {
            beyond = middle;
        } else {
            reachable = middle;
        }
    }
    return reachable;
}

void ScriptedPlayer::forecastStation(const int s, const int first, const int count)
{
    headToEnd[s] = LONGEST_TRACK;
    if (count == 0) {
        return;
    }
    TrainStation* const station = game->getLevel()->getStation(s);
    Train* const train = station->getTrain();
    Track* const track = station->getTrack();
    headToEnd[s] = distanceToEnd(track, seen[first].position);
    int blockFront = first + count - 1;
    while (blockFront > first && seen[blockFront - 1].touchesNext) {
        blockFront--;
    }
    const double step = train->getSpeed() * train->getSpeedMultiplier();
    const Direction dir = step >= 0.0 ? DIRECTION_FORWARD : DIRECTION_BACKWARD;
    for (int e = first; e < first + count; e++) {
        Point* const path = paths + e * (HORIZON + 1);
        path[0] = seen[e].position;
        for (int t = 1; t <= HORIZON; t++) {
            path[t] = path[t - 1];
            if (e >= blockFront && step != 0.0) {
                track->move(&path[t], dir, std::fabs(step));
            }
        }
    }
}

// The carriages of one colour in a row that the inserted bubble would make, by the rule
// the train removes runs with: from the rear forwards, a speed carriage can start a run
// but never extends one.
int ScriptedPlayer::runAfterInsert(const int hit, const bool behind, const Colour colour) const
{
    const int s = seen[hit].station;
    const int first = stationFirst[s];
    const int last = stationFirst[s + 1] - 1;
    // Towards the head: the hit carriage when the bubble goes in behind it.
    int front = behind ? hit : hit - 1;
    // Towards the tail: the hit carriage when the bubble goes in front of it.
    int rear = behind ? hit + 1 : hit;
    bool frontTouches = behind ? true : (front >= first && seen[front].touchesNext);
    bool rearTouches = behind ? seen[hit].touchesNext : true;
    int length = 1;
    for (; front >= first && frontTouches; front--) {
        if (seen[front].colour != colour || seen[front].type == SFX_SPEED) {
            break;
        }
        length++;
        frontTouches = front > first && seen[front - 1].touchesNext;
    }
    for (; rear <= last && rearTouches; rear++) {
        if (seen[rear].colour != colour) {
            break;
        }
        length++;
        if (seen[rear].type == SFX_SPEED) {
            break;
        }
        rearTouches = seen[rear].touchesNext;
    }
    return length;
}

int ScriptedPlayer::countNear(const int s, const int when, const Point at,
                              const double reach) const
{
    int n = 0;
    for (int e = stationFirst[s]; e < stationFirst[s + 1]; e++) {
        if (distanceBetween(paths[e * (HORIZON + 1) + when], at) < reach) {
            n++;
        }
    }
    return n;
}

int ScriptedPlayer::countColour(const int s, const Colour colour) const
{
    int n = 0;
    for (int e = stationFirst[s]; e < stationFirst[s + 1]; e++) {
        if (seen[e].colour == colour) {
            n++;
        }
    }
    return n;
}

double ScriptedPlayer::scoreHit(const Bubble* const bubble, const int hit, const int when,
                                const Point at) const
{
    const int s = seen[hit].station;
    const int fromHead = hit - stationFirst[s];
    // The front of a train is the more urgent the nearer it is to the end of its track.
    const double front = fromHead < FRONT_CARRIAGES ? 1.0 - fromHead / FRONT_CARRIAGES : 0.0;
    double danger = 1.0 - headToEnd[s] / DANGER_DISTANCE;
    danger = danger < 0.0 ? 0.0 : danger;
    const double urgency = front * (URGENCY_ANY + URGENCY_DANGER * danger);
    double score = 0.0;
    switch (bubble->getType()) {
    case SFX_BOMB:
        score = SCORE_PER_BOMBED * countNear(s, when, at, BOMB_REACH);
        break;
    case SFX_COLOUR_BOMB:
        score = SCORE_PER_BOMBED * countColour(s, seen[hit].colour);
        break;
    case SFX_SPEED:
        score = SCORE_SPEED;
        break;
    case SFX_RAINBOW: {
        const bool pairAhead = hit > stationFirst[s] && seen[hit - 1].touchesNext
                               && seen[hit - 1].colour == seen[hit].colour;
        const bool pairBehind = seen[hit].touchesNext && hit + 1 < stationFirst[s + 1]
                                && seen[hit + 1].colour == seen[hit].colour;
        score = pairAhead || pairBehind ? SCORE_RAINBOW_NEAR_PAIR : SCORE_RAINBOW;
        break;
    }
    default: {
        Track* const track = game->getLevel()->getStation(s)->getTrack();
        const Point carriage = paths[hit * (HORIZON + 1) + when];
        const bool behind = track->bulletInsertPosition(at, carriage);
        const int length = runAfterInsert(hit, behind, bubble->getColour());
        if (length >= 3) {
            score = SCORE_RUN + SCORE_PER_REMOVED * length;
        } else if (length == 2) {
            score = SCORE_PAIR;
        } else {
            return SCORE_WRONG_COLOUR;
        }
        break;
    }
    }
    return score + urgency;
}

// Follows a shot fired at one aim, frame by frame, against the foreseen carriages, and
// scores the first carriage it comes within reach of (the level offers a bullet to the
// stations in order, and a train takes the first such carriage from its head).
void ScriptedPlayer::tryAim(const Bubble* const bubble, const int aim, const int readyIn,
                            Shot* const shot)
{
    Level* const level = game->getLevel();
    Cannon* const cannon = level->getCannon(0);
    const int turn = std::abs(aim - aimIndex());
    const int fireAt = turn > readyIn ? turn : readyIn;
    const float angle = static_cast<float>(aim * TURN_STEP);
    const Point pivot = cannon->getPosition();
    const double speed = cannon->getBulletSpeed();
    const double heading = angle + M_PI / 2.0;
    const double dx = speed * std::cos(heading);
    const double dy = speed * std::sin(heading);
    Point at(static_cast<float>(pivot.x - MUZZLE * std::sin(angle)),
             static_cast<float>(pivot.y - MUZZLE * std::cos(angle)));
    const SDL_Surface* const screen = SDL_GetVideoSurface();
    const double width = screen ? screen->w : 320;
    const double height = screen ? screen->h : 240;
    shot->aim = aim;
    shot->frames = fireAt;
    for (int n = 0;; n++) {
        at.x = static_cast<float>(at.x + dx);
        at.y = static_cast<float>(at.y - dy);
        const int when = fireAt + n + 1;
        if (when > HORIZON) {
            shot->score = SCORE_UNKNOWN;
            return;
        }
        if (at.x + BUBBLE_RADIUS < 0 || at.x - BUBBLE_RADIUS > width
            || at.y + BUBBLE_RADIUS < 0 || at.y - BUBBLE_RADIUS > height) {
            shot->score = 0.0;
            return;
        }
        for (int e = 0; e < seenCount; e++) {
            if (distanceBetween(at, paths[e * (HORIZON + 1) + when]) <= HIT_REACH) {
                shot->score = scoreHit(bubble, e, when, at);
                return;
            }
        }
    }
}

bool ScriptedPlayer::planShot(const Bubble* const bubble, const int readyIn, Shot* const best)
{
    best->score = SCORE_UNKNOWN;
    best->aim = aimIndex();
    best->frames = 0;
    for (int aim = -AIM_LIMIT; aim <= AIM_LIMIT; aim++) {
        Shot shot;
        tryAim(bubble, aim, readyIn, &shot);
        const bool better = shot.score > best->score
                            || (shot.score == best->score && shot.frames < best->frames);
        if (better) {
            *best = shot;
        }
    }
    return best->score > SCORE_UNKNOWN;
}

void ScriptedPlayer::decide()
{
    Level* const level = game->getLevel();
    const LevelState state = level->getState();
    if (state == LEVEL_WON || state == LEVEL_LOST) {
        // Letting go of a button now would be the key that moves the game on.
        return;
    }
    if (tapped >= 0) {
        Handheld::releaseButton(tapped);
        tapped = -1;
        return;
    }
    if (state == LEVEL_READY) {
        // The game starts a waiting level on the release of any key of its own.
        tap(Handheld::BUTTON_A);
        return;
    }
    Cannon* const cannon = level->getCannon(0);
    const Bullet* const loaded = cannon->peakNextBullet();
    if (!loaded || level->getBulletCount() > 0) {
        // A person watches the last shot land before aiming the next.
        hold(Handheld::BUTTON_LEFT, &leftHeld, false);
        hold(Handheld::BUTTON_RIGHT, &rightHeld, false);
        planned = false;
        return;
    }
    if (!planned || planAge >= REPLAN_FRAMES) {
        look();
        forecast();
        Shot best;
        planShot(loaded->bubble, 0, &best);
        const Bullet* const waiting = cannon->getWaitingBullet();
        if (waiting && cannon->canBulletSwap()) {
            Shot other;
            planShot(waiting->bubble, 1, &other);
            if (other.score > best.score + SWAP_MARGIN && other.score >= GOOD_ENOUGH) {
                hold(Handheld::BUTTON_LEFT, &leftHeld, false);
                hold(Handheld::BUTTON_RIGHT, &rightHeld, false);
                tap(Handheld::BUTTON_B);
                run.swaps++;
                planned = false;
                return;
            }
        }
        if (best.score < GOOD_ENOUGH && waited < PATIENCE_FRAMES) {
            waited++;
            planned = false;
            steer(best.aim);
            return;
        }
        if (best.score < 0.0 && waited < PATIENCE_FRAMES * 3) {
            waited++;
            planned = false;
            return;
        }
        planAim = best.aim;
        planned = true;
        planAge = 0;
    }
    planAge++;
    if (aimIndex() == planAim) {
        hold(Handheld::BUTTON_LEFT, &leftHeld, false);
        hold(Handheld::BUTTON_RIGHT, &rightHeld, false);
        tap(Handheld::BUTTON_X);
        run.shots++;
        planned = false;
        waited = 0;
        return;
    }
    steer(planAim);
}
