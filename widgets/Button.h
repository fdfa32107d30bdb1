#ifndef QUENDREL_BUTTON_H
#define QUENDREL_BUTTON_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "widgets/Control.h"

// The key code that lets a button answer every key.
const int ACCESS_ANY_KEY = 160;

// A push button: a face image, or a filled face with one-pixel bevel edges, with its caption
// centred on it. A click on it or its access key plays the click sound and fires the click
// callback. Its position is relative to the window that owns it.
class Button : public Control {
public:
    // The callback is cloned, so a temporary will do; the caption is copied.
    Button(Callback0Base& click, const char* caption, Rect r);
    ~Button() override;

    void draw(SDL_Surface* target) override;
    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    int getWidth() const { return width; }
    void setWidth(int w) { width = w; }
    int getHeight() const { return height; }
    void setHeight(int h) { height = h; }
    const char* getCaption() const { return text ? text : ""; }

    // Opaque face; the process ends when the image cannot be loaded.
    void loadBackgroundImage(const char* path);
    // Face whose top-left pixel colour is see-through.
    void loadTransparentBackgroundImage(const char* path);
    // Face shown while the button is active; keeps the colour key the conversion gives.
    void loadActiveBackgroundImage(const char* path);
    // ACCESS_ANY_KEY (160) answers every key.
    void setAccessKey(SDLKey key) { accessKey = key; }
    int getAccessKey() const { return accessKey; }
    void setFont(FontRes f) { font = f; }
    FontRes getFont() const { return font; }

private:
    void press();
    void drawFilledFace(SDL_Surface* target, SDL_Rect& dest);

    SDL_Surface* backgroundImage;
    SDL_Surface* activeBackgroundImage;
    int accessKey;
    FontRes font;
    char* text;
    int width;
    int height;
};

#endif
