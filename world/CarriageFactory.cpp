#include "world/CarriageFactory.h"

#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"
#include "world/LevelFile.h"

// Slot 5 + SFX holds the special kinds; slot 5 itself (SFX_NONE) never supplies anything.
static const int SPECIAL_BASE = 5;

static Colour slotColour(int slot)
{
    // A special carriage shows red until something recolours it.
    return slot < NUM_COLOURS ? static_cast<Colour>(slot) : COLOUR_RED;
}

static Carriage* carriageForSlot(int slot)
{
    if (slot < NUM_COLOURS) {
        return new Carriage(static_cast<Colour>(slot));
    }
    return new Carriage(static_cast<SFX>(slot - SPECIAL_BASE));
}

static void refuseCount(long n)
{
    Log::Instance()->die(1, SEVERITY_ERROR,
                         "CarriageFactory: carriage count %ld is out of range\n", n);
}

// A single number may be negative (it then takes carriages away); a total only grows.
static void checkCount(long n)
{
    if (n > CarriageFactory::MAX_CARRIAGES || n < -CarriageFactory::MAX_CARRIAGES) {
        refuseCount(n);
    }
}

static void checkTotal(long n)
{
    if (n > CarriageFactory::MAX_CARRIAGES) {
        refuseCount(n);
    }
}

// The number attribute of a carriage element: 1 when missing, bounded either way.
static int carriageNumber(xmlNodePtr node)
{
    int number = 1;
    LevelFile::readInteger(node, "number", &number);
    checkCount(number);
    return number;
}

// Every carriage element must say what it carries.
static void requireType(const LevelFile::AttributeText& type)
{
    if (type.missing()) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "CarriageFactory: Colour not found for carriage\n");
    }
}

CarriageFactory::CarriageFactory() : carriages(), maxColours(0)
{
}

CarriageFactory::~CarriageFactory()
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Clearing up carriagefactory");
    clear();
}

void CarriageFactory::clear()
{
    while (carriages.head) {
        delete carriages.head->data;
        carriages.removeHead();
    }
}

void CarriageFactory::load(const char*, const char*)
{
}

void CarriageFactory::save(const char*, const char*)
{
}

void CarriageFactory::save(_xmlDoc*, _xmlNode*)
{
}

Carriage* CarriageFactory::popCarriage()
{
    if (!carriages.head) {
        return nullptr;
    }
    Carriage* const c = carriages.head->data;
    carriages.removeHead();
    return c;
}

void CarriageFactory::pushCarriage(Carriage* c)
{
    if (c) {
        carriages.prepend(c);
    }
}

const Carriage* CarriageFactory::front() const
{
    return carriages.head ? carriages.head->data : nullptr;
}

const Carriage* CarriageFactory::at(unsigned int index) const
{
    const ListNode<Carriage*>* n = carriages.head;
    for (unsigned int i = 0; n && i < index; i++) {
        n = n->next;
    }
    return n ? n->data : nullptr;
}

bool CarriageFactory::colourAllowed(Colour c) const
{
    if (carriages.count < 2) {
        return true;
    }
    const Carriage* const last = carriages.tail->data;
    const Carriage* const beforeLast = carriages.tail->prev->data;
    return !(last->bubble->getColour() == c && beforeLast->bubble->getColour() == c);
}

void CarriageFactory::reset(int n, int colours)
{
    maxColours = colours;
    clear();
    checkTotal(n);
    // Only the five colours exist, and a count of none still has to give some colour.
    int range = colours > NUM_COLOURS ? NUM_COLOURS : colours;
    if (range < 1) {
        range = 1;
    }
    int added = 0;
    while (added < n) {
        const Colour c = static_cast<Colour>(rand() % range);
        // With one colour there is no way to keep the rule: take what comes.
        if (!colourAllowed(c) && range > 1) {
            continue;
        }
        carriages.append(new Carriage(c));
        added++;
    }
}

