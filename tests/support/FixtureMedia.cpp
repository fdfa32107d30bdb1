#include "FixtureMedia.h"

#include <cstdlib>

static const char* const GRAPHIC_IDS[] = {
    "GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
    "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED",
    "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD"};
static const char* const FONT_IDS[] = {"FONT_DEFAULT_LARGE", "FONT_DEFAULT",
                                       "FONT_DEFAULT_SMALL", "FONT_SCORE",
                                       "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG"};
static const char* const SOUND_IDS[] = {"SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD",
                                        "SND_REMOVEDGROUP", "SND_GAMEOVER", "SND_GAMEWON",
                                        "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK"};

SDL_Surface* blankImage(const int width, const int height)
{
    SDL_Surface* const image = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0x0000ff,
                                                    0x00ff00, 0xff0000, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 255, 255));
    return image;
}

void saveImage(const std::string& path, SDL_Surface* image)
{
    if (SDL_SaveBMP(image, path.c_str()) != 0) {
        std::abort();
    }
}

void saveSolidImage(const std::string& path, const int width, const int height, const Uint8 r,
                    const Uint8 g, const Uint8 b)
{
    SDL_Surface* const image = blankImage(width, height);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, r, g, b));
    saveImage(path, image);
    SDL_FreeSurface(image);
}

void fixtureGlyphColour(const int n, Uint8* r, Uint8* g, Uint8* b)
{
    *r = static_cast<Uint8>((n % 32) * 8);
    *g = 0;
    *b = static_cast<Uint8>((n / 32 + 1) * 8);
}

int fixtureGlyphWidth(const int n)
{
    return 1 + n % 5;
}

int fixtureGlyphX(const int n)
{
    int x = 1;
    for (int i = 0; i < n; i++) {
        x += fixtureGlyphWidth(i) + 1;
    }
    return x;
}

void saveFixtureFont(const std::string& path)
{
    const int glyphs = 94;
    SDL_Surface* const image =
        blankImage(fixtureGlyphX(glyphs - 1) + fixtureGlyphWidth(glyphs - 1) + 1,
                   FIXTURE_FONT_HEIGHT);
    for (int n = 0; n < glyphs; n++) {
        Uint8 r;
        Uint8 g;
        Uint8 b;
        fixtureGlyphColour(n, &r, &g, &b);
        SDL_Rect run = {static_cast<Sint16>(fixtureGlyphX(n)), 0,
                        static_cast<Uint16>(fixtureGlyphWidth(n)), FIXTURE_FONT_HEIGHT};
        SDL_FillRect(image, &run, SDL_MapRGB(image->format, r, g, b));
    }
    saveImage(path, image);
    SDL_FreeSurface(image);
}

static void putLittleEndian(std::string& out, const unsigned value, const int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

std::string wavBytes(const int frames, const int amplitude)
{
    const unsigned dataSize = static_cast<unsigned>(frames) * 2;
    std::string out = "RIFF";
    putLittleEndian(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);         // PCM
    putLittleEndian(out, 1, 2);         // mono
    putLittleEndian(out, 22050, 4);     // rate
    putLittleEndian(out, 22050 * 2, 4); // bytes per second
    putLittleEndian(out, 2, 2);         // block
    putLittleEndian(out, 16, 2);        // bits
    out += "data";
    putLittleEndian(out, dataSize, 4);
    for (int i = 0; i < frames; i++) {
        const int sample = (i / 25) % 2 == 0 ? amplitude : -amplitude;
        putLittleEndian(out, static_cast<unsigned>(sample) & 0xffff, 2);
    }
    return out;
}

void writeCompleteTheme(const TempTree& tree, const std::string& name)
{
    const std::string folder = "themes/" + name + "/";
    std::string xml = "<theme><graphics>";
    for (int i = 0; i < 11; i++) {
        const std::string file = std::string(GRAPHIC_IDS[i]) + ".bmp";
        xml += "<graphic id=\"" + std::string(GRAPHIC_IDS[i]) + "\" src=\"" + file + "\"/>";
        SDL_Surface* const image = blankImage(13, 13);
        SDL_Rect inner = {3, 3, 7, 7};
        SDL_FillRect(image, &inner, SDL_MapRGB(image->format, 0, 0, static_cast<Uint8>(8 * i)));
        tree.write(folder + file, "");
        saveImage(tree.path(folder + file), image);
        SDL_FreeSurface(image);
    }
    xml += "</graphics><fonts>";
    for (const char* id : FONT_IDS) {
        xml += "<font id=\"" + std::string(id) + "\" src=\"font.bmp\"/>";
    }
    saveFixtureFont(tree.path(folder + "font.bmp"));
    xml += "</fonts><sounds>";
    for (const char* id : SOUND_IDS) {
        xml += "<sound id=\"" + std::string(id) + "\" src=\"" + id + ".wav\"/>";
        tree.write(folder + id + ".wav", wavBytes(2205, 8000));
    }
    xml += "</sounds><music><track src=\"one.wav\"/><track src=\"two.wav\"/></music></theme>";
    tree.write(folder + "one.wav", wavBytes(22050, 4000));
    tree.write(folder + "two.wav", wavBytes(22050, 4000));
    tree.write(folder + "theme.xml", xml);
}
