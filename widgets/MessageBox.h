#ifndef QUENDREL_MESSAGEBOX_H
#define QUENDREL_MESSAGEBOX_H

#include <SDL/SDL.h>

#include "frame/Log.h"
#include "widgets/Window.h"

// One line of text in a small modal window centred on the screen, in the dialog look. Its
// owner draws it and deletes it; one pushed onto the screen stack closes itself on any key
// (and on a click on it), going at the start of the next frame.
class MessageBox : public Window {
public:
    // The text is formatted once; what results is shown as it stands.
    MessageBox(SDL_Surface* screen, const char* format, ...) QUENDREL_PRINTF(3, 4);
    ~MessageBox() override {}

    // Asks the screen stack to remove the box.
    void exit();

    static const int TEXT_SIZE = 1024;
};

#endif
