#include "widgets/Button.h"

#include <cmath>
#include <cstdlib>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"

static int wholeSize(const float from, const float to)
{
    return static_cast<int>(std::fabs(to - from));
}

static void freeImage(SDL_Surface*& image)
{
    if (image) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
}

static SDL_Surface* loadOrDie(const char* path)
{
    SDL_Surface* const image = DisplayFormat_IMG_Load(path);
    if (!image) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Trouble loading image %s", path ? path : "");
    }
    return image;
}

Button::Button(Callback0Base& click, const char* caption, const Rect r)
    : Control(static_cast<int>(r.x1), static_cast<int>(r.y1)), backgroundImage(nullptr),
      activeBackgroundImage(nullptr), accessKey(0), font(FONT_BUTTON),
      text(duplicateString(caption)), width(wholeSize(r.x1, r.x2)),
      height(wholeSize(r.y1, r.y2))
{
    addClickEvent(click);
}

Button::~Button()
{
    freeImage(backgroundImage);
    freeImage(activeBackgroundImage);
    std::free(text);
}

void Button::loadBackgroundImage(const char* path)
{
    freeImage(backgroundImage);
    backgroundImage = loadOrDie(path);
    clearColourKey(backgroundImage);
}

void Button::loadTransparentBackgroundImage(const char* path)
{
    freeImage(backgroundImage);
    backgroundImage = Theme::Instance()->loadTransparentBitmap(path);
    if (!backgroundImage) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Trouble loading image %s", path ? path : "");
    }
}

void Button::loadActiveBackgroundImage(const char* path)
{
    freeImage(activeBackgroundImage);
    activeBackgroundImage = loadOrDie(path);
}

// The fill is the active colour whether or not the button is active.
void Button::drawFilledFace(SDL_Surface* target, SDL_Rect& dest)
{
    const int x = dest.x;
    const int y = dest.y;
    if (SDL_FillRect(target, &dest, activeColour) != 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Button::draw - SDL_FillRect failed");
    }
    drawEdges(target, x, y, width, height);
}

// The blit and the fill clip the destination to the target and write the clipped rectangle
// back (a blit also takes the image's size), so the caption centres over what was drawn.
void Button::draw(SDL_Surface* target)
{
    SDL_Rect dest;
    dest.x = static_cast<Sint16>(static_cast<int>(position.x));
    dest.y = static_cast<Sint16>(static_cast<int>(position.y));
    dest.w = static_cast<Uint16>(width);
    dest.h = static_cast<Uint16>(height);
    SDL_Surface* face = backgroundImage;
    if (active && activeBackgroundImage) {
        face = activeBackgroundImage;
    }
    if (face) {
        if (SDL_BlitSurface(face, nullptr, target, &dest) != 0) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                                 "Button::draw - SDL_BlitSurface failed");
        }
    } else {
        drawFilledFace(target, dest);
    }
    if (!text || text[0] == '\0') {
        return;
    }
    const Rect area(dest.x, dest.y, dest.x + dest.w, dest.y + dest.h);
    Theme::Instance()->drawText(target, font, area, VALIGN_CENTRE, HALIGN_CENTRE, "%s", text);
}

void Button::press()
{
    if (!hasClickEvent()) {
        return;
    }
    Theme::Instance()->playSound(SND_CLICK);
    fireClickEvent();
}

// Both ends count: the column just right of the face and the row just below it hit.
bool Button::mouseDown(const int x, const int y)
{
    if (!hitsBox(x, y, width, height)) {
        return false;
    }
    press();
    return true;
}

// A key without a symbol (a desktop's media keys arrive so) is no access key: it would
// otherwise press every button whose access key is unset.
bool Button::keyPress(const SDLKey key, const SDLMod, const unsigned short)
{
    if (key == SDLK_UNKNOWN) {
        return false;
    }
    if (accessKey != ACCESS_ANY_KEY && accessKey != static_cast<int>(key)) {
        return false;
    }
    press();
    return true;
}
