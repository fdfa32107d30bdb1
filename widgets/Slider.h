#ifndef QUENDREL_SLIDER_H
#define QUENDREL_SLIDER_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "widgets/Control.h"

// A horizontal line with a disc-shaped knob showing a whole value within a range. A click
// right of the knob steps the value up, at or left of it down (click, then change
// callback); while it has the focus the arrow keys step it (change callback only). The
// callbacks fire even when the value already stands at the end it moves towards.
class Slider : public Control {
public:
    explicit Slider(Rect rect);
    ~Slider() override {}

    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    int getMinValue() const { return minValue; }
    int getMaxValue() const { return maxValue; }
    int getValue() const { return value; }
    int getStepValue() const { return stepValue; }
    // The range never closes: a minimum at or above the maximum, or a maximum at or below
    // the minimum, is ignored; the value follows a bound that passes it.
    void setMinValue(int v);
    void setMaxValue(int v);
    // Ignored outside the range.
    void setValue(int v);
    void setStepValue(int v) { stepValue = v; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The x of the knob's centre: the slider's left end at the minimum, its right end at
    // the maximum.
    float knobX() const;

private:
    void step(int delta);

    int minValue;
    int maxValue;
    int value;
    int stepValue;
    int width;
    int height;
};

#endif
