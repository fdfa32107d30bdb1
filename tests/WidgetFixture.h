#ifndef QUENDREL_WIDGETFIXTURE_H
#define QUENDREL_WIDGETFIXTURE_H

// A tiny theme made on the spot for the widget tests: block fonts whose every glyph is a
// hollow box of one width, and a one-second click sound.

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "Theme.h"

namespace widgetfixture {

const int GLYPHS = 94;
const int SMALL_GLYPH_WIDTH = 3;
const int SMALL_HEIGHT = 8;
const int MENU_GLYPH_WIDTH = 3; // a text of n glyphs is 4n pixels wide
const int MENU_HEIGHT = 20;

inline Uint32 inkColour(SDL_Surface* s) { return SDL_MapRGB(s->format, 255, 255, 255); }

// Column 0 is background; glyph n spans columns 1 + n(w + 1) .. n(w + 1) + w.
inline void writeFontImage(const std::string& path, int glyphWidth, int height)
{
    SDL_Surface* const video = testScreen();
    const int width = 1 + GLYPHS * (glyphWidth + 1);
    SDL_Surface* const image = SDL_CreateRGBSurface(0, width, height, 16, video->format->Rmask,
                                                    video->format->Gmask,
                                                    video->format->Bmask, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    for (int n = 0; n < GLYPHS; n++) {
        const Sint16 left = static_cast<Sint16>(1 + n * (glyphWidth + 1));
        SDL_Rect box = {left, 0, static_cast<Uint16>(glyphWidth), static_cast<Uint16>(height)};
        SDL_FillRect(image, &box, inkColour(image));
        if (glyphWidth > 2 && height > 2) {
            SDL_Rect hole = {static_cast<Sint16>(left + 1), 1,
                             static_cast<Uint16>(glyphWidth - 2),
                             static_cast<Uint16>(height - 2)};
            SDL_FillRect(image, &hole, SDL_MapRGB(image->format, 255, 0, 255));
        }
    }
    SDL_SaveBMP(image, path.c_str());
    SDL_FreeSurface(image);
}

inline void putLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// One second of a quiet square wave, 22050 Hz, 16-bit mono.
inline std::string clickWav()
{
    const uint32_t samples = 22050;
    std::string data;
    for (uint32_t i = 0; i < samples; i++) {
        putLittle(data, (i / 50) % 2 ? 0x0400 : 0xfc00, 2);
    }
    std::string wav = "RIFF";
    putLittle(wav, 36 + static_cast<uint32_t>(data.size()), 4);
    wav += "WAVEfmt ";
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2);
    putLittle(wav, 1, 2);
    putLittle(wav, 22050, 4);
    putLittle(wav, 44100, 4);
    putLittle(wav, 2, 2);
    putLittle(wav, 16, 2);
    wav += "data";
    putLittle(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

// Writes the theme into the tree and loads it under a name no earlier test used, so that
// nothing of another tree's theme is kept.
inline void loadTheme(const TempTree& tree)
{
    static int serial = 0;
    char name[32];
    std::snprintf(name, sizeof(name), "widgets%d", ++serial);
    const std::string folder = std::string("themes/") + name + "/";
    tree.write(folder + "theme.xml",
               "<theme><fonts>"
               "<font id=\"FONT_BUTTON\" src=\"small.bmp\"/>"
               "<font id=\"FONT_DIALOG\" src=\"small.bmp\"/>"
               "<font id=\"FONT_MENU\" src=\"menu.bmp\"/>"
               "</fonts><sounds><sound id=\"SND_CLICK\" src=\"click.wav\"/></sounds></theme>");
    tree.write(folder + "click.wav", clickWav());
    writeFontImage(tree.path(folder + "small.bmp"), SMALL_GLYPH_WIDTH, SMALL_HEIGHT);
    writeFontImage(tree.path(folder + "menu.bmp"), MENU_GLYPH_WIDTH, MENU_HEIGHT);
    Theme::Instance()->load("", name);
}

} // namespace widgetfixture

#endif
