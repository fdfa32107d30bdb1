/*
 * Holds a whole value within a range and draws it as a line with a knob. knobX maps the value onto
 * the slider's width. mouseDown and keyPress move the value through step, which clamps it to the
 * range, and then fire the control's events. Only a click that lands on the slider sets active,
 * and only an active slider takes keys.
 */
#include "widgets/Slider.h"

#include <cmath>

#include "frame/Theme.h"

// Width and height are absolute differences, so the corners may come in any order; the position is
// always the first corner.
Slider::Slider(const Rect rect)
    : Control(Point(rect.x1, rect.y1)), minValue(0), maxValue(100), value(0), stepValue(10),
      width(static_cast<int>(std::fabs(rect.x2 - rect.x1))),
      height(static_cast<int>(std::fabs(rect.y2 - rect.y1)))
{
}

void Slider::setMinValue(const int v)
{
    // Rejecting a minimum at or above the maximum keeps maxValue - minValue at least 1, so the
    // division in knobX never divides by zero.
    if (v >= maxValue) {
        return;
    }
    minValue = v;
    if (value < v) {
        value = v;
    }
}

void Slider::setMaxValue(const int v)
{
    if (v <= minValue) {
        return;
    }
    maxValue = v;
    if (value > v) {
        value = v;
    }
}

void Slider::setValue(const int v)
{
    if (v >= minValue && v <= maxValue) {
        value = v;
    }
}

// Worked in 64 bits: a wide range times a wide slider must not overflow.
float Slider::knobX() const
{
    // The offset truncates. With min 0, max 100, width 200 and value 25 it is 25 * 200 / 100 = 50
    // pixels right of position.x.
    const long long offset = (static_cast<long long>(value) - minValue) * width
                             / (static_cast<long long>(maxValue) - minValue);
    return position.x + static_cast<float>(offset);
}

void Slider::step(const int delta)
{
    // The sum is formed in 64 bits, so a step near INT_MAX cannot overflow before it is clamped to
    // the bounds.
    const long long next = static_cast<long long>(value) + delta;
    if (next > maxValue) {
        value = maxValue;
    } else if (next < minValue) {
        value = minValue;
    } else {
        value = static_cast<int>(next);
    }
}

void Slider::draw(SDL_Surface* target)
{
    Theme* const theme = Theme::Instance();
    const float y = position.y + static_cast<float>(height / 2);
    theme->drawLine(target, activeColour, Point(position.x, y),
                    Point(position.x + static_cast<float>(width), y));
    const Point knob(knobX(), y);
    theme->drawDisc(target, activeColour, knob, height / 2);
    theme->drawCircle(target, activeColour, knob, height / 2);
}

bool Slider::mouseDown(const int mx, const int my)
{
    // A click outside also clears active, so the arrow keys then go to other controls.
    if (!hitsBox(mx, my, width, height)) {
        active = false;
        return false;
    }
    if (static_cast<int>(knobX()) < mx) {
        step(stepValue);
    } else {
        step(-stepValue);
    }
    active = true;
    fireClickEvent();
    fireChangeEvent();
    return true;
}

bool Slider::keyPress(const SDLKey key, SDLMod, unsigned short)
{
    if (!active) {
        return false;
    }
    switch (key) {
    case SDLK_UP:
    case SDLK_RIGHT:
        step(stepValue);
        break;
    case SDLK_DOWN:
    case SDLK_LEFT:
        step(-stepValue);
        break;
    default:
        return false;
    }
    fireChangeEvent();
    return true;
}
