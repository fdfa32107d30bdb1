/*
 * Builds the queue of carriages a train is made of and owns every carriage until popCarriage hands
 * one out. A carriages element either lists a fixed sequence, built in order, or, with random set
 * to 1, gives colour and special counts from which carriages are drawn at random; reset fills the
 * queue with random plain colours. Random building refuses a colour that would make three alike at
 * the tail unless nothing else is possible. Every total is bounded by MAX_CARRIAGES.
 */
#include "world/CarriageFactory.h"

#include <climits>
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

// A special slot becomes its kind by taking away SPECIAL_BASE; slot 5 would give SFX_NONE, which
// is why it is emptied before drawing.
static Carriage* carriageForSlot(int slot)
{
    if (slot < NUM_COLOURS) {
        return new Carriage(static_cast<Colour>(slot));
    }
    return new Carriage(static_cast<SFX>(slot - SPECIAL_BASE));
}

static bool refuseCount(long long n, ReadFailure* failure)
{
    return failure->fail("CarriageFactory: carriage count %lld is out of range", n);
}

// Only the carriages a queue will hold are bounded; the numbers listed may be anything, a
// negative one meaning none in a sequence and no end in a random supply.
static bool checkTotal(long long n, ReadFailure* failure)
{
    // Negative totals pass, and the callers then build nothing from them.
    if (n > CarriageFactory::MAX_CARRIAGES) {
        return refuseCount(n, failure);
    }
    return true;
}

// The number attribute of a carriage element: 1 when missing.
static int carriageNumber(xmlNodePtr node)
{
    int number = 1;
    LevelFile::readInteger(node, "number", &number);
    return number;
}

// A slot keeps its sign whatever is added to it: negative never runs out, 0 has none left.
static int addToSlot(const int slot, const int number)
{
    const long long sum = static_cast<long long>(slot) + number;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    return sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// Every carriage element must say what it carries.
static bool requireType(const LevelFile::AttributeText& type, ReadFailure* failure)
{
    if (type.missing()) {
        return failure->fail("CarriageFactory: Colour not found for carriage");
    }
    return true;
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
    // The carriage is deleted before its node is removed, while head still reaches it.
    while (carriages.head) {
        delete carriages.head->data;
        carriages.removeHead();
    }
}

// The caller takes ownership; an empty queue gives null.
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
        // A carriage given back goes to the front, so it is the next one popped.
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
    // Walks index links from the head; an index past the end gives null.
    for (unsigned int i = 0; n && i < index; i++) {
        n = n->next;
    }
    return n ? n->data : nullptr;
}

bool CarriageFactory::colourAllowed(Colour c) const
{
    // Fewer than two carriages cannot make three in a row.
    if (carriages.count < 2) {
        return true;
    }
    const Carriage* const last = carriages.tail->data;
    const Carriage* const beforeLast = carriages.tail->prev->data;
    // With the tail reading red, red, a third red is refused while any other colour passes.
    return !(last->bubble->getColour() == c && beforeLast->bubble->getColour() == c);
}

