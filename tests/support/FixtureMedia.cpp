/*
 * Makes tiny media for tests: 24-bit SDL surfaces painted by rectangle fills and saved as BMP,
 * font strips laid out glyph by glyph, WAV bytes built header first, then samples, and theme
 * folders. FixtureTheme writes each file into its folder at once but only gathers the XML entries
 * for graphics, fonts, sounds and tracks in strings; save() then writes theme.xml from them, so
 * every entry must be added before save. writeCompleteTheme uses all of these to fill one theme.
 */
#include "tests/support/FixtureMedia.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

// Index i names resource i, so loops over GFX_COUNT pair each generated file with the right id.
const char* const FIXTURE_GRAPHIC_IDS[GFX_COUNT] = {
    "GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
    "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED",
    "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD"};
const char* const FIXTURE_FONT_IDS[FONT_COUNT] = {"FONT_DEFAULT_LARGE", "FONT_DEFAULT",
                                                  "FONT_DEFAULT_SMALL", "FONT_SCORE",
                                                  "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG"};
const char* const FIXTURE_SOUND_IDS[SND_COUNT] = {
    "SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP", "SND_GAMEOVER",
    "SND_GAMEWON", "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK"};

static const Rgb WHITE = {255, 255, 255};
static const Rgb MAGENTA = {255, 0, 255};

SDL_Surface* filledImage(const int width, const int height, const Rgb colour)
{
    // Red in the lowest byte of a 24-bit pixel; the fill colour is mapped through the surface's
    // own format.
    SDL_Surface* const image = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0x0000ff,
                                                    0x00ff00, 0xff0000, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, colour.r, colour.g, colour.b));
    return image;
}

SDL_Surface* blankImage(const int width, const int height)
{
    return filledImage(width, height, WHITE);
}

void fillArea(SDL_Surface* image, const int x, const int y, const int w, const int h,
              const Rgb colour)
{
    // SDL_FillRect clips the rectangle to the surface, so areas running past an edge are cut
    // short.
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(image, &area, SDL_MapRGB(image->format, colour.r, colour.g, colour.b));
}

void saveImage(const std::string& path, SDL_Surface* image)
{
    // Any failure to save ends the process rather than leaving a test to read a missing file.
    if (SDL_SaveBMP(image, path.c_str()) != 0) {
        std::abort();
    }
}

static void saveAndFree(const std::string& path, SDL_Surface* image)
{
    saveImage(path, image);
    SDL_FreeSurface(image);
}

void saveSolidImage(const std::string& path, const int width, const int height, const Uint8 r,
                    const Uint8 g, const Uint8 b)
{
    saveAndFree(path, filledImage(width, height, {r, g, b}));
}

void saveFramedPicture(const std::string& path, const int width, const int height,
                       const Rgb colour)
{
    SDL_Surface* const image = filledImage(width, height, MAGENTA);
    // Width 10 and height 8 give a 6-by-4 fill at (2,2); a side of 4 or less keeps its full length
    // from 2 and is clipped, so pixel (0,0) stays magenta either way.
    fillArea(image, 2, 2, width > 4 ? width - 4 : width, height > 4 ? height - 4 : height,
             colour);
    saveAndFree(path, image);
}

SDL_Surface* discImage(const int side, const double radius, const Rgb background,
                       const std::function<Rgb(int dx, int dy, double d)>& paint)
{
    SDL_Surface* const image = filledImage(side, side, background);
    // Side 13 gives centre 6, the middle pixel; an even side such as 12 also gives 6, the lower
    // right of the middle four.
    const int centre = side / 2;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            // Pixel (0,6) of a 13 square lies at distance 6 and is painted for radius 6; pixel
            // (1,1) lies at about 7.07 and is not.
            const double d = std::hypot(x - centre, y - centre);
            if (d <= radius) {
                fillArea(image, x, y, 1, 1, paint(x - centre, y - centre, d));
            }
        }
    }
    return image;
}

SDL_Surface* fontImage(const int height, const Rgb background,
                       const std::function<int(int n)>& widthOf,
                       const std::function<void(SDL_Surface*, int n, const SDL_Rect&)>& paint)
{
    // One leading column plus each glyph's width and its trailing gap: 94 glyphs two wide give 1 +
    // 94 * 3 = 283 columns.
    int width = 1;
    for (int n = 0; n < FIXTURE_GLYPHS; n++) {
        width += widthOf(n) + 1;
    }
    SDL_Surface* const image = filledImage(width, height, background);
    int x = 1;
    for (int n = 0; n < FIXTURE_GLYPHS; n++) {
        // widthOf is called again here, so it must give the same width for each n as in the sizing
        // loop.
        const SDL_Rect box = {static_cast<Sint16>(x), 0, static_cast<Uint16>(widthOf(n)),
                              static_cast<Uint16>(height)};
        paint(image, n, box);
        // Skipping the glyph and one gap column places glyph n where fixtureGlyphX puts it when
        // widthOf is fixtureGlyphWidth.
        x += box.w + 1;
    }
    return image;
}

void saveBlockFont(const std::string& path, const int glyphWidth, const int height,
                   const BlockStyle style)
{
    // Both sides must exceed 2 so that the inner fill of w-2 by h-2 is at least one pixel.
    const bool hollow = style == BLOCK_HOLLOW && glyphWidth > 2 && height > 2;
    saveAndFree(path, fontImage(height, MAGENTA, [glyphWidth](int) { return glyphWidth; },
                                [hollow](SDL_Surface* image, int, const SDL_Rect& box) {
                                    fillArea(image, box.x, box.y, box.w, box.h, WHITE);
                                    if (hollow) {
                                        fillArea(image, box.x + 1, box.y + 1, box.w - 2,
                                                 box.h - 2, MAGENTA);
                                    }
                                }));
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
    // Glyph 2 starts at 1 + (1 + 1) + (2 + 1) = 6.
    int x = 1;
    for (int i = 0; i < n; i++) {
        x += fixtureGlyphWidth(i) + 1;
    }
    return x;
}

