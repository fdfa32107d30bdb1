#ifndef QUENDREL_CONTROLSFIXTURE_H
#define QUENDREL_CONTROLSFIXTURE_H

// A tiny theme for the tests of the input controls: every font is one block font whose
// glyphs are GLYPH_WIDTH pixels wide and GLYPH_HEIGHT high (a character measures
// GLYPH_WIDTH + 1, a space GLYPH_WIDTH), and a short click sound.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/TestSupport.h"
#include "widgets/Callback.h"
#include "widgets/Control.h"

namespace controlsfixture {

const int GLYPHS = FIXTURE_GLYPHS;
const int GLYPH_WIDTH = 3;
const int GLYPH_HEIGHT = 8;
const int CELL_WIDTH = GLYPH_WIDTH + 1;

inline Uint32 rgb(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(s->format, r, g, b);
}

// Column 0 is background; glyph n fills columns 1 + n(w + 1) .. n(w + 1) + w.
inline void writeFontImage(const std::string& path)
{
    saveBlockFont(path, GLYPH_WIDTH, GLYPH_HEIGHT, BLOCK_SOLID);
}

inline void putLittle(std::string& out, uint32_t value, int bytes)
{
    appendLittleEndian(out, value, bytes);
}

// A tenth of a second of silence, 22050 Hz, 16-bit mono.
inline std::string silentWav()
{
    return wavBytes(2205, 0);
}

// Writes the theme into the tree and loads it under a name no earlier test used, so that
// nothing of another tree's theme is kept.
inline void loadTheme(const TempTree& tree)
{
    static int serial = 0;
    char name[32];
    std::snprintf(name, sizeof(name), "controls%d", ++serial);
    FixtureTheme theme(tree, name);
    writeFontImage(theme.path("block.bmp"));
    theme.file("click.wav", silentWav());
    for (const char* id : {"FONT_BUTTON", "FONT_DIALOG", "FONT_SCORE", "FONT_MENU"}) {
        theme.font(id, "block.bmp");
    }
    theme.sound("SND_CLICK", "click.wav");
    theme.save();
    Theme::Instance()->load("", name);
}

// Headless screen, a fresh game state and the fixture theme, for the life of the test.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        surface = testScreen();
        resetGameState();
        loadTheme(tree);
    }
    void TearDown() override { resetGameState(); }

    Uint32 colour(Uint8 r, Uint8 g, Uint8 b) const { return rgb(surface, r, g, b); }

    TempTree tree;
    SDL_Surface* surface = nullptr;
};

// Counts the callbacks a control fires and the order they came in.
class Recorder {
public:
    enum Event { CHANGE = 1, CLICK = 2, DOUBLE_CLICK = 4 };

    void change() { order += "c"; }
    void click() { order += "k"; }
    void doubleClick() { order += "d"; }
    // Binds the control's events named in the set of Event flags to this recorder.
    void listenTo(Control* control, const int events)
    {
        Callback0<Recorder> onChange(this, &Recorder::change);
        Callback0<Recorder> onClick(this, &Recorder::click);
        Callback0<Recorder> onDoubleClick(this, &Recorder::doubleClick);
        if (events & CHANGE) {
            control->addChangeEvent(onChange);
        }
        if (events & CLICK) {
            control->addClickEvent(onClick);
        }
        if (events & DOUBLE_CLICK) {
            control->addDoubleClickEvent(onDoubleClick);
        }
    }
    std::string order;
};

} // namespace controlsfixture

#endif
