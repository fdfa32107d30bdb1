#include "LevelFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Theme.h"

static const char* const GRAPHIC_IDS[GFX_COUNT] = {
    "GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
    "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED",
    "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD"};
static const char* const FONT_IDS[FONT_COUNT] = {
    "FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL", "FONT_SCORE",
    "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG"};
static const char* const SOUND_IDS[SND_COUNT] = {
    "SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP", "SND_GAMEOVER",
    "SND_GAMEWON", "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK"};

static SDL_Surface* newImage(const int width, const int height, const Uint8 r, const Uint8 g,
                             const Uint8 b)
{
    SDL_Surface* const image = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0x0000ff,
                                                    0x00ff00, 0xff0000, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, r, g, b));
    return image;
}

static void fill(SDL_Surface* image, const int x, const int y, const int w, const int h,
                 const Uint8 r, const Uint8 g, const Uint8 b)
{
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(image, &area, SDL_MapRGB(image->format, r, g, b));
}

static void save(const TempTree& tree, const std::string& relative, SDL_Surface* image)
{
    tree.write(relative, "");
    if (SDL_SaveBMP(image, tree.path(relative).c_str()) != 0) {
        std::abort();
    }
    SDL_FreeSurface(image);
}

// A shaded disc of radius 6 on a magenta key, a lighter spot up and to the left.
static SDL_Surface* bubbleImage(const Uint8 r, const Uint8 g, const Uint8 b, const bool ring)
{
    SDL_Surface* const image = newImage(13, 13, 255, 0, 255);
    for (int y = 0; y < 13; y++) {
        for (int x = 0; x < 13; x++) {
            const double d = std::hypot(x - 6.0, y - 6.0);
            if (d > 6.2) {
                continue;
            }
            const double light = std::hypot(x - 4.0, y - 4.0) < 2.0 ? 1.6 : 1.0 - d / 14.0;
            const Uint8 cr = static_cast<Uint8>(std::fmin(255.0, r * light + 16));
            const Uint8 cg = static_cast<Uint8>(std::fmin(255.0, g * light + 16));
            const Uint8 cb = static_cast<Uint8>(std::fmin(255.0, b * light + 16));
            const bool edge = ring && d > 4.5;
            fill(image, x, y, 1, 1, edge ? 240 : cr, edge ? 240 : cg, edge ? 240 : cb);
        }
    }
    return image;
}

static SDL_Surface* cannonImage()
{
    SDL_Surface* const image = newImage(20, 30, 255, 0, 255);
    fill(image, 7, 0, 6, 20, 90, 90, 110);
    fill(image, 8, 0, 2, 20, 170, 170, 190);
    fill(image, 2, 18, 16, 12, 60, 60, 80);
    fill(image, 4, 20, 12, 6, 120, 120, 150);
    return image;
}

static SDL_Surface* backgroundImage()
{
    SDL_Surface* const image = newImage(320, 240, 24, 40, 64);
    for (int y = 0; y < 240; y++) {
        fill(image, 0, y, 320, 1, 24, static_cast<Uint8>(30 + y / 8),
             static_cast<Uint8>(50 + y / 4));
    }
    for (int x = 0; x < 320; x += 20) {
        fill(image, x, 0, 1, 240, 30, 50, 80);
    }
    // Graphics are keyed on their top-left colour: give it one pixel of its own.
    fill(image, 0, 0, 1, 1, 255, 0, 255);
    return image;
}

static SDL_Surface* hudImage()
{
    SDL_Surface* const image = newImage(320, 14, 40, 40, 56);
    fill(image, 0, 0, 320, 1, 110, 110, 140);
    fill(image, 0, 0, 1, 1, 255, 0, 255);
    return image;
}

