#ifndef QUENDREL_GAMEFIXTURE_H
#define QUENDREL_GAMEFIXTURE_H

// A small world made on the spot for the screen and game tests: flat pictures for the menu
// screens, a short tone for the menu music (encoded with oggenc, since the mixer goes by the
// ".ogg" of the name), and a complete theme of block fonts, plain graphics and sounds.

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "Theme.h"

namespace gamefixture {

const int GLYPHS = 94;

inline SDL_Surface* newImage(int w, int h)
{
    SDL_Surface* const video = testScreen();
    return SDL_CreateRGBSurface(0, w, h, 16, video->format->Rmask, video->format->Gmask,
                                video->format->Bmask, 0);
}

// A picture of one colour with a 2-pixel frame of another; the top-left pixel (the frame)
// is the colour that transparent loads leave out.
inline void writePicture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* const image = newImage(w, h);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    SDL_Rect inner = {2, 2, static_cast<Uint16>(w > 4 ? w - 4 : w),
                      static_cast<Uint16>(h > 4 ? h - 4 : h)};
    SDL_FillRect(image, &inner, SDL_MapRGB(image->format, r, g, b));
    SDL_SaveBMP(image, path.c_str());
    SDL_FreeSurface(image);
}

// Glyph n is a hollow box at columns 1 + n(w + 1) .. n(w + 1) + w; column 0 is background.
inline void writeFont(const std::string& path, int glyphWidth, int height)
{
    SDL_Surface* const image = newImage(1 + GLYPHS * (glyphWidth + 1), height);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    for (int n = 0; n < GLYPHS; n++) {
        const Sint16 left = static_cast<Sint16>(1 + n * (glyphWidth + 1));
        SDL_Rect box = {left, 0, static_cast<Uint16>(glyphWidth), static_cast<Uint16>(height)};
        SDL_FillRect(image, &box, SDL_MapRGB(image->format, 255, 255, 255));
        SDL_Rect hole = {static_cast<Sint16>(left + 1), 1, static_cast<Uint16>(glyphWidth - 2),
                         static_cast<Uint16>(height - 2)};
        SDL_FillRect(image, &hole, SDL_MapRGB(image->format, 255, 0, 255));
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

// A square-wave tone, 22050 Hz, 16-bit mono.
inline std::string toneWav(uint32_t samples)
{
    std::string data;
    for (uint32_t i = 0; i < samples; i++) {
        putLittle(data, (i / 25) % 2 ? 0x1000 : 0xf000, 2);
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

// The fixed pictures and music of the menu screens.
inline void writeMenuArt(const TempTree& tree)
{
    writePicture(tree.path("gfx/intro.png"), 320, 240, 30, 60, 120);
    writePicture(tree.path("gfx/menu.png"), 320, 240, 40, 120, 40);
    writePicture(tree.path("gfx/menubutton.png"), 104, 26, 200, 160, 40);
    writePicture(tree.path("gfx/aboutus.png"), 300, 200, 120, 40, 120);
    tree.write("snd/mainmenu.wav", toneWav(22050));
    const std::string encode = "oggenc -Q -o '" + tree.path("snd/mainmenu.ogg") + "' '"
                               + tree.path("snd/mainmenu.wav") + "'";
    if (std::system(encode.c_str()) != 0) {
        std::abort();
    }
}

// A theme with every font, graphic and sound, in "themes/NAME/".
inline void writeTheme(const TempTree& tree, const std::string& name)
{
    const std::string folder = "themes/" + name + "/";
    const char* const fonts[] = {"FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL",
                                 "FONT_SCORE", "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG"};
    const char* const graphics[] = {"GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN",
                                    "GFX_BUBBLE_BLUE", "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB",
                                    "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED"};
    const char* const sounds[] = {"SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD",
                                  "SND_REMOVEDGROUP", "SND_GAMEOVER", "SND_GAMEWON",
                                  "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK"};
    std::string xml = "<theme><fonts>";
    for (const char* id : fonts) {
        const bool score = std::string(id) == "FONT_SCORE";
        xml += std::string("<font id=\"") + id + "\" src=\"" + (score ? "score" : "menu")
               + ".bmp\"/>";
    }
    xml += "</fonts><graphics>";
    for (const char* id : graphics) {
        xml += std::string("<graphic id=\"") + id + "\" src=\"bubble.bmp\"/>";
    }
    xml += "<graphic id=\"GFX_CANNON\" src=\"cannon.bmp\"/>"
           "<graphic id=\"GFX_BACKGROUND\" src=\"background.bmp\"/>"
           "<graphic id=\"GFX_HUD\" src=\"hud.bmp\"/></graphics><sounds>";
    for (const char* id : sounds) {
        xml += std::string("<sound id=\"") + id + "\" src=\"beep.wav\"/>";
    }
    xml += "</sounds><music><track src=\"tune.wav\"/></music></theme>";
    tree.write(folder + "theme.xml", xml);
    writeFont(tree.path(folder + "menu.bmp"), 5, 10);
    writeFont(tree.path(folder + "score.bmp"), 4, 7);
    writePicture(tree.path(folder + "bubble.bmp"), 12, 12, 60, 140, 220);
    writePicture(tree.path(folder + "cannon.bmp"), 20, 30, 180, 180, 180);
    writePicture(tree.path(folder + "background.bmp"), 320, 240, 20, 20, 60);
    writePicture(tree.path(folder + "hud.bmp"), 320, 14, 90, 90, 90);
    tree.write(folder + "beep.wav", toneWav(2205));
    tree.write(folder + "tune.wav", toneWav(22050));
}

// Writes "default" (what the menu loads) and makes a theme of another name the loaded one,
// so that the menu reads this tree's "default" rather than keeping an earlier tree's. The
// music is stopped, so the menu starts its own afresh.
inline void prepareScreens(const TempTree& tree)
{
    static int serial = 0;
    char other[32];
    std::snprintf(other, sizeof(other), "fixture%d", ++serial);
    writeMenuArt(tree);
    writeTheme(tree, "default");
    writeTheme(tree, other);
    Theme::Instance()->initialise(testScreen());
    Theme::Instance()->load("", other);
    Theme::Instance()->stopMusic();
}

} // namespace gamefixture

#endif
