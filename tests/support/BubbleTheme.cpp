#include "BubbleTheme.h"

#include <SDL/SDL_mixer.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "Theme.h"

static const char* const GFX_NAMES[] = {
    "GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
    "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED",
    "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD",
};
static const char* const FONT_NAMES[] = {
    "FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL", "FONT_SCORE",
    "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG",
};
static const char* const SND_NAMES[] = {
    "SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP",
    "SND_GAMEOVER", "SND_GAMEWON", "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK",
};

static const Uint8 GFX_RGB[GFX_COUNT][3] = {
    {230, 30, 30}, {250, 140, 20}, {30, 200, 60}, {40, 80, 240}, {240, 230, 40},
    {60, 60, 60}, {200, 60, 200}, {250, 250, 250}, {120, 120, 120}, {10, 20, 40},
    {90, 90, 90},
};

static const int BUBBLE_SIDE = 13;
static const int FONT_GLYPHS = 94;
static const int FONT_HEIGHT = 8;

static std::string themeRoot;

static void saveSurface(SDL_Surface* s, const std::string& path)
{
    if (SDL_SaveBMP(s, path.c_str()) != 0) {
        std::abort();
    }
}

static void makeBubble(GfxRes res, const std::string& path)
{
    SDL_Surface* const s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, BUBBLE_SIDE, BUBBLE_SIDE, 24, 0, 0, 0, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    const Uint32 colour = SDL_MapRGB(s->format, GFX_RGB[res][0], GFX_RGB[res][1],
                                     GFX_RGB[res][2]);
    const int centre = BUBBLE_SIDE / 2;
    for (int y = 0; y < BUBBLE_SIDE; y++) {
        for (int x = 0; x < BUBBLE_SIDE; x++) {
            const int dx = x - centre;
            const int dy = y - centre;
            if (dx * dx + dy * dy <= 36) {
                SDL_Rect dot = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                SDL_FillRect(s, &dot, colour);
            }
        }
    }
    saveSurface(s, path);
    SDL_FreeSurface(s);
}

// Glyph n is (n % 3) + 1 columns wide, each glyph followed by one blank column.
static void makeFont(const std::string& path)
{
    int width = 1;
    for (int n = 0; n < FONT_GLYPHS; n++) {
        width += n % 3 + 2;
    }
    SDL_Surface* const s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, FONT_HEIGHT, 24, 0, 0, 0, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    const Uint32 ink = SDL_MapRGB(s->format, 255, 255, 255);
    int x = 1;
    for (int n = 0; n < FONT_GLYPHS; n++) {
        const int w = n % 3 + 1;
        SDL_Rect glyph = {static_cast<Sint16>(x), 1, static_cast<Uint16>(w), FONT_HEIGHT - 2};
        SDL_FillRect(s, &glyph, ink);
        x += w + 1;
    }
    saveSurface(s, path);
    SDL_FreeSurface(s);
}

static void put32(std::ofstream& out, Uint32 v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

static void put16(std::ofstream& out, Uint16 v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

// Five seconds of silence at the mixer's own rate and format.
static void makeSilence(const std::string& path)
{
    const Uint32 rate = 22050;
    const Uint32 bytes = rate * 5 * 4;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, rate);
    put32(out, rate * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    const std::string zeros(bytes, '\0');
    out.write(zeros.data(), zeros.size());
}

static void writeThemeFile(const std::string& folder)
{
    std::ofstream out(folder + "/theme.xml");
    out << "<?xml version=\"1.0\"?>\n<theme>\n<graphics>\n";
    for (int i = 0; i < GFX_COUNT; i++) {
        out << "<graphic id=\"" << GFX_NAMES[i] << "\" src=\"g" << i << ".bmp\"/>\n";
    }
    out << "</graphics>\n<fonts>\n";
    for (int i = 0; i < FONT_COUNT; i++) {
        out << "<font id=\"" << FONT_NAMES[i] << "\" src=\"font.bmp\"/>\n";
    }
    out << "</fonts>\n<sounds>\n";
    for (int i = 0; i < SND_COUNT; i++) {
        out << "<sound id=\"" << SND_NAMES[i] << "\" src=\"silence.wav\"/>\n";
    }
    out << "</sounds>\n<music/>\n</theme>\n";
}

static void makeTheme()
{
    char folder[] = "/tmp/quendrel-bubbletheme-XXXXXX";
    themeRoot = mkdtemp(folder);
    const std::string themeFolder = themeRoot + "/themes/bubbles";
    if (std::system(("mkdir -p '" + themeRoot + "/work' '" + themeFolder + "'").c_str()) != 0) {
        std::abort();
    }
    for (int i = 0; i < GFX_COUNT; i++) {
        makeBubble(static_cast<GfxRes>(i), themeFolder + "/g" + std::to_string(i) + ".bmp");
    }
    makeFont(themeFolder + "/font.bmp");
    makeSilence(themeFolder + "/silence.wav");
    writeThemeFile(themeFolder);
}

static void removeTheme()
{
    if (!themeRoot.empty()) {
        const int ignored = std::system(("rm -rf '" + themeRoot + "'").c_str());
        (void)ignored;
    }
}

void loadBubbleTheme()
{
    SDL_Surface* const screen = testScreen();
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
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; i++) {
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

XmlSnippet::XmlSnippet(const std::string& text)
    : document(xmlReadMemory(text.data(), static_cast<int>(text.size()), "snippet.xml",
                             nullptr, XML_PARSE_NOBLANKS))
{
    if (!document) {
        std::abort();
    }
}

XmlSnippet::~XmlSnippet()
{
    xmlFreeDoc(document);
}