void saveFixtureFont(const std::string& path)
{
    // The white background makes the lead and gap columns white.
    saveAndFree(path, fontImage(FIXTURE_FONT_HEIGHT, WHITE, fixtureGlyphWidth,
                                [](SDL_Surface* image, int n, const SDL_Rect& box) {
                                    Rgb colour;
                                    fixtureGlyphColour(n, &colour.r, &colour.g, &colour.b);
                                    fillArea(image, box.x, box.y, box.w, box.h, colour);
                                }));
}

void appendLittleEndian(std::string& out, const uint32_t value, const int bytes)
{
    for (int i = 0; i < bytes; i++) {
        // Value 0x1234 with two bytes appends 0x34 then 0x12.
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

std::string wavBytes(const int frames, const int amplitude, const int halfPeriod)
{
    // Two bytes per mono 16-bit frame; the RIFF size adds 36 for "WAVE", the 24-byte fmt chunk and
    // the 8-byte data header.
    const uint32_t dataSize = static_cast<uint32_t>(frames) * 2;
    std::string out = "RIFF";
    appendLittleEndian(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 1, 2);         // PCM
    appendLittleEndian(out, 1, 2);         // mono
    appendLittleEndian(out, 22050, 4);     // rate
    appendLittleEndian(out, 22050 * 2, 4); // bytes per second
    appendLittleEndian(out, 2, 2);         // block
    appendLittleEndian(out, 16, 2);        // bits
    out += "data";
    appendLittleEndian(out, dataSize, 4);
    for (int i = 0; i < frames; i++) {
        // With halfPeriod 25, frames 0 to 24 take +amplitude and 25 to 49 -amplitude.
        const int sample = (i / halfPeriod) % 2 == 0 ? amplitude : -amplitude;
        // Masking keeps the two's-complement low bytes: -8000 is written as 0xE0C0.
        appendLittleEndian(out, static_cast<uint32_t>(sample) & 0xffff, 2);
    }
    return out;
}

FixtureTheme::FixtureTheme(const TempTree& tree, const std::string& name)
    : FixtureTheme(tree.path("themes/" + name))
{
}

FixtureTheme::FixtureTheme(const std::string& themeFolder) : folder(themeFolder)
{
    makeFolders(folder);
}

void FixtureTheme::image(const std::string& name, SDL_Surface* picture) const
{
    // The surface is freed after saving, so the caller must not use it again.
    saveAndFree(path(name), picture);
}

void FixtureTheme::file(const std::string& name, const std::string& bytes) const
{
    // Binary mode writes the bytes unchanged.
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}

static std::string entry(const char* element, const char* id, const std::string& file)
{
    // Gives, for example, <graphic id="GFX_CANNON" src="g8.bmp"/>.
    return std::string("<") + element + " id=\"" + id + "\" src=\"" + file + "\"/>";
}

void FixtureTheme::graphic(const char* id, const std::string& file)
{
    // Entries pile up in call order; a repeated id is kept twice.
    graphics += entry("graphic", id, file);
}

void FixtureTheme::font(const char* id, const std::string& file)
{
    fonts += entry("font", id, file);
}

void FixtureTheme::sound(const char* id, const std::string& file)
{
    sounds += entry("sound", id, file);
}

void FixtureTheme::track(const std::string& file)
{
    // Tracks carry only a source, in the order added.
    music += "<track src=\"" + file + "\"/>";
}

void FixtureTheme::allFonts(const std::string& file)
{
    for (const char* id : FIXTURE_FONT_IDS) {
        font(id, file);
    }
}

void FixtureTheme::allSounds(const std::string& file)
{
    for (const char* id : FIXTURE_SOUND_IDS) {
        sound(id, file);
    }
}

void FixtureTheme::save() const
{
    // Sections come in a fixed order and appear even when empty; a second save rewrites the whole
    // file with everything gathered so far.
    file("theme.xml", "<theme><graphics>" + graphics + "</graphics><fonts>" + fonts
                          + "</fonts><sounds>" + sounds + "</sounds><music>" + music
                          + "</music></theme>");
}

void writeCompleteTheme(const TempTree& tree, const std::string& name)
{
    FixtureTheme theme(tree, name);
    for (int i = 0; i < GFX_COUNT; i++) {
        const std::string file = std::string(FIXTURE_GRAPHIC_IDS[i]) + ".bmp";
        SDL_Surface* const image = blankImage(13, 13);
        // White 13-by-13 squares with a 7-by-7 centre of blue 8 * i, so graphic 0 has a black
        // centre and each later one a bluer centre.
        fillArea(image, 3, 3, 7, 7, {0, 0, static_cast<Uint8>(8 * i)});
        theme.image(file, image);
        theme.graphic(FIXTURE_GRAPHIC_IDS[i], file);
    }
    // path() puts the font inside the theme folder, beside the theme file that names it.
    saveFixtureFont(theme.path("font.bmp"));
    theme.allFonts("font.bmp");
    for (const char* id : FIXTURE_SOUND_IDS) {
        const std::string file = std::string(id) + ".wav";
        // 2205 frames last a tenth of a second at 22050 Hz.
        theme.file(file, wavBytes(2205, 8000));
        theme.sound(id, file);
    }
    // 22050 frames make each music track one second long.
    theme.file("one.wav", wavBytes(22050, 4000));
    theme.file("two.wav", wavBytes(22050, 4000));
    theme.track("one.wav");
    theme.track("two.wav");
    theme.save();
}
