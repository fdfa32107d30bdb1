/*
 * Owns a track, a train on it and a factory of waiting carriages, and moves carriages between the
 * factory and the train while a level plays. Loading reads the train's settings, then exactly one
 * track element and one carriages element. Each animate step moves the train first. Only while
 * playing does it then release a carriage or take one back.
 */
#include "world/TrainStation.h"

#include <libxml/xpath.h>

#include "frame/General.h"
#include "frame/Log.h"
#include "world/Track.h"

// The one element of a name below a train element; any other count fails the level.
static xmlNodePtr onlyChild(xmlDocPtr doc, xmlNodePtr element, const char* name,
                            const char* reason, ReadFailure* failure)
{
    // The XPath result is freed before returning, but the node pointer stays valid because the
    // node belongs to the document.
    xmlXPathObjectPtr found = searchDocXpath(doc, element, name);
    xmlNodePtr child = nullptr;
    if (found && found->nodesetval && found->nodesetval->nodeNr == 1) {
        child = found->nodesetval->nodeTab[0];
    }
    if (found) {
        xmlXPathFreeObject(found);
    }
    if (!child) {
        failure->fail("%s", reason);
    }
    return child;
}

TrainStation::TrainStation()
    : IWidget(), ILoadSave(), train(nullptr), track(new Track()), carriageFactory(nullptr)
{
    // Members initialise in declaration order, train before track, so the train is built here,
    // once track exists.
    train = new Train(track);
    carriageFactory = new CarriageFactory();
    carriageFactory->reset(DEFAULT_CARRIAGES, DEFAULT_COLOURS);
}

TrainStation::~TrainStation()
{
    delete track;
    delete train;
    delete carriageFactory;
}

void TrainStation::load(_xmlDoc* doc, _xmlNode* element)
{
    ReadFailure failure;
    if (!read(doc, element, &failure)) {
        failure.die();
    }
}

bool TrainStation::read(_xmlDoc* doc, _xmlNode* element, ReadFailure* failure)
{
    train->load(doc, element);
    xmlNodePtr const trackElement =
        onlyChild(doc, element, "track", "Train: Need a track for a train", failure);
    // A missing or bad track stops here, so the carriages element is not looked for.
    if (!trackElement || !track->read(doc, trackElement, failure)) {
        return false;
    }
    xmlNodePtr const carriagesElement =
        onlyChild(doc, element, "carriages", "Train: Need carriages for a train", failure);
    return carriagesElement && carriageFactory->read(doc, carriagesElement, failure);
}

void TrainStation::animate(LevelState s)
{
    // The train animates in every level state, not only while playing.
    train->animate(s);
    if (s != LEVEL_PLAYING) {
        return;
    }
    // At most one carriage leaves per frame, and only once the previous one has cleared the
    // station.
    if (train->clearedStation() && carriageFactory->count() > 0) {
        train->addCarriage(carriageFactory->popCarriage());
    }
    Carriage* const returned = train->returnStationedCarriages();
    if (returned) {
        carriageFactory->pushCarriage(returned);
    }
}

void TrainStation::draw(SDL_Surface* surface)
{
    track->draw(surface);
    train->draw(surface);
}

bool TrainStation::mouseDown(int, int)
{
    return false;
}

bool TrainStation::keyPress(SDLKey, SDLMod, unsigned short)
{
    return false;
}

TrainState TrainStation::getTrainState() const
{
    return train->getState();
}

bool TrainStation::checkCollisionAndAdd(Bubble* b)
{
    return train->checkCollisionAndAdd(b);
}

// Counts only carriages still waiting, not those on the track.
bool TrainStation::isStationEmpty() const
{
    return carriageFactory->count() == 0;
}
