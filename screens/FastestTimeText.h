#ifndef QUENDREL_FASTESTTIMETEXT_H
#define QUENDREL_FASTESTTIMETEXT_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

class TextBox;

// The initials entry for a result that earns a place in the fastest times. The box starts
// as "AAA" with the focus and the pointer hidden, so the stick edits it at once; the player
// leaves the box, points at "Ok" and clicks, which adds the result and shows the table.
class FastestTimeText : public Window {
public:
    FastestTimeText(SDL_Surface* target, const char* gameFile, int levelsCompleted,
                    int totalTime);
    ~FastestTimeText() override;

    void addScore();

    TextBox* getInitialsBox() const { return initialsBox; }

    // What an emptied box is stored as.
    static const char* const NO_NAME;
    static const int NAME_LIMIT = 3;

private:
    void buildControls(const SDL_PixelFormat* format);

    TextBox* initialsBox;
    int levelsCompleted;
    int totalTime;
    char* gameFile;
};

#endif
