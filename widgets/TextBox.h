#ifndef QUENDREL_TEXTBOX_H
#define QUENDREL_TEXTBOX_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "widgets/Control.h"

// A one-line text edited with the stick: up and down step the character under the cursor
// through the cycle from space to Z, left and right move the cursor, l and r jump to the
// ends, Escape, a, b, x and y leave the box and bring the pointer back. Backspace and
// Delete come from a desktop keyboard. A click gives the box the focus and hides the
// pointer, so that the stick's directions arrive as arrow keys.
class TextBox : public Control {
public:
    explicit TextBox(Rect rect);
    ~TextBox() override {}

    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    const char* getText() const { return text; }
    // Keeps the first TEXT_SIZE - 1 characters whatever the limit; the cursor goes after the
    // last one. Null changes nothing. Fires nothing.
    void setText(const char* newText);
    int getTextLimit() const { return textLimit; }
    // How many cursor positions RIGHT can reach; neither the text nor the cursor changes.
    void setTextLimit(int limit) { textLimit = limit; }
    // Refused (false) unless 0 <= pos < limit, pos <= length and pos < TEXT_SIZE - 1.
    bool setCursorPos(int pos);
    int getCursorPos() const { return cursor; }
    int getLength() const { return length; }
    int getCursorX() const { return cursorX; }
    int getBlink() const { return blink; }
    void setFont(FontRes f) { font = f; }
    FontRes getFont() const { return font; }
    void setCursorColour(Uint32 colour) { cursorColour = colour; }
    void updateCursorScreenPos();

    static const int TEXT_SIZE = 1024;
    // The character cycle of UP and DOWN.
    static const unsigned char FIRST_CHARACTER = ' ';
    static const unsigned char LAST_CHARACTER = 'Z';
    // The cursor shows for frames 0..BLINK_ON and hides until BLINK_PERIOD.
    static const int BLINK_ON = 8;
    static const int BLINK_PERIOD = 17;

private:
    bool stepCharacter(bool forward);
    bool moveRight();
    bool removeBefore();
    bool removeUnder();
    void leave();

    char text[TEXT_SIZE];
    char cursorText[TEXT_SIZE];
    int cursor;
    int length;
    int width;
    int height;
    int textLimit;
    FontRes font;
    Uint32 cursorColour;
    int cursorX;
    int blink;
};

#endif
