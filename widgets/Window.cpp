/*
 * Keeps a screen region with its own off-screen surface, its controls and an optional repeating
 * timed action. Size and look are set through setters, and setSize remakes the surface. draw fills
 * or blits the background, draws the border, lets each visible control draw into the surface in
 * local coordinates, and then blits the surface to the target. mouseDown and keyPress offer input
 * to every control in the order they were added. Their return value, ORed with modal, tells the
 * caller whether the event stops here. WindowManager::isLeaving blocks control input once the
 * window is on its way out.
 */
#include "widgets/Window.h"

#include <cmath>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "widgets/Control.h"

// The absolute difference is truncated, so corners may come in either order; 10.7 to 3.2 gives 7.
static int wholeSize(const float from, const float to)
{
    return static_cast<int>(std::fabs(to - from));
}

Window::Window(SDL_Surface* screen)
    : IWidget(0, 0), screenSurface(screen), windowSurface(nullptr), backgroundImage(nullptr),
      timedAction(nullptr)
{
    // setDefaults deletes timedAction, which is why the initialiser list sets it to null first.
    // The surface is created after the defaults, from the current rect.
    setDefaults();
    createWindowScreen(screen);
}

Window::Window(SDL_Surface* screen, const Rect r)
    : IWidget(Point(r.x1, r.y1)), screenSurface(screen), windowSurface(nullptr), rect(r),
      backgroundImage(nullptr), timedAction(nullptr)
{
    setDefaults();
    createWindowScreen(screen);
}

// The window owns its surfaces, every control passed to addControl, and the clone made by
// setTimedAction, and frees them all here.
Window::~Window()
{
    if (windowSurface) {
        SDL_FreeSurface(windowSurface);
    }
    if (backgroundImage) {
        SDL_FreeSurface(backgroundImage);
    }
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid(); it.next()) {
        delete it.current();
    }
    delete timedAction;
}

void Window::setDefaults()
{
    backgroundColour = 0;
    enabledBackground = true;
    borderTopLeftColour = 0;
    borderBottomRightColour = 0;
    border = false;
    borderThickness = 1;
    innerBevel = false;
    alpha = 255;
    modal = true;
    // When initialise runs again, this drops any timed action that was set earlier.
    delete timedAction;
    timedAction = nullptr;
    timedStart = 0;
    timedInterval = 0;
    restartOnKey = false;
    active = true;
    visible = true;
}

// Resets every look and timer setting and remakes the surface at the current size. Controls stay
// in place.
void Window::initialise()
{
    setDefaults();
    createWindowScreen(screenSurface);
}

int Window::getWidth() const
{
    return wholeSize(rect.x1, rect.x2);
}

int Window::getHeight() const
{
    return wholeSize(rect.y1, rect.y2);
}

void Window::createWindowScreen(SDL_Surface* screen)
{
    // Freeing the old surface first means that repeated setSize calls do not pile up surfaces.
    if (windowSurface) {
        SDL_FreeSurface(windowSurface);
        windowSurface = nullptr;
    }
    const SDL_PixelFormat* const format = screen ? screen->format : nullptr;
    windowSurface = createSurface16(getWidth(), getHeight(), format);
    if (!windowSurface) {
        Log::Instance()->die(3, SEVERITY_FATAL, "Create Window; CreateRGBSurface failed %s",
                             SDL_GetError());
    }
    if (!setColourKey(windowSurface, 0, false)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Window::createWindowScreen - Unable to set transparency on file");
    }
}

void Window::setSize(const Rect r)
{
    rect = r;
    // The position follows the rectangle's first corner, just as in the constructor that takes a
    // rect.
    position = Point(r.x1, r.y1);
    createWindowScreen(screenSurface);
}

void Window::setBorderColour(const Uint32 colour)
{
    borderTopLeftColour = colour;
    borderBottomRightColour = colour;
}

// The edge colours come from the background colour read through the surface's format, so the
// surface must exist. Turning the bevel off only clears the flag; the border and its colours stay
// as they were.
void Window::setInnerBevel(const bool on)
{
    innerBevel = on;
    if (!on) {
        return;
    }
    border = true;
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    getRGB(backgroundColour, windowSurface->format, &r, &g, &b);
    borderTopLeftColour = shiftedColour(r, g, b, BEVEL_SHIFT);
    borderBottomRightColour = shiftedColour(r, g, b, -BEVEL_SHIFT);
}

// The alpha is applied only to the current surface. setSize keeps the stored value but not the
// effect.
void Window::setAlpha(const unsigned char value)
{
    alpha = value;
    setSurfaceAlpha(windowSurface, value);
}

static void replaceImage(SDL_Surface*& slot, SDL_Surface* image)
{
    if (slot) {
        SDL_FreeSurface(slot);
    }
    slot = image;
}

void Window::loadBackgroundImage(const char* path)
{
    // The old image is dropped before loading, so a failed load leaves the window without an
    // image.
    replaceImage(backgroundImage, nullptr);
    SDL_Surface* const image = DisplayFormat_IMG_Load(path);
    if (!image) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Trouble loading image %s", path ? path : "");
    }
    // Clearing the colour key lets black in the image cover the window instead of showing through.
    clearColourKey(image);
    backgroundImage = image;
}

void Window::loadTransparentBackgroundImage(const char* path)
{
    replaceImage(backgroundImage, nullptr);
    SDL_Surface* const image = Theme::Instance()->loadTransparentBitmap(path);
    if (!image) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Trouble loading image %s", path ? path : "");
    }
    backgroundImage = image;
}

