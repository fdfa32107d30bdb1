/*
 * Builds a small bubble theme on disk once per test process and loads it into the theme singleton,
 * then answers tests about what it drew and played. The first call of loadBubbleTheme writes the
 * folder and arranges its removal at exit; every call initialises the theme on the test screen and
 * loads it again. bubbleGraphicColour and the painted discs share one colour table, so a test can
 * compare screen pixels with a resource.
 */
#include "tests/support/BubbleTheme.h"

#include <SDL/SDL_mixer.h>

#include <cstdlib>
#include <string>

#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSupport.h"

// Row i is the colour of GfxRes i, read both when painting and when mapping to the screen's
// format.
static const Uint8 GFX_RGB[GFX_COUNT][3] = {
    {230, 30, 30}, {250, 140, 20}, {30, 200, 60}, {40, 80, 240}, {240, 230, 40},
    {60, 60, 60}, {200, 60, 200}, {250, 250, 250}, {120, 120, 120}, {10, 20, 40},
    {90, 90, 90},
};

static const int BUBBLE_SIDE = 13;
static const int FONT_HEIGHT = 8;
static const Rgb BLACK = {0, 0, 0};

static std::string themeRoot;

static SDL_Surface* bubbleImage(const GfxRes res)
{
    const Rgb colour = {GFX_RGB[res][0], GFX_RGB[res][1], GFX_RGB[res][2]};
    // With side 13 the centre is pixel (6,6), and radius 6.0 paints every pixel within six of it,
    // so the centre and edge midpoints are coloured and the corners stay black.
    return discImage(BUBBLE_SIDE, 6.0, BLACK, [colour](int, int, double) { return colour; });
}

// Glyph n is (n % 3) + 1 columns wide, each glyph followed by one blank column.
static SDL_Surface* glyphImage()
{
    // Widths cycle 1, 2, 3; each glyph is a white bar from row 1 down six rows, leaving the top
    // and bottom rows black.
    return fontImage(FONT_HEIGHT, BLACK, [](int n) { return n % 3 + 1; },
                     [](SDL_Surface* image, int, const SDL_Rect& box) {
                         fillArea(image, box.x, 1, box.w, FONT_HEIGHT - 2, {255, 255, 255});
                     });
}

static void makeTheme()
{
    std::string failure;
    themeRoot = scratchFolder(testProcessFolder(), "bubbletheme", &failure);
    if (themeRoot.empty()) {
        endForLackOfFolder(failure);
    }
    // The theme is loaded with root/work/ as its base and "bubbles" as its name, so this folder
    // must exist beside themes/bubbles.
    makeFolders(themeRoot + "/work");
    FixtureTheme theme(themeRoot + "/themes/bubbles");
    for (int i = 0; i < GFX_COUNT; i++) {
        const std::string file = "g" + std::to_string(i) + ".bmp";
        theme.image(file, bubbleImage(static_cast<GfxRes>(i)));
        theme.graphic(FIXTURE_GRAPHIC_IDS[i], file);
    }
    theme.image("font.bmp", glyphImage());
    theme.allFonts("font.bmp");
    // Five seconds, so that a sound still plays when the test looks.
    theme.file("silence.wav", wavBytes(22050 * 5, 0));
    theme.allSounds("silence.wav");
    theme.save();
}

static void removeTheme()
{
    removeTree(themeRoot);
}

void loadBubbleTheme()
{
    SDL_Surface* const screen = testScreen();
    // The root is empty only before the first build, so the files are written once and the removal
    // is registered once.
    if (themeRoot.empty()) {
        makeTheme();
        std::atexit(removeTheme);
    }
    Theme::Instance()->initialise(screen);
    Theme::Instance()->load((themeRoot + "/work/").c_str(), "bubbles");
}

Uint32 bubbleGraphicColour(GfxRes res)
{
    const SDL_PixelFormat* const format = testScreen()->format;
    return SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), GFX_RGB[res][0], GFX_RGB[res][1],
                      GFX_RGB[res][2]);
}

int soundsPlaying(SndRes res)
{
    Mix_Chunk* const chunk = Theme::Instance()->getSound(res);
    int playing = 0;
    // A count of -1 asks SDL_mixer for the number of channels without changing it.
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; i++) {
        // Channels are matched by chunk pointer, so only channels playing this resource's loaded
        // chunk count.
        if (Mix_Playing(i) && Mix_GetChunk(i) == chunk) {
            playing++;
        }
    }
    return playing;
}

void stopSounds()
{
    Mix_HaltChannel(-1);
}
