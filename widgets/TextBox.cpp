/*
 * Holds a one-line text of at most TEXT_SIZE - 1 bytes with a cursor, edited one character at a
 * time through keyPress. Edits go through stepCharacter, moveRight, removeBefore and removeUnder.
 * Each change to the cursor or the text calls updateCursorScreenPos, which measures the text
 * before the cursor with the box's font, so that draw can place the caret. Changes to the text
 * fire the change event, except in setText. Focus comes only from a click inside the box and is
 * lost to a click outside or to a leave key.
 */
#include "widgets/TextBox.h"

#include <cmath>
#include <cstring>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Theme.h"

// Gives 0 when there is no video surface yet, because there is no pixel format to map red with.
static Uint32 red()
{
    const SDL_Surface* const video = videoSurface();
    return video ? mapRGB(video->format, 255, 0, 0) : 0;
}

// The limit starts at the largest the buffer allows. The caret starts at the box's left edge,
// matching a cursor of 0.
TextBox::TextBox(const Rect rect)
    : Control(static_cast<int>(rect.x1), static_cast<int>(rect.y1)), cursor(0), length(0),
      width(static_cast<int>(std::fabs(rect.x2 - rect.x1))),
      height(static_cast<int>(std::fabs(rect.y2 - rect.y1))), textLimit(TEXT_SIZE - 1),
      font(FONT_SCORE), cursorColour(red()), cursorX(static_cast<int>(position.x)), blink(0)
{
    text[0] = '\0';
    cursorText[0] = '\0';
    active = false;
    setBevelType(BEVEL_LOWERED);
}

// cursorX is the box's left x plus the rendered width of the first cursor bytes. For "ABC" with
// the cursor at 2, only "AB" is measured. The copy in cursorText is needed because the measurement
// runs up to a terminator, which text does not have at the cursor.
void TextBox::updateCursorScreenPos()
{
    cursorX = static_cast<int>(position.x);
    if (cursor == 0) {
        return;
    }
    std::memcpy(cursorText, text, static_cast<size_t>(cursor));
    cursorText[cursor] = '\0';
    unsigned int w = 0;
    unsigned int h = 0;
    Theme::Instance()->textSize(font, &w, &h, "%s", cursorText);
    cursorX += static_cast<int>(w);
}

void TextBox::setText(const char* newText)
{
    if (!newText) {
        return;
    }
    // strnlen caps the copy at 1023 bytes, which leaves room for the terminator; the text may
    // exceed textLimit.
    const size_t kept = strnlen(newText, TEXT_SIZE - 1);
    std::memcpy(text, newText, kept);
    text[kept] = '\0';
    length = static_cast<int>(kept);
    cursor = length;
    updateCursorScreenPos();
}

bool TextBox::setCursorPos(const int pos)
{
    if (pos < 0 || pos >= textLimit || pos > TEXT_SIZE - 2 || pos > length) {
        return false;
    }
    cursor = pos;
    updateCursorScreenPos();
    return true;
}

// Inside the cycle a character wraps from Z to space and back; outside it steps one byte
// value. Byte 0 is skipped, since it would end the text early while its length ran on.
static unsigned char steppedCharacter(const unsigned char c, const bool forward)
{
    // Forward, 'Z' wraps to ' ' and 'A' becomes 'B'. Backward, ' ' wraps to 'Z' and 1 wraps to
    // 255.
    if (forward) {
        if (c == TextBox::LAST_CHARACTER) {
            return TextBox::FIRST_CHARACTER;
        }
        return c == 255 ? 1 : static_cast<unsigned char>(c + 1);
    }
    if (c == TextBox::FIRST_CHARACTER) {
        return TextBox::LAST_CHARACTER;
    }
    return c == 1 ? 255 : static_cast<unsigned char>(c - 1);
}

// After the last character the step appends one, as if a space stood there, while the text
// is shorter than its limit; at the limit nothing changes.
bool TextBox::stepCharacter(const bool forward)
{
    // When the cursor stands at the end, UP appends '!' (the step after ' ') and DOWN appends 'Z'.
    // The cursor then rests on the new character rather than past it.
    if (cursor >= length) {
        if (length >= textLimit || length >= TEXT_SIZE - 1) {
            return true;
        }
        text[length] = static_cast<char>(steppedCharacter(FIRST_CHARACTER, forward));
        length++;
        text[length] = '\0';
        cursor = length - 1;
    } else {
        const unsigned char c = static_cast<unsigned char>(text[cursor]);
        text[cursor] = static_cast<char>(steppedCharacter(c, forward));
    }
    fireChangeEvent();
    return true;
}

