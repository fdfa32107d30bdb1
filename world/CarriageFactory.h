#ifndef QUENDREL_CARRIAGEFACTORY_H
#define QUENDREL_CARRIAGEFACTORY_H

#include "frame/List.h"
#include "world/Carriage.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"

// The queue of carriages still waiting in a station; the head leaves next.
class CarriageFactory : public ILoadSave {
public:
    CarriageFactory();
    CarriageFactory(const CarriageFactory&) = delete;
    CarriageFactory& operator=(const CarriageFactory&) = delete;

    using ILoadSave::load;
    void load(xmlDocPtr doc, xmlNodePtr element) override;
    // The same, handing a failure back with the line the game ends with.
    bool read(xmlDocPtr doc, xmlNodePtr element, ReadFailure* failure);
    virtual ~CarriageFactory();

    unsigned int count() const { return carriages.count; }
    Carriage* popCarriage();
    void pushCarriage(Carriage* c);
    void reset(int n, int colours);
    bool loadRandom(_xmlNode* element, int colourNum, int carriageNum, ReadFailure* failure);
    bool loadSetSequence(_xmlNode* element, ReadFailure* failure);
    int getMaxColours() const { return maxColours; }
    bool colourAllowed(Colour c) const;

    // The front of the queue, for looking only (null when empty).
    const Carriage* front() const;
    // Walks the queue from the front; index 0 is the next to leave.
    const Carriage* at(unsigned int index) const;

    // No level asks for more carriages in one train than this; larger counts are refused.
    static constexpr int MAX_CARRIAGES = 1000;
    static constexpr int SLOT_COUNT = 10;

private:
    void clear();
    bool drawSlot(const int* slots, int* chosen) const;
    int slotsKeepingRule(const int* slots, int* usable) const;

    List<Carriage*> carriages;
    int maxColours;
};

#endif
