#ifndef QUENDREL_WIDGETFIXTURE_H
#define QUENDREL_WIDGETFIXTURE_H

// A tiny theme made on the spot for the widget tests: block fonts whose every glyph is a
// hollow box of one width, and a one-second click sound.

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/TestSupport.h"

namespace widgetfixture {

const int GLYPHS = FIXTURE_GLYPHS;
const int SMALL_GLYPH_WIDTH = 3;
const int SMALL_HEIGHT = 8;
const int MENU_GLYPH_WIDTH = 3; // a text of n glyphs is 4n pixels wide
const int MENU_HEIGHT = 20;

inline Uint32 inkColour(SDL_Surface* s) { return SDL_MapRGB(s->format, 255, 255, 255); }

// Column 0 is background; glyph n spans columns 1 + n(w + 1) .. n(w + 1) + w.
inline void writeFontImage(const std::string& path, int glyphWidth, int height)
{
    saveBlockFont(path, glyphWidth, height, BLOCK_HOLLOW);
}

inline void putLittle(std::string& out, uint32_t value, int bytes)
{
    appendLittleEndian(out, value, bytes);
}

// One second of a quiet square wave, 22050 Hz, 16-bit mono.
inline std::string clickWav()
{
    return wavBytes(22050, -0x400, 50);
}

// Writes the theme into the tree and loads it under a name no earlier test used, so that
// nothing of another tree's theme is kept.
inline void loadTheme(const TempTree& tree)
{
    static int serial = 0;
    char name[32];
    std::snprintf(name, sizeof(name), "widgets%d", ++serial);
    FixtureTheme theme(tree, name);
    writeFontImage(theme.path("small.bmp"), SMALL_GLYPH_WIDTH, SMALL_HEIGHT);
    writeFontImage(theme.path("menu.bmp"), MENU_GLYPH_WIDTH, MENU_HEIGHT);
    theme.file("click.wav", clickWav());
    theme.font("FONT_BUTTON", "small.bmp");
    theme.font("FONT_DIALOG", "small.bmp");
    theme.font("FONT_MENU", "menu.bmp");
    theme.sound("SND_CLICK", "click.wav");
    theme.save();
    Theme::Instance()->load("", name);
}

} // namespace widgetfixture

#endif