void CarriageFactory::load(_xmlDoc*, _xmlNode* element)
{
    if (!LevelFile::isElement(element, "carriages")) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "Carriages: node trying to load is not carriages but %s\n",
                             LevelFile::nodeName(element));
    }
    const LevelFile::AttributeText random(element, "random");
    if (random.missing() || strcmp(random.text(), "1") != 0) {
        loadSetSequence(element);
        return;
    }
    int colourNum = 0;
    if (LevelFile::readInteger(element, "colour-num", &colourNum) == LevelFile::VALUE_OK) {
        maxColours = colourNum;
    }
    int carriageNum = 0;
    LevelFile::readInteger(element, "carriage-num", &carriageNum);
    if (carriageNum > MAX_CARRIAGES) {
        refuseCount(carriageNum);
    }
    loadRandom(element, colourNum, carriageNum);
}

int CarriageFactory::slotsKeepingRule(const int* slots, int* usable) const
{
    int keeping = 0;
    *usable = 0;
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (slots[i] == 0) {
            continue;
        }
        (*usable)++;
        if (colourAllowed(slotColour(i))) {
            keeping++;
        }
    }
    return keeping;
}

// Picks the slot of the next random carriage; false when no slot has any left.
bool CarriageFactory::drawSlot(const int* slots, int* chosen) const
{
    int usable = 0;
    const int keeping = slotsKeepingRule(slots, &usable);
    if (usable == 0) {
        return false;
    }
    if (keeping == 0) {
        // Every kind left would make three alike in a row: breaking the rule beats
        // drawing for ever.
        int pick = rand() % usable;
        for (int i = 0; i < SLOT_COUNT; i++) {
            if (slots[i] != 0 && pick-- == 0) {
                *chosen = i;
                return true;
            }
        }
    }
    for (;;) {
        const int slot = rand() % SLOT_COUNT;
        if (slots[slot] != 0 && colourAllowed(slotColour(slot))) {
            *chosen = slot;
            return true;
        }
    }
}

void CarriageFactory::loadRandom(_xmlNode* element, int colourNum, int carriageNum)
{
    clear();
    int slots[SLOT_COUNT];
    for (int i = 0; i < SLOT_COUNT; i++) {
        slots[i] = i < colourNum ? -1 : 0;
    }
    long plainSum = 0;
    for (xmlNodePtr child = element ? element->children : nullptr; child; child = child->next) {
        if (!LevelFile::isElement(child, "carriage")) {
            continue;
        }
        const LevelFile::AttributeText type(child, "type");
        requireType(type);
        const LevelFile::AttributeText special(child, "special");
        const int number = carriageNumber(child);
        int slot;
        if (!special.missing()) {
            slot = SPECIAL_BASE + mapSfxResourceID(type.text());
        } else {
            slot = mapColour(type.text());
            plainSum += number;
            checkTotal(plainSum);
        }
        checkCount(static_cast<long>(slots[slot]) + number);
        slots[slot] += number;
    }
    slots[SPECIAL_BASE] = 0;
    long toBuild = carriageNum;
    if (toBuild == 0) {
        toBuild = plainSum;
        if (toBuild == 0) {
            Log::Instance()->die(1, SEVERITY_ERROR,
                                 "CarriageFactory: No carriages found to generate\n");
        }
    }
    checkTotal(toBuild);
    for (long built = 0; built < toBuild; built++) {
        int slot = 0;
        if (!drawSlot(slots, &slot)) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                                 "CarriageFactory: only %ld of %ld carriages could be made",
                                 built, toBuild);
            return;
        }
        carriages.append(carriageForSlot(slot));
        slots[slot]--;
    }
}

void CarriageFactory::loadSetSequence(_xmlNode* element)
{
    clear();
    long total = 0;
    for (xmlNodePtr child = element ? element->children : nullptr; child; child = child->next) {
        if (!LevelFile::isElement(child, "carriage")) {
            continue;
        }
        const LevelFile::AttributeText type(child, "type");
        requireType(type);
        const Colour colour = mapColour(type.text());
        const int number = carriageNumber(child);
        if (number > 0) {
            total += number;
            checkTotal(total);
        }
        for (int i = 0; i < number; i++) {
            carriages.append(new Carriage(colour));
        }
    }
}
