/*
 * Models a bubble with a colour, a position and an optional special type. animate recolours a
 * rainbow bubble every few frames and counts down a speed bubble's timer once it has started, then
 * makes it normal again. graphic picks the image from the type, or from the colour for plain and
 * rainbow bubbles. ExplodingBubble adds a random launch velocity that gravity bends on every
 * animate call, and TextExplodingBubble also draws a centred text. The counter field holds frames
 * for a rainbow bubble and seconds for a speed bubble.
 */
#include "world/Bubble.h"

#include <cmath>
#include <cstdlib>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Theme.h"

// onScreen uses this radius to treat each bubble as a square of side 2 * RADIUS around its
// position.
const float Bubble::RADIUS = 6.0f;
const double ExplodingBubble::GRAVITY = 2.0;

// Frames a rainbow bubble keeps a colour after recolouring.
static const int RAINBOW_HOLD = 15;
static const int SPEED_TIMER_MAX_SECONDS = 10;

Bubble::Bubble(Colour c)
{
    initialise();
    colour = c;
}

Bubble::Bubble(Colour c, Point p)
{
    initialise();
    colour = c;
    position = p;
}

Bubble::Bubble(SFX s)
{
    initialise();
    setUpSpecial(s);
}

Bubble::~Bubble()
{
}

void Bubble::initialise()
{
    colour = COLOUR_RED;
    position = Point(0.0f, 0.0f);
    type = SFX_NONE;
    speedMultiplier = 1.0;
    maxColour = 0;
    timerEnd = 0;
    counter = 0;
    timerStarted = false;
}

// rand() % 3 gives 0, 1 or 2, so the multiplier is -1.5, -0.5 or 0.5. The timer is 5 / 1.5,
// truncated to 3 seconds, or 5 / 0.5 = 10 seconds, and never more than the cap of 10. Types other
// than rainbow and speed only record the type.
void Bubble::setUpSpecial(SFX s)
{
    type = s;
    if (s == SFX_RAINBOW) {
        maxColour = NUM_COLOURS;
    } else if (s == SFX_SPEED) {
        speedMultiplier = (rand() % 3) - 1.5;
        const int seconds = static_cast<int>(5.0 / std::fabs(speedMultiplier));
        counter = seconds > SPEED_TIMER_MAX_SECONDS ? SPEED_TIMER_MAX_SECONDS : seconds;
        // Armed only: the timer runs once the bubble joins a train as a fired bullet.
        timerEnd = getTicks() + static_cast<unsigned int>(counter) * 1000u;
    }
}

// Only the type and the speed are reset. The colour, the counter and maxColour are left as they
// are.
void Bubble::resetToNormal()
{
    type = SFX_NONE;
    speedMultiplier = 1.0;
}

// counter still holds the seconds chosen in setUpSpecial, so the countdown starts from that length
// now.
void Bubble::startTimer()
{
    timerStarted = true;
    timerEnd = getTicks() + static_cast<unsigned int>(counter) * 1000u;
}

Colour Bubble::randomColour() const
{
    // A colour count above five would name colours the game does not have.
    const int range = maxColour > NUM_COLOURS ? NUM_COLOURS : maxColour;
    // Bubbles that are not rainbow bubbles keep maxColour 0, so this path gives them blue.
    if (range <= 0) {
        return COLOUR_BLUE;
    }
    return static_cast<Colour>(rand() % range);
}

void Bubble::updateRainbow()
{
    // The first animate call picks a colour at once and sets counter to 15. It then counts down to
    // 0 over the next 15 calls, and recolours on the call after that.
    if (counter <= 0) {
        colour = randomColour();
        counter = RAINBOW_HOLD;
    } else {
        counter--;
    }
}

void Bubble::updateSpeedTimer()
{
    // Signed, so an end time that passed while nobody looked (a paused game) still ends it.
    const Sint32 left = static_cast<Sint32>(timerEnd - getTicks());
    // Once less than a second is left, the bubble becomes normal. Otherwise counter keeps whole
    // seconds: 2500 ms left gives 2.
    if (left < 1000) {
        counter = 0;
        resetToNormal();
        colour = randomColour();
        return;
    }
    counter = left / 1000;
}

void Bubble::animate()
{
    if (type == SFX_RAINBOW) {
        updateRainbow();
    } else if (type == SFX_SPEED && timerStarted) {
        updateSpeedTimer();
    }
}

GfxRes Bubble::graphic() const
{
    // Special images take priority. Rainbow and plain bubbles fall through to their colour, and
    // any colour not listed draws as red.
    switch (type) {
    case SFX_SPEED:
        return GFX_BUBBLE_SPEED;
    case SFX_BOMB:
        return GFX_BUBBLE_BOMB;
    case SFX_COLOUR_BOMB:
        return GFX_BUBBLE_COLOURBOMB;
    default:
        break;
    }
    switch (colour) {
    case COLOUR_BLUE:
        return GFX_BUBBLE_BLUE;
    case COLOUR_GREEN:
        return GFX_BUBBLE_GREEN;
    case COLOUR_YELLOW:
        return GFX_BUBBLE_YELLOW;
    case COLOUR_ORANGE:
        return GFX_BUBBLE_ORANGE;
    default:
        return GFX_BUBBLE_RED;
    }
}

