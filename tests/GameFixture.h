#ifndef QUENDREL_GAMEFIXTURE_H
#define QUENDREL_GAMEFIXTURE_H

// A small world made on the spot for the screen and game tests: flat pictures for the menu
// screens, a short tone for the menu music (encoded with oggenc, since the mixer goes by the
// ".ogg" of the name), and a complete theme of block fonts, plain graphics and sounds; and
// the input and checks the screen tests share.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/MainMenu.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/TestSupport.h"

namespace gamefixture {

const int GLYPHS = FIXTURE_GLYPHS;

// One train coming straight down at the cannon with two blue carriages, and a cannon that
// fires only blue: holding fire clears the train (won), doing nothing lets it reach the end
// of its track (lost).
const char* const ONE_TRAIN_LEVEL =
    "<level><cannons><cannon pos=\"160,230\" bulletspeed=\"8\" bulletreloadtime=\"300\">"
    "<bullets colour-num=\"1\"/></cannon></cannons>"
    "<trainstations><train speed=\"2\"><track><line startpos=\"160,0\" endpos=\"160,200\"/>"
    "</track><carriages><carriage type=\"blue\" number=\"2\"/></carriages></train>"
    "</trainstations></level>";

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
    saveFramedPicture(path, w, h, {r, g, b});
}

// Glyph n is a hollow box at columns 1 + n(w + 1) .. n(w + 1) + w; column 0 is background.
inline void writeFont(const std::string& path, int glyphWidth, int height)
{
    saveBlockFont(path, glyphWidth, height, BLOCK_HOLLOW);
}

inline void putLittle(std::string& out, uint32_t value, int bytes)
{
    appendLittleEndian(out, value, bytes);
}

// A square-wave tone, 22050 Hz, 16-bit mono.
inline std::string toneWav(uint32_t samples)
{
    return wavBytes(static_cast<int>(samples), -0x1000);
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
    FixtureTheme theme(tree, name);
    for (const char* id : FIXTURE_FONT_IDS) {
        theme.font(id, std::string(id) == "FONT_SCORE" ? "score.bmp" : "menu.bmp");
    }
    for (int i = GFX_BUBBLE_RED; i <= GFX_BUBBLE_SPEED; i++) {
        theme.graphic(FIXTURE_GRAPHIC_IDS[i], "bubble.bmp");
    }
    theme.graphic("GFX_CANNON", "cannon.bmp");
    theme.graphic("GFX_BACKGROUND", "background.bmp");
    theme.graphic("GFX_HUD", "hud.bmp");
    theme.allSounds("beep.wav");
    theme.track("tune.wav");
    theme.save();
    writeFont(theme.path("menu.bmp"), 5, 10);
    writeFont(theme.path("score.bmp"), 4, 7);
    writePicture(theme.path("bubble.bmp"), 12, 12, 60, 140, 220);
    writePicture(theme.path("cannon.bmp"), 20, 30, 180, 180, 180);
    writePicture(theme.path("background.bmp"), 320, 240, 20, 20, 60);
    writePicture(theme.path("hud.bmp"), 320, 14, 90, 90, 90);
    theme.file("beep.wav", toneWav(2205));
    theme.file("tune.wav", toneWav(22050));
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

// A press and release of a handheld button, a frame each.
inline void pressAndRelease(const int button)
{
    Handheld::pressButton(button);
    runFrames(1);
    Handheld::releaseButton(button);
    runFrames(1);
}

// Queues the release of a key, as the media layer delivers it to the next frame.
inline void queueKeyRelease(const SDLKey key)
{
    SDL_Event event = {};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Queues a click of the left pointer button at (x, y) for the next frame.
inline void queueClick(const int x, const int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&event);
}

// Whether the main menu is the only screen on the stack.
inline bool menuAlone()
{
    return winman->getCount() == 1 && dynamic_cast<MainMenu*>(winman->getTop()) != nullptr;
}

// The menu screens' world in a tree of the test's own, over a fresh game state; the stack
// is emptied and the music stopped after the test.
class MenuWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        prepareScreens(tree);
    }
    void TearDown() override
    {
        winman->reset();
        Theme::Instance()->stopMusic();
    }
    TempTree tree;
};

} // namespace gamefixture

#endif