// A readable 3x5 face for the characters of the level's texts; every other glyph is a bar.
struct FaceGlyph {
    char character;
    const char* rows[5];
};
static const FaceGlyph FACE[] = {
    {'L', {"100", "100", "100", "100", "111"}}, {'T', {"111", "010", "010", "010", "010"}},
    {'e', {"000", "111", "111", "100", "111"}}, {'v', {"000", "101", "101", "101", "010"}},
    {'l', {"1", "1", "1", "1", "1"}},           {'i', {"1", "0", "1", "1", "1"}},
    {'m', {"00000", "11110", "10101", "10101", "10101"}},
    {'0', {"111", "101", "101", "101", "111"}}, {'1', {"11", "01", "01", "01", "01"}},
    {'2', {"111", "001", "111", "100", "111"}}, {'3', {"111", "001", "111", "001", "111"}},
    {'4', {"101", "101", "111", "001", "001"}}, {'5', {"111", "100", "111", "001", "111"}},
    {'6', {"111", "100", "111", "101", "111"}}, {'7', {"111", "001", "001", "001", "001"}},
    {'8', {"111", "101", "111", "101", "111"}}, {'9', {"111", "101", "111", "001", "111"}},
};
static const char GLYPH_ORDER[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                  "0123456789!\"o$%^&*()_+-=[]{};'#:@~\\/|?,.<>";

static const FaceGlyph* faceOf(const char c)
{
    for (const FaceGlyph& g : FACE) {
        if (g.character == c) {
            return &g;
        }
    }
    return nullptr;
}

static SDL_Surface* fontImage()
{
    const int glyphs = 94;
    SDL_Surface* const image = newImage(1 + glyphs * 6, 7, 255, 255, 255);
    int x = 1;
    for (int n = 0; n < glyphs; n++) {
        const FaceGlyph* const face = faceOf(GLYPH_ORDER[n]);
        if (!face) {
            fill(image, x, 1, 2, 5, 16, 16, 16);
            x += 3;
            continue;
        }
        int width = 0;
        for (int row = 0; row < 5; row++) {
            for (int col = 0; face->rows[row][col]; col++) {
                width = col + 1 > width ? col + 1 : width;
                if (face->rows[row][col] == '1') {
                    fill(image, x + col, 1 + row, 1, 1, 250, 250, 210);
                }
            }
        }
        x += width + 1;
    }
    return image;
}

// A mono 16-bit WAV of silence, long enough to be still playing when a test looks.
static std::string silentWav(const int frames)
{
    const unsigned data = static_cast<unsigned>(frames) * 2u;
    std::string bytes = "RIFF";
    auto put32 = [&bytes](unsigned v) {
        for (int i = 0; i < 4; i++) {
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    auto put16 = [&bytes](unsigned v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    };
    put32(36 + data);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    put32(44100);
    put16(2);
    put16(16);
    bytes += "data";
    put32(data);
    bytes += std::string(data, '\0');
    return bytes;
}

std::string loadPlayFieldTheme(const TempTree& tree)
{
    static int count = 0;
    const std::string name = "playfield" + std::to_string(++count);
    const std::string folder = "themes/" + name + "/";
    const Uint8 colours[5][3] = {{230, 40, 40}, {240, 140, 20}, {40, 200, 60}, {50, 90, 230},
                                 {230, 220, 40}};
    for (int i = 0; i < 5; i++) {
        save(tree, folder + GRAPHIC_IDS[i] + ".bmp",
             bubbleImage(colours[i][0], colours[i][1], colours[i][2], false));
    }
    save(tree, folder + GRAPHIC_IDS[GFX_BUBBLE_BOMB] + ".bmp", bubbleImage(40, 40, 40, true));
    save(tree, folder + GRAPHIC_IDS[GFX_BUBBLE_COLOURBOMB] + ".bmp",
         bubbleImage(160, 60, 200, true));
    save(tree, folder + GRAPHIC_IDS[GFX_BUBBLE_SPEED] + ".bmp", bubbleImage(200, 200, 200, true));
    save(tree, folder + GRAPHIC_IDS[GFX_CANNON] + ".bmp", cannonImage());
    save(tree, folder + GRAPHIC_IDS[GFX_BACKGROUND] + ".bmp", backgroundImage());
    save(tree, folder + GRAPHIC_IDS[GFX_HUD] + ".bmp", hudImage());
    save(tree, folder + "font.bmp", fontImage());

    std::string xml = "<theme><graphics>";
    for (const char* id : GRAPHIC_IDS) {
        xml += "<graphic id=\"" + std::string(id) + "\" src=\"" + id + ".bmp\"/>";
    }
    xml += "</graphics><fonts>";
    for (const char* id : FONT_IDS) {
        xml += "<font id=\"" + std::string(id) + "\" src=\"font.bmp\"/>";
    }
    xml += "</fonts><sounds>";
    const std::string silence = silentWav(22050 * 3);
    for (const char* id : SOUND_IDS) {
        xml += "<sound id=\"" + std::string(id) + "\" src=\"" + id + ".wav\"/>";
        tree.write(folder + id + ".wav", silence);
    }
    xml += "</sounds><music><track src=\"one.wav\"/><track src=\"two.wav\"/></music></theme>";
    tree.write(folder + "one.wav", silence);
    tree.write(folder + "two.wav", silence);
    tree.write(folder + "theme.xml", xml);

    Theme::Instance()->initialise(testScreen());
    Theme::Instance()->load("", name.c_str());
    return name;
}

std::string stationXml(const std::string& from, const std::string& to,
                       const std::string& carriages, const double speed)
{
    char speedText[32];
    std::snprintf(speedText, sizeof(speedText), "%g", speed);
    return "<train speed=\"" + std::string(speedText) + "\"><track colour=\"#C0C0C0\">"
           + "<line startpos=\"" + from + "\" endpos=\"" + to + "\"/></track>"
           + "<carriages>" + carriages + "</carriages></train>";
}

std::string cannonXml(const std::string& attributes, const std::string& bullets)
{
    return "<cannon " + attributes + ">" + bullets + "</cannon>";
}

std::string levelXml(const std::string& cannons, const std::string& stations)
{
    return "<level><cannons>" + cannons + "</cannons><trainstations>" + stations
           + "</trainstations></level>";
}
