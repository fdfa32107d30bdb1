#ifndef QUENDREL_BULLETFACTORY_H
#define QUENDREL_BULLETFACTORY_H

#include <libxml/tree.h>

#include "world/Bullet.h"
#include "world/ReadFailure.h"

// A cannon's supply of bullets: how many of each colour and each special kind are left,
// handed out one at a time at random among what is left.
class BulletFactory {
public:
    // Slots 0 to 4 hold the colours, 6 to 9 the special kinds (5 + SFX); slot 5 stays 0.
    static constexpr int SLOT_COUNT = 10;
    static constexpr int SPECIAL_BASE = 5;

    BulletFactory();
    virtual ~BulletFactory() {}

    // Reads a bullets element of a level file.
    virtual void load(xmlDocPtr doc, xmlNodePtr element);
    // The same, handing a failure back with the line the game ends with.
    bool read(xmlDocPtr doc, xmlNodePtr element, ReadFailure* failure);

    // n colours without limit (a count above 5 reaches into the special kinds).
    void resetFactory(int n);
    // A new bullet the caller owns, or null when the supply holds nothing at all. While
    // the colour flags of the trains are valid, only colours on some track are drawn;
    // when that leaves nothing, the flags are not heeded.
    Bullet* popBullet();
    void removeColor(int slot);
    bool hasBullets() const;

    int getColourNum() const { return colourNum; }
    // 0: none left; above 0: how many are left; below 0: never runs out.
    int getCount(int slot) const;

    // The direction (+1 or -1) the next draw of any factory walks its slots in.
    static int nextScanDirection();

private:
    void addToSlot(int slot, int number);
    bool slotPasses(int slot, bool filterOn) const;
    int findSlot(int start, int step, bool filterOn) const;
    bool readBullet(xmlNodePtr bullet, ReadFailure* failure);

    int colourNum;
    int counts[SLOT_COUNT];
};

#endif