bool TextBox::moveRight()
{
    // With a limit of 10 the cursor can reach 9 at most. At the end of the text the cursor stays
    // where it is, but the key still counts as used.
    if (cursor >= textLimit - 1) {
        return false;
    }
    if (cursor < length) {
        cursor++;
    }
    updateCursorScreenPos();
    return true;
}

bool TextBox::removeBefore()
{
    if (length == 0 || cursor == 0) {
        return false;
    }
    // The move includes the terminator. For "abc" with the cursor at 2, "c\0" moves to index 1,
    // giving "ac" with the cursor at 1.
    std::memmove(text + cursor - 1, text + cursor, static_cast<size_t>(length - cursor + 1));
    cursor--;
    length--;
    fireChangeEvent();
    updateCursorScreenPos();
    return true;
}

bool TextBox::removeUnder()
{
    if (length == 0 || cursor >= length) {
        return false;
    }
    // length - cursor bytes from cursor + 1 include the terminator. For "abc" with the cursor at 1
    // this gives "ac", and the cursor stays on the 'c'.
    std::memmove(text + cursor, text + cursor + 1, static_cast<size_t>(length - cursor));
    length--;
    fireChangeEvent();
    updateCursorScreenPos();
    return true;
}

void TextBox::leave()
{
    GP2X_MouseOn();
    active = false;
}

bool TextBox::keyPress(const SDLKey key, SDLMod, unsigned short)
{
    // Without focus every key passes on to the window's other controls.
    if (!active) {
        return false;
    }
    switch (key) {
    case SDLK_UP:
        return stepCharacter(true);
    case SDLK_DOWN:
        return stepCharacter(false);
    case SDLK_RIGHT:
        return moveRight();
    case SDLK_LEFT:
        // LEFT at position 0 changes nothing but still reports the key as used.
        if (cursor > 0) {
            cursor--;
        }
        updateCursorScreenPos();
        return true;
    case SDLK_l:
        cursor = 0;
        updateCursorScreenPos();
        return true;
    case SDLK_r:
        cursor = length;
        updateCursorScreenPos();
        return true;
    case SDLK_BACKSPACE:
        return removeBefore();
    case SDLK_DELETE:
        return removeUnder();
    case SDLK_ESCAPE:
    case SDLK_a:
    case SDLK_b:
    case SDLK_x:
    case SDLK_y:
        leave();
        return true;
    default:
        return false;
    }
}

bool TextBox::mouseDown(const int mx, const int my)
{
    // A click outside drops the focus but leaves the pointer state alone. Only the leave keys call
    // GP2X_MouseOn.
    if (!hitsBox(mx, my, width, height)) {
        active = false;
        return false;
    }
    active = true;
    GP2X_MouseOff();
    fireClickEvent();
    return true;
}

void TextBox::draw(SDL_Surface* target)
{
    const float x = position.x;
    const float y = position.y;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    SDL_Rect box;
    box.x = static_cast<Sint16>(static_cast<int>(x));
    box.y = static_cast<Sint16>(static_cast<int>(y));
    // A negative size is clamped to 0 so that it cannot wrap around in the unsigned SDL_Rect
    // fields.
    box.w = static_cast<Uint16>(width < 0 ? 0 : width);
    box.h = static_cast<Uint16>(height < 0 ? 0 : height);
    SDL_FillRect(target, &box, active ? activeColour : inActiveColour);
    Theme* const theme = Theme::Instance();
    // Top and left edges use one colour, bottom and right the other, which gives the bevel the
    // constructor asked for.
    theme->drawLine(target, edgeTopLeftColour, Point(x, y), Point(x + w, y));
    theme->drawLine(target, edgeTopLeftColour, Point(x, y), Point(x, y + h));
    theme->drawLine(target, edgeBottomRightColour, Point(x, y + h), Point(x + w, y + h));
    theme->drawLine(target, edgeBottomRightColour, Point(x + w, y), Point(x + w, y + h));
    // The text is inset by 2 pixels; the caret uses the same inset so that it lines up with the
    // glyphs.
    theme->drawText(target, font, Rect(x + 2, y + 2, x + w - 4, y + h - 4), VALIGN_TOP,
                    HALIGN_LEFT, "%s", text);
    if (!active) {
        return;
    }
    // With BLINK_ON 8 and BLINK_PERIOD 17, the caret shows for 9 frames and is hidden for the next
    // 8.
    if (blink <= BLINK_ON) {
        const int top = static_cast<int>(y);
        theme->drawLine(target, cursorColour, cursorX + 2, top + 2, cursorX + 2,
                        top + height - 4);
    }
    // The counter advances only on draws while the box has focus, so blinking counts frames, not
    // time.
    blink++;
    if (blink >= BLINK_PERIOD) {
        blink = 0;
    }
}
