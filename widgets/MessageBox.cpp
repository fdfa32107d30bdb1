/*
 * Shows formatted text in a small bordered window that any key, or a click anywhere on it, closes.
 * The constructor formats the text, measures it, sizes and places the window around it, and then
 * adds a hidden full-size button and a label. The button's callback is exit, which hands the box
 * to the window manager for removal.
 */
#include "widgets/MessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "frame/General.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/Label.h"

static const int MARGIN = 20;

MessageBox::MessageBox(SDL_Surface* screen, const char* format, ...) : Window(screen)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO, "Loading message box");
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    unsigned w = 300;
    unsigned h = 150;
    Theme::Instance()->textSize(FONT_MENU, &w, &h, "%s", text);
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    // The window's left and top edges are set so that the measured text block is centred; the
    // margins are then added on the right and below. For example, text measuring 100 by 20 gives
    // left 90, top 90 and a 140 by 60 box.
    const int left = (280 - width) / 2;
    const int top = (200 - height) / 2;
    const Rect area(left, top, left + width + 2 * MARGIN, top + height + 2 * MARGIN);
    setSize(area);

    // The closing button spans the whole box and is never drawn: it takes every key and a
    // click anywhere on the box, and leaves the box's look alone.
    Callback0<MessageBox> close(this, &MessageBox::exit);
    // The button's coordinates are local to the window, because Window::mouseDown shifts clicks by
    // the window's position before offering them.
    Button* const button =
        new Button(close, "", Rect(0, 0, width + 2 * MARGIN, height + 2 * MARGIN));
    button->setAccessKey(static_cast<SDLKey>(ACCESS_ANY_KEY));
    button->setVisible(false);
    addControl(button);

    Label* const label = new Label(Point(MARGIN, MARGIN), Point(width + MARGIN, height + MARGIN));
    label->setLabelText(text);
    label->setFont(FONT_MENU);
    addControl(label);

    // The colour is mapped with the screen's pixel format when one is given; otherwise the new
    // window surface's format is used.
    const SDL_PixelFormat* const format16 = screen ? screen->format : windowSurface->format;
    setBackgroundColour(mapRGB(format16, 154, 53, 104));
    setInnerBevel(true);
    setBorderThickness(2);
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO, "Loading message box END");
}

void MessageBox::exit()
{
    WindowManager::Instance()->remove(this);
}
