#ifndef QUENDREL_WINDOW_H
#define QUENDREL_WINDOW_H

#include <SDL/SDL.h>

#include "frame/IWidget.h"
#include "frame/List.h"
#include "frame/Types.h"
#include "widgets/Callback.h"

// The base of every screen and dialog. A window paints its background, border and controls
// into a surface of its own (colour key 0: black is see-through) and copies that onto its
// target. It owns its controls and routes input to them; while modal (the default) no input
// passes below it on the screen stack. It neither animates nor polls its controls.
class Window : public IWidget {
public:
    explicit Window(SDL_Surface* screen);
    Window(SDL_Surface* screen, Rect r);
    ~Window() override;

    void animate() override;
    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    void initialise();
    // Gives the window a new rectangle and a fresh surface (what was drawn, and any alpha, go).
    void setSize(Rect r);
    Rect getSize() const { return rect; }
    int getWidth() const;
    int getHeight() const;

    void setBackgroundColour(Uint32 colour) { backgroundColour = colour; }
    Uint32 getBackgroundColour() const { return backgroundColour; }
    void setEnabledBackground(bool enabled) { enabledBackground = enabled; }
    bool getEnabledBackground() const { return enabledBackground; }
    void setBorder(bool on) { border = on; }
    bool getBorder() const { return border; }
    void setBorderThickness(unsigned char thickness) { borderThickness = thickness; }
    unsigned char getBorderThickness() const { return borderThickness; }
    void setBorderColour(Uint32 colour);
    Uint32 getBorderTopLeftColour() const { return borderTopLeftColour; }
    Uint32 getBorderBottomRightColour() const { return borderBottomRightColour; }
    // On: a raised border whose edges are the background lightened and darkened. Set the
    // background colour first.
    void setInnerBevel(bool on);
    bool getInnerBevel() const { return innerBevel; }
    void setModal(bool on) { modal = on; }
    bool getModal() const { return modal; }
    void setAlpha(unsigned char value);
    unsigned char getAlpha() const { return alpha; }

    // Opaque inside the window; the process ends when the image cannot be loaded.
    void loadBackgroundImage(const char* path);
    // The colour of the image's top-left pixel becomes see-through.
    void loadTransparentBackgroundImage(const char* path);

    // The window owns the control from now on and draws it and offers it input in the order
    // the controls were added.
    void addControl(IWidget* control);
    int getControlCount() const { return controls.count; }

    // Calls action on every frame once more than ms have passed since it was set (or since
    // the last key, with restartOnKey).
    void setTimedAction(Callback0Base& action, unsigned int ms, bool restartOnKey);

    SDL_Surface* getWindowSurface() const { return windowSurface; }

protected:
    void createWindowScreen(SDL_Surface* screen);
    void drawBorder();
    bool isInside(int mx, int my) const;
    void deactivateControls();

    SDL_Surface* screenSurface;
    SDL_Surface* windowSurface;
    Rect rect;
    Uint32 backgroundColour;
    bool enabledBackground;
    Uint32 borderTopLeftColour;
    Uint32 borderBottomRightColour;
    bool border;
    unsigned char borderThickness;
    bool innerBevel;
    SDL_Surface* backgroundImage;
    unsigned char alpha;
    bool modal;
    List<IWidget*> controls;
    Callback0Base* timedAction;
    Uint32 timedStart;
    Uint32 timedInterval;
    bool restartOnKey;

private:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    void setDefaults();
};

#endif
