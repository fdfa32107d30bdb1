/*
 * Holds what every control shares: focus and visibility flags, fill and edge colours, and three
 * callbacks, each kept as an owned clone that is replaced when set again and deleted with the
 * control. Setting the active colour, bevel type or border colour calls updateBorderType, which
 * for a raised or lowered bevel derives both edge colours from the active colour in the video
 * surface's format. Subclasses test clicks with hitsBox and frame themselves with drawEdges.
 */
#include "widgets/Control.h"

#include "frame/General.h"
#include "frame/Theme.h"

static void keepClone(Callback0Base*& slot, const Callback0Base& callback)
{
    // Cloning before deleting keeps a callback valid when it is the one the slot already holds.
    Callback0Base* const copy = callback.clone();
    delete slot;
    slot = copy;
}

static void fire(const Callback0Base* callback)
{
    if (callback) {
        (*callback)();
    }
}

static Uint8 shiftChannel(const Uint8 channel, const int delta)
{
    // Clamped to a byte: 250 + 40 gives 255 and 10 - 40 gives 0.
    const int value = channel + delta;
    if (value < 0) {
        return 0;
    }
    if (value > 255) {
        return 255;
    }
    return static_cast<Uint8>(value);
}

Uint32 shiftedColour(const Uint8 r, const Uint8 g, const Uint8 b, const int delta)
{
    const SDL_Surface* const video = videoSurface();
    // With no video surface the colour is 0.
    if (!video) {
        return 0;
    }
    return mapRGB(video->format, shiftChannel(r, delta), shiftChannel(g, delta),
                      shiftChannel(b, delta));
}

Control::Control(const int x, const int y)
    : IWidget(x, y), changeEvent(nullptr), clickEvent(nullptr), doubleClickEvent(nullptr)
{
    initialise();
}

Control::Control(const Point p)
    : IWidget(p), changeEvent(nullptr), clickEvent(nullptr), doubleClickEvent(nullptr)
{
    initialise();
}

Control::Control() : IWidget(), changeEvent(nullptr), clickEvent(nullptr), doubleClickEvent(nullptr)
{
    initialise();
}

Control::~Control()
{
    delete changeEvent;
    delete clickEvent;
    delete doubleClickEvent;
}

// The edge colours stay 0, whatever the bevel, until a colour or bevel setter runs.
void Control::initialise()
{
    active = false;
    visible = true;
    activeColour = 0;
    inActiveColour = 0;
    edgeTopLeftColour = 0;
    edgeBottomRightColour = 0;
    bevelType = BEVEL_RAISED;
    // The constructors set the slots to null first, so these deletes free nothing there.
    delete changeEvent;
    delete clickEvent;
    delete doubleClickEvent;
    changeEvent = nullptr;
    clickEvent = nullptr;
    doubleClickEvent = nullptr;
}

void Control::addChangeEvent(Callback0Base& callback)
{
    keepClone(changeEvent, callback);
}

void Control::addClickEvent(Callback0Base& callback)
{
    keepClone(clickEvent, callback);
}

void Control::addDoubleClickEvent(Callback0Base& callback)
{
    keepClone(doubleClickEvent, callback);
}

void Control::setActiveColour(const Uint32 colour)
{
    activeColour = colour;
    updateBorderType();
}

void Control::setBevelType(const BevelType type)
{
    bevelType = type;
    updateBorderType();
}

void Control::setBorderColour(const Uint32 colour)
{
    // For a raised or lowered bevel, updateBorderType overwrites these with colours derived from
    // the active colour.
    edgeTopLeftColour = colour;
    edgeBottomRightColour = colour;
    updateBorderType();
}

void Control::updateBorderType()
{
    // Other bevel types keep the edge colours they have.
    if (bevelType != BEVEL_LOWERED && bevelType != BEVEL_RAISED) {
        return;
    }
    const SDL_Surface* const video = videoSurface();
    if (!video) {
        return;
    }
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    getRGB(activeColour, video->format, &r, &g, &b);
    const Uint32 light = shiftedColour(r, g, b, BEVEL_SHIFT);
    const Uint32 dark = shiftedColour(r, g, b, -BEVEL_SHIFT);
    // Raised puts the light shade on the top and left edges; lowered swaps the two.
    if (bevelType == BEVEL_RAISED) {
        edgeTopLeftColour = light;
        edgeBottomRightColour = dark;
    } else {
        edgeTopLeftColour = dark;
        edgeBottomRightColour = light;
    }
}

bool Control::hitsBox(const int mx, const int my, const int w, const int h) const
{
    const float fx = static_cast<float>(mx);
    const float fy = static_cast<float>(my);
    // Both ends are included: a box at x 20 with w 10 takes the 11 columns 20 to 30.
    return fx >= position.x && fx <= position.x + static_cast<float>(w) && fy >= position.y
           && fy <= position.y + static_cast<float>(h);
}

void Control::drawEdges(SDL_Surface* target, const int x, const int y, const int w,
                        const int h) const
{
    Theme* const theme = Theme::Instance();
    // The edges lie inside w by h: at (0,0) with w and h 10, the left column covers rows 0 to 9,
    // the top row columns 1 to 9, the bottom row y 9 and the right column x 9.
    theme->drawLine(target, edgeTopLeftColour, x, y, x, y + h - 1);
    theme->drawLine(target, edgeTopLeftColour, x + 1, y, x + w - 1, y);
    theme->drawLine(target, edgeBottomRightColour, x, y + h - 1, x + w - 1, y + h - 1);
    theme->drawLine(target, edgeBottomRightColour, x + w - 1, y + 1, x + w - 1, y + h - 1);
}

void Control::fireChangeEvent()
{
    fire(changeEvent);
}

void Control::fireClickEvent()
{
    fire(clickEvent);
}

void Control::fireDoubleClickEvent()
{
    fire(doubleClickEvent);
}