void CarriageFactory::reset(int n, int colours)
{
    maxColours = colours;
    clear();
    ReadFailure failure;
    // A count that is too large ends the game; a negative one builds nothing.
    if (!checkTotal(n, &failure)) {
        failure.die();
    }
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

void CarriageFactory::load(_xmlDoc* doc, _xmlNode* element)
{
    ReadFailure failure;
    if (!read(doc, element, &failure)) {
        failure.die();
    }
}

bool CarriageFactory::read(_xmlDoc*, _xmlNode* element, ReadFailure* failure)
{
    if (!LevelFile::isElement(element, "carriages")) {
        return failure->fail("Carriages: node trying to load is not carriages but %s",
                             LevelFile::nodeName(element));
    }
    const LevelFile::AttributeText random(element, "random");
    // Any value other than 1, or no value, means a fixed sequence.
    if (random.missing() || strcmp(random.text(), "1") != 0) {
        return loadSetSequence(element, failure);
    }
    int colourNum = 0;
    if (LevelFile::readInteger(element, "colour-num", &colourNum) == LevelFile::VALUE_OK) {
        maxColours = colourNum;
    }
    int carriageNum = 0;
    // A missing carriage-num stays 0, which later means building as many carriages as the plain
    // colours list.
    LevelFile::readInteger(element, "carriage-num", &carriageNum);
    if (carriageNum > MAX_CARRIAGES) {
        return refuseCount(carriageNum, failure);
    }
    return loadRandom(element, colourNum, carriageNum, failure);
}

// Counts every slot with carriages left, unlimited ones included, into usable, and returns how
// many of those would keep the three-in-a-row rule.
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
        // Walks the nonzero slots counting pick down: with usable slots 1 and 3 and pick 1, slot 1
        // takes pick to 0 and slot 3 is chosen.
        for (int i = 0; i < SLOT_COUNT; i++) {
            if (slots[i] != 0 && pick-- == 0) {
                *chosen = i;
                return true;
            }
        }
    }
    // At least one slot keeps the rule here, so sampling all ten slots until one fits does end.
    for (;;) {
        const int slot = rand() % SLOT_COUNT;
        if (slots[slot] != 0 && colourAllowed(slotColour(slot))) {
            *chosen = slot;
            return true;
        }
    }
}

bool CarriageFactory::loadRandom(_xmlNode* element, int colourNum, int carriageNum,
                                 ReadFailure* failure)
{
    clear();
    int slots[SLOT_COUNT];
    for (int i = 0; i < SLOT_COUNT; i++) {
        // The first colourNum colour slots are unlimited (-1); listed carriages then add to their
        // slot.
        slots[i] = i < colourNum ? -1 : 0;
    }
    long long plainSum = 0;
    for (xmlNodePtr child = element ? element->children : nullptr; child; child = child->next) {
        if (!LevelFile::isElement(child, "carriage")) {
            continue;
        }
        const LevelFile::AttributeText type(child, "type");
        if (!requireType(type, failure)) {
            return false;
        }
        const LevelFile::AttributeText special(child, "special");
        const int number = carriageNumber(child);
        int slot;
        if (!special.missing()) {
            slot = SPECIAL_BASE + mapSfxResourceID(type.text());
        } else {
            slot = mapColour(type.text());
            // Only plain colours count toward the default total; specials are supplied but not
            // counted.
            plainSum += number;
        }
        slots[slot] = addToSlot(slots[slot], number);
    }
    slots[SPECIAL_BASE] = 0;
    // A carriage-num of 0 falls back to the plain sum: red with number 3 and blue with number 2
    // build 5.
    long long toBuild = carriageNum;
    if (toBuild == 0) {
        toBuild = plainSum;
        if (toBuild == 0) {
            return failure->fail("CarriageFactory: No carriages found to generate");
        }
    }
    if (!checkTotal(toBuild, failure)) {
        return false;
    }
    for (long long built = 0; built < toBuild; built++) {
        int slot = 0;
        if (!drawSlot(slots, &slot)) {
            // If the slots run dry before the total is reached, the shorter queue is kept and the
            // load still succeeds.
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                                 "CarriageFactory: only %lld of %lld carriages could be made",
                                 built, toBuild);
            return true;
        }
        carriages.append(carriageForSlot(slot));
        // A negative slot only grows more negative, so an unlimited kind never reaches 0.
        slots[slot]--;
    }
    return true;
}

bool CarriageFactory::loadSetSequence(_xmlNode* element, ReadFailure* failure)
{
    clear();
    long long total = 0;
    for (xmlNodePtr child = element ? element->children : nullptr; child; child = child->next) {
        if (!LevelFile::isElement(child, "carriage")) {
            continue;
        }
        const LevelFile::AttributeText type(child, "type");
        if (!requireType(type, failure)) {
            return false;
        }
        // The special attribute is not consulted here, so each type is read as a colour.
        const Colour colour = mapColour(type.text());
        const int number = carriageNumber(child);
        // A number of 0 or below adds nothing, and the running total is checked before any of its
        // carriages are built.
        if (number > 0) {
            total += number;
            if (!checkTotal(total, failure)) {
                return false;
            }
        }
        for (int i = 0; i < number; i++) {
            carriages.append(new Carriage(colour));
        }
    }
    return true;
}
