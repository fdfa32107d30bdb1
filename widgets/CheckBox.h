#ifndef QUENDREL_CHECKBOX_H
#define QUENDREL_CHECKBOX_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "widgets/Control.h"

// A 6 by 6 box with a white cross when checked. A click toggles it (click, then change
// callback); while it has the focus, b toggles it too (change callback only).
class CheckBox : public Control {
public:
    explicit CheckBox(Point p);
    ~CheckBox() override {}

    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    bool getChecked() const { return checked; }
    // Fires nothing.
    void setChecked(bool on) { checked = on; }

    static const int SIZE = 6;

private:
    bool checked;
};

#endif
