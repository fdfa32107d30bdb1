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

#include "TestSupport.h"
#include "Theme.h"

namespace controlsfixture {

const int GLYPHS = 94;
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
    SDL_Surface* const video = testScreen();
    const int width = 1 + GLYPHS * (GLYPH_WIDTH + 1);
    SDL_Surface* const image =
        SDL_CreateRGBSurface(0, width, GLYPH_HEIGHT, 16, video->format->Rmask,
                             video->format->Gmask, video->format->Bmask, 0);
    SDL_FillRect(image, nullptr, rgb(image, 255, 0, 255));
    for (int n = 0; n < GLYPHS; n++) {
        SDL_Rect box = {static_cast<Sint16>(1 + n * (GLYPH_WIDTH + 1)), 0,
                        static_cast<Uint16>(GLYPH_WIDTH), static_cast<Uint16>(GLYPH_HEIGHT)};
        SDL_FillRect(image, &box, rgb(image, 255, 255, 255));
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

// A tenth of a second of silence, 22050 Hz, 16-bit mono.
inline std::string silentWav()
{
    const uint32_t bytes = 2205 * 2;
    std::string wav = "RIFF";
    putLittle(wav, 36 + bytes, 4);
    wav += "WAVEfmt ";
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2);
    putLittle(wav, 1, 2);
    putLittle(wav, 22050, 4);
    putLittle(wav, 44100, 4);
    putLittle(wav, 2, 2);
    putLittle(wav, 16, 2);
    wav += "data";
    putLittle(wav, bytes, 4);
    return wav + std::string(bytes, '\0');
}

// Writes the theme into the tree and loads it under a name no earlier test used, so that
// nothing of another tree's theme is kept.
inline void loadTheme(const TempTree& tree)
{
    static int serial = 0;
    char name[32];
    std::snprintf(name, sizeof(name), "controls%d", ++serial);
    const std::string folder = std::string("themes/") + name + "/";
    std::string fonts;
    for (const char* id : {"FONT_BUTTON", "FONT_DIALOG", "FONT_SCORE", "FONT_MENU"}) {
        fonts += std::string("<font id=\"") + id + "\" src=\"block.bmp\"/>";
    }
    tree.write(folder + "theme.xml", "<theme><fonts>" + fonts
                                         + "</fonts><sounds><sound id=\"SND_CLICK\" "
                                           "src=\"click.wav\"/></sounds></theme>");
    tree.write(folder + "click.wav", silentWav());
    writeFontImage(tree.path(folder + "block.bmp"));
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
    void change() { order += "c"; }
    void click() { order += "k"; }
    void doubleClick() { order += "d"; }
    std::string order;
};

} // namespace controlsfixture

#endif
