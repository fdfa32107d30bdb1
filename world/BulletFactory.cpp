/*
 * Keeps counts for ten slots, the five colours and the special kinds, filled either wholesale by
 * resetFactory or from the bullet elements of a level file, where colour-num first resets the
 * counts and each bullet then adds its number. popBullet picks a random starting slot and walks
 * the ring of slots, in a direction that alternates across all factories, until one has bullets;
 * while the train flags are valid, a colour slot must also be on some track. Counts below zero
 * never run down.
 */
#include "world/BulletFactory.h"

#include <climits>
#include <cstdlib>

#include "frame/General.h"
#include "frame/Log.h"
#include "world/LevelFile.h"
#include "world/Train.h"

// The walk direction is shared by every factory and flips on each draw, so the slots that
// follow empty ones are favoured on both sides in turn.
static short incDec = -1;

BulletFactory::BulletFactory() : colourNum(0)
{
    for (int& count : counts) {
        count = 0;
    }
}

void BulletFactory::resetFactory(const int n)
{
    colourNum = n;
    for (int i = 0; i < SLOT_COUNT; i++) {
        // With n = 3, slots 0 to 2 become -1 (unlimited) and the rest 0; slot 5 is cleared after
        // the loop because an n above 5 would have reached it.
        counts[i] = i < n ? -1 : 0;
    }
    counts[SPECIAL_BASE] = 0;
}

void BulletFactory::load(const xmlDocPtr doc, const xmlNodePtr element)
{
    ReadFailure failure;
    if (!read(doc, element, &failure)) {
        failure.die();
    }
}

bool BulletFactory::read(const xmlDocPtr, const xmlNodePtr element, ReadFailure* failure)
{
    int colours = 0;
    if (LevelFile::readInteger(element, "colour-num", &colours) == LevelFile::VALUE_OK) {
        resetFactory(colours);
    }
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (LevelFile::isElement(child, "bullet") && !readBullet(child, failure)) {
            return false;
        }
    }
    // Whatever special landed on slot 5 is dropped, so that slot never supplies.
    counts[SPECIAL_BASE] = 0;
    return true;
}

bool BulletFactory::readBullet(const xmlNodePtr bullet, ReadFailure* failure)
{
    const LevelFile::AttributeText special(bullet, "special");
    const LevelFile::AttributeText type(bullet, "type");
    if (type.missing()) {
        return failure->fail("BulletFactory: Colour not found for carriage");
    }
    const int slot = special.missing() ? static_cast<int>(mapColour(type.text()))
                                       : SPECIAL_BASE + mapSfxResourceID(type.text());
    int number = 1;
    LevelFile::readInteger(bullet, "number", &number);
    addToSlot(slot, number);
    return true;
}

// A file may list huge numbers; the sum is held at the ends of int rather than wrapped.
void BulletFactory::addToSlot(const int slot, const int number)
{
    const long long sum = static_cast<long long>(counts[slot]) + number;
    if (sum > INT_MAX) {
        counts[slot] = INT_MAX;
    } else if (sum < INT_MIN) {
        counts[slot] = INT_MIN;
    } else {
        counts[slot] = static_cast<int>(sum);
    }
}

bool BulletFactory::slotPasses(const int slot, const bool filterOn) const
{
    if (counts[slot] == 0) {
        return false;
    }
    if (filterOn && slot < NUM_COLOURS) {
        return bubColors[slot];
    }
    return true;
}

int BulletFactory::findSlot(const int start, const int step, const bool filterOn) const
{
    int slot = start;
    for (int tried = 0; tried < SLOT_COUNT; tried++) {
        if (slotPasses(slot, filterOn)) {
            return slot;
        }
        // Adding SLOT_COUNT keeps the index non-negative when stepping back: slot 0 with step -1
        // gives (0 - 1 + 10) % 10 = 9.
        slot = (slot + step + SLOT_COUNT) % SLOT_COUNT;
    }
    return -1;
}

Bullet* BulletFactory::popBullet()
{
    // The flip comes first, so from the starting -1 the first draw walks upwards.
    incDec = static_cast<short>(-incDec);
    const bool filterOn = bubColorsSetup;
    const int start = std::rand() % SLOT_COUNT;
    int slot = findSlot(start, incDec, filterOn);
    // If nothing left is on a track, the draw is made from the whole supply instead.
    if (slot < 0 && filterOn) {
        slot = findSlot(start, incDec, false);
    }
    if (slot < 0) {
        return nullptr;
    }
    // An unlimited slot is left as it is: it never runs out either way.
    if (counts[slot] > 0) {
        counts[slot]--;
    }
    // Slots from SPECIAL_BASE up map back to their kind by taking away SPECIAL_BASE.
    Bullet* const bullet = slot < NUM_COLOURS ? new Bullet(static_cast<Colour>(slot))
                                              : new Bullet(static_cast<SFX>(slot - SPECIAL_BASE));
    bullet->bubble->setMaxColour(colourNum);
    return bullet;
}

void BulletFactory::removeColor(const int slot)
{
    if (slot >= 0 && slot < SLOT_COUNT) {
        counts[slot] = 0;
    }
}

bool BulletFactory::hasBullets() const
{
    // A negative count is unlimited, so a supply holding one never empties.
    for (const int count : counts) {
        if (count != 0) {
            return true;
        }
    }
    return false;
}

int BulletFactory::getCount(const int slot) const
{
    return slot >= 0 && slot < SLOT_COUNT ? counts[slot] : 0;
}

int BulletFactory::nextScanDirection()
{
    // The next popBullet negates incDec before walking, so this is the step it will use.
    return -incDec;
}
