#ifndef QUENDREL_CONTROL_H
#define QUENDREL_CONTROL_H

#include <SDL/SDL.h>

#include "frame/IWidget.h"
#include "widgets/Callback.h"

// The look of a control's edges. 1 has no name and behaves as flat.
enum BevelType {
    BEVEL_FLAT = 0,
    BEVEL_LOWERED = 2,
    BEVEL_RAISED = 3
};

// The base of the input controls: the colours they paint with, the edge colours derived from
// the main colour, and the change, click and double-click callbacks the screens bind.
// A control draws nothing and takes no input itself.
class Control : public IWidget {
public:
    Control(int x, int y);
    explicit Control(Point p);
    Control();
    // Releases the kept callback clones.
    ~Control() override;

    void draw(SDL_Surface*) override {}
    bool mouseDown(int, int) override { return false; }
    bool keyPress(SDLKey, SDLMod, unsigned short) override { return false; }

    // Each keeps a clone of the callback; a second one replaces (and releases) the first.
    virtual void addChangeEvent(Callback0Base& callback);
    virtual void addClickEvent(Callback0Base& callback);
    virtual void addDoubleClickEvent(Callback0Base& callback);

    void initialise();
    void setActiveColour(Uint32 colour);
    Uint32 getActiveColour() const { return activeColour; }
    void setInActiveColour(Uint32 colour) { inActiveColour = colour; }
    Uint32 getInActiveColour() const { return inActiveColour; }
    void setBevelType(BevelType type);
    BevelType getBevelType() const { return bevelType; }
    // Lasts only for a flat bevel: raised and lowered edges follow the active colour.
    void setBorderColour(Uint32 colour);
    Uint32 getEdgeTopLeftColour() const { return edgeTopLeftColour; }
    Uint32 getEdgeBottomRightColour() const { return edgeBottomRightColour; }
    void updateBorderType();

    void fireChangeEvent();
    void fireClickEvent();
    void fireDoubleClickEvent();
    bool hasClickEvent() const { return clickEvent != nullptr; }

protected:
    // Whether the point lies in the box of w by h at the control's position; the column
    // just right of it and the row just below it count as inside.
    bool hitsBox(int mx, int my, int w, int h) const;
    // The one-pixel edges of the box of w by h at (x, y) in the edge colours: top and left
    // in the top-left colour, bottom and right in the bottom-right colour.
    void drawEdges(SDL_Surface* target, int x, int y, int w, int h) const;

    Uint32 activeColour;
    Uint32 inActiveColour;
    Uint32 edgeTopLeftColour;
    Uint32 edgeBottomRightColour;
    BevelType bevelType;
    Callback0Base* changeEvent;
    Callback0Base* clickEvent;
    Callback0Base* doubleClickEvent;

private:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
};

// The colour given by r, g and b each moved by delta and held within 0..255, mapped in the
// video surface's format. Windows and controls derive their bevel edges with it.
Uint32 shiftedColour(Uint8 r, Uint8 g, Uint8 b, int delta);

// How far the bevel edges lie from the main colour, per channel.
const int BEVEL_SHIFT = 48;

#endif
