#ifndef QUENDREL_OPTIONSSCREEN_H
#define QUENDREL_OPTIONSSCREEN_H

#include <SDL/SDL.h>

#include "widgets/Window.h"

class CheckBox;
class Label;
class MessageBox;
class Slider;
class TextBox;

// The settings panel over the main menu. Every change goes to the options at once (there is
// no cancel). "Keys" captures the four cannon keys one after another: while it runs, the
// next four keys that play can read (those the handheld's buttons give) are taken, whatever
// else they do, and no control sees any key.
class OptionsScreen : public Window {
public:
    explicit OptionsScreen(SDL_Surface* target);
    ~OptionsScreen() override;

    void draw(SDL_Surface* target) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    void creditsChanged();
    void soundChanged();
    void musicVolumeChanged();
    void effectVolumeChagned();
    // Nothing binds these two: the panel shows no pointer settings.
    void mouseChanged();
    void mouseSensitivityChanged();
    void assignKeys();
    void ok();

    // 0 while idle; 1 to 4 while waiting for the fire, swap, left and right key.
    int getCaptureStep() const { return captureStep; }
    const MessageBox* getPrompt() const { return prompt; }

    static const int WIDTH = 240;
    static const int HEIGHT = 160;

private:
    void addLabel(float x1, float y1, float x2, float y2, const char* text);
    Label* addKeyLabel(float y, int key);
    void buildSoundControls(const SDL_PixelFormat* format);
    void buildKeyControls(const SDL_PixelFormat* format);
    void showPrompt(const char* text);
    void storeCapturedKey(int key);

    int captureStep;
    CheckBox* soundBox;
    Slider* musicSlider;
    Slider* effectSlider;
    TextBox* creditsBox;
    Label* fireKeyLabel;
    Label* swapKeyLabel;
    Label* leftKeyLabel;
    Label* rightKeyLabel;
    MessageBox* prompt;
};

#endif