void Bubble::draw(SDL_Surface* surface)
{
    draw(surface, position);
}

void Bubble::draw(SDL_Surface*, Point p)
{
    Theme::Instance()->drawOffsetSurface(graphic(), p, 0.0f, 50, 50);
}

bool Bubble::onScreen(Rect r, bool whole) const
{
    // The corners are ordered first, so the rectangle may be given in either direction.
    const float left = r.x1 < r.x2 ? r.x1 : r.x2;
    const float right = r.x1 < r.x2 ? r.x2 : r.x1;
    const float top = r.y1 < r.y2 ? r.y1 : r.y2;
    const float bottom = r.y1 < r.y2 ? r.y2 : r.y1;
    const float x = position.x;
    const float y = position.y;
    // With a rectangle from 0 to 100 and x at 97, the whole test fails (97 + 6 > 100), but the
    // partial test still passes.
    if (whole) {
        return left <= x - RADIUS && x + RADIUS <= right && top <= y - RADIUS &&
               y + RADIUS <= bottom;
    }
    return x + RADIUS >= left && x - RADIUS <= right && y + RADIUS >= top &&
           y - RADIUS <= bottom;
}

ExplodingBubble::ExplodingBubble() : Bubble(COLOUR_RED), brakesOn(false), velocity()
{
    initalise();
}

ExplodingBubble::ExplodingBubble(Colour c) : Bubble(c), brakesOn(false), velocity()
{
    initalise();
}

ExplodingBubble::ExplodingBubble(Colour c, Point p) : Bubble(c, p), brakesOn(false), velocity()
{
    initalise();
}

ExplodingBubble::ExplodingBubble(SFX s) : Bubble(s), brakesOn(false), velocity()
{
    initalise();
}

void ExplodingBubble::initalise()
{
    // The speed is 10 to 19 and the direction is a whole degree from 0 to 359. The velocity's
    // components follow from them.
    const int speed = rand() % 10 + 10;
    const int degrees = rand() % 360;
    const double angle = degrees * M_PI / 180.0;
    velocity.speed = speed;
    velocity.angle = angle;
    velocity.x = speed * std::cos(angle);
    velocity.y = speed * std::sin(angle);
}

void ExplodingBubble::animate()
{
    // Motion uses the velocity from before gravity is applied. With the brakes on the bubble
    // stands still, but its rainbow or speed effects keep running.
    if (!brakesOn) {
        position.x = static_cast<float>(position.x + velocity.x);
        position.y = static_cast<float>(position.y + velocity.y);
        velocity.y += GRAVITY;
        velocity.angle = quadrantise(velocity.x, velocity.y, false);
        velocity.speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    }
    Bubble::animate();
}

TextExplodingBubble::TextExplodingBubble()
    : ExplodingBubble(), text(nullptr), halfWidth(0), halfHeight(0)
{
}

TextExplodingBubble::TextExplodingBubble(Colour c)
    : ExplodingBubble(c), text(nullptr), halfWidth(0), halfHeight(0)
{
}

TextExplodingBubble::TextExplodingBubble(Colour c, Point p)
    : ExplodingBubble(c, p), text(nullptr), halfWidth(0), halfHeight(0)
{
}

TextExplodingBubble::TextExplodingBubble(SFX s)
    : ExplodingBubble(s), text(nullptr), halfWidth(0), halfHeight(0)
{
}

TextExplodingBubble::~TextExplodingBubble()
{
    free(text);
}

void TextExplodingBubble::initialise()
{
    text = nullptr;
    halfWidth = 0;
    halfHeight = 0;
}

void TextExplodingBubble::setText(const char* t)
{
    // Any earlier text is freed before the copy is made. If the copy is null, both half sizes stay
    // 0 and draw skips the text.
    free(text);
    text = duplicateString(t);
    halfWidth = 0;
    halfHeight = 0;
    if (!text) {
        return;
    }
    unsigned int width = 0;
    unsigned int height = 0;
    Theme::Instance()->textSize(FONT_MENU, &width, &height, "%s", text);
    // The half sizes use integer division, so a text 41 pixels wide gets halfWidth 20.
    halfWidth = width / 2;
    halfHeight = height / 2;
}

void TextExplodingBubble::animate()
{
    ExplodingBubble::animate();
}

void TextExplodingBubble::draw(SDL_Surface* surface)
{
    // The bubble is drawn first, so the text appears on top of it, centred on the bubble's
    // position.
    Bubble::draw(surface);
    if (!text) {
        return;
    }
    // The box is widened to whole pixels: the font drops a glyph that starts left of a
    // fractional edge, and a flying letter is almost never on a whole pixel.
    const Rect box(std::floor(position.x - halfWidth), std::floor(position.y - halfHeight),
                   std::ceil(position.x + halfWidth), std::ceil(position.y + halfHeight));
    Theme::Instance()->drawText(FONT_MENU, box, VALIGN_CENTRE, HALIGN_CENTRE, "%s", text);
}
