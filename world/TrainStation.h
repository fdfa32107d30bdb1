#ifndef QUENDREL_TRAINSTATION_H
#define QUENDREL_TRAINSTATION_H

#include <SDL/SDL.h>

#include "frame/IWidget.h"
#include "world/CarriageFactory.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"
#include "world/Train.h"

class Track;

// One train of a level: its track, the train on it and the carriages yet to leave.
// The level drives it; it is never on the screen stack.
class TrainStation : public IWidget, public ILoadSave {
public:
    TrainStation();
    ~TrainStation() override;
    TrainStation(const TrainStation&) = delete;
    TrainStation& operator=(const TrainStation&) = delete;

    void draw(SDL_Surface* surface) override;
    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    using ILoadSave::load;
    void load(xmlDocPtr doc, xmlNodePtr element) override;
    // The same, handing a failure back with the line the game ends with.
    bool read(xmlDocPtr doc, xmlNodePtr element, ReadFailure* failure);
    virtual void animate(LevelState s);
    using IWidget::animate;

    TrainState getTrainState() const;
    // The caller keeps b.
    bool checkCollisionAndAdd(Bubble* b);
    bool isStationEmpty() const;

    Train* getTrain() const { return train; }
    Track* getTrack() const { return track; }
    CarriageFactory* getCarriageFactory() const { return carriageFactory; }

    static constexpr int DEFAULT_CARRIAGES = 30;
    static constexpr int DEFAULT_COLOURS = 3;

private:
    Train* train;
    Track* track;
    CarriageFactory* carriageFactory;
};

#endif