void Window::addControl(IWidget* control)
{
    // A null control is only logged, never stored, so the destructor and the input loops never
    // meet a null entry.
    if (!control) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Control added to Window is null");
        return;
    }
    controls.append(control);
}

void Window::setTimedAction(Callback0Base& action, const unsigned int ms, const bool restart)
{
    // The window keeps its own clone, so the caller's callback may go out of scope.
    Callback0Base* const copy = action.clone();
    delete timedAction;
    timedAction = copy;
    timedStart = getTicks();
    timedInterval = ms;
    restartOnKey = restart;
}

void Window::animate()
{
    // A timedStart of 0 marks that no action has been set.
    if (!timedAction || timedStart == 0) {
        return;
    }
    // The unsigned subtraction survives a tick counter that wraps. With start 1000 and ms 500, the
    // action runs on every frame from tick 1501 on until something resets timedStart.
    if (getTicks() - timedStart > timedInterval) {
        (*timedAction)();
    }
}

// Ring 0 runs along the window's edges; each further ring lies one pixel inside it.
void Window::drawBorder()
{
    // With width 100, height 50 and thickness 2, ring 0 has its left column at x 0 (y 0..49) and
    // its top row at y 0 (x 1..99). Ring 1 starts at x 1 and y 1. The top row starts one pixel in,
    // and the right column starts one pixel down, so each corner pixel is drawn once.
    Theme* const theme = Theme::Instance();
    const int w = getWidth();
    const int h = getHeight();
    for (int i = 0; i < borderThickness; i++) {
        theme->drawLine(windowSurface, borderTopLeftColour, i, i, i, h - i - 1);
        theme->drawLine(windowSurface, borderTopLeftColour, i + 1, i, w - i - 1, i);
        theme->drawLine(windowSurface, borderBottomRightColour, i, h - i - 1, w - i - 1,
                        h - i - 1);
        theme->drawLine(windowSurface, borderBottomRightColour, w - i - 1, i + 1, w - i - 1,
                        h - i - 1);
    }
}

void Window::draw(SDL_Surface* target)
{
    if (!visible) {
        return;
    }
    // With the background off, nothing clears the surface, so the previous frame's pixels stay
    // under the controls.
    if (enabledBackground) {
        if (backgroundImage) {
            if (SDL_BlitSurface(backgroundImage, nullptr, windowSurface, nullptr) != 0) {
                Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                                     "Window::draw - SDL_BlitSurface failed");
            }
        } else {
            SDL_FillRect(windowSurface, nullptr, backgroundColour);
        }
    }
    if (border) {
        drawBorder();
    }
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid(); it.next()) {
        if (it.current()->getVisible()) {
            it.current()->draw(windowSurface);
        }
    }
    // SDL_BlitSurface reads only x and y from the destination rectangle, so w and h are left at 0.
    SDL_Rect where;
    where.x = static_cast<Sint16>(static_cast<int>(position.x));
    where.y = static_cast<Sint16>(static_cast<int>(position.y));
    where.w = 0;
    where.h = 0;
    if (SDL_BlitSurface(windowSurface, nullptr, target, &where) != 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Window::draw - 2nd - SDL_BlitSurface failed");
    }
}

// Both edges count: the column and the row just past the last pixels are inside.
bool Window::isInside(const int mx, const int my) const
{
    const float x = static_cast<float>(mx);
    const float y = static_cast<float>(my);
    // With position.x 10 and width 100, x from 10 to 110 counts as inside.
    return position.x <= x && x <= position.x + std::fabs(rect.x2 - rect.x1) &&
           position.y <= y && y <= position.y + std::fabs(rect.y2 - rect.y1);
}

void Window::deactivateControls()
{
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid(); it.next()) {
        it.current()->setActive(false);
    }
}

// Every control is offered the click, not only the first that takes it, so a click that
// lands on one control still takes the focus from the others. A window that has handed
// over to another screen offers its controls nothing more: its buttons act once a frame.
bool Window::mouseDown(const int mx, const int my)
{
    // Controls lose focus only once per stay outside. A modal window still claims the click, so
    // windows below never see it.
    if (!isInside(mx, my)) {
        if (active) {
            deactivateControls();
            active = false;
        }
        return modal;
    }
    // A hidden window reports the click as unused even when modal, so it lets the click through.
    if (!visible) {
        return false;
    }
    if (WindowManager::Instance()->isLeaving(this)) {
        return modal;
    }
    // A window at (40, 30) passes a click at (50, 35) to its controls as (10, 5).
    const int localX = mx - static_cast<int>(position.x);
    const int localY = my - static_cast<int>(position.y);
    bool used = false;
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid(); it.next()) {
        if (it.current()->mouseDown(localX, localY)) {
            used = true;
        }
    }
    active = true;
    return used || modal;
}

bool Window::keyPress(const SDLKey key, const SDLMod mod, const unsigned short unicode)
{
    // The timer restarts on any key, before the leaving check and whether or not a control takes
    // the key.
    if (timedAction && restartOnKey) {
        timedStart = getTicks();
    }
    if (WindowManager::Instance()->isLeaving(this)) {
        return modal;
    }
    bool used = false;
    DListIterator<IWidget*> it(&controls);
    for (it.toFirst(); it.isValid(); it.next()) {
        if (it.current()->keyPress(key, mod, unicode)) {
            used = true;
        }
    }
    return used || modal;
}
