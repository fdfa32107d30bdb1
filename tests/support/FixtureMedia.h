#ifndef QUENDREL_FIXTUREMEDIA_H
#define QUENDREL_FIXTUREMEDIA_H

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "frame/Types.h"
#include "tests/support/TestSupport.h"

// Tiny media made by the tests themselves: images, font images, sounds and themes. Every
// fixture theme of the tests is written with these.

// The theme file's names of the resources, in the order of GfxRes, FontRes and SndRes.
extern const char* const FIXTURE_GRAPHIC_IDS[GFX_COUNT];
extern const char* const FIXTURE_FONT_IDS[FONT_COUNT];
extern const char* const FIXTURE_SOUND_IDS[SND_COUNT];

struct Rgb {
    Uint8 r;
    Uint8 g;
    Uint8 b;
};

// A 24-bit image filled with one colour and saved as BMP at the path.
void saveSolidImage(const std::string& path, int width, int height, Uint8 r, Uint8 g, Uint8 b);
// Saves a surface as BMP (frees nothing); a failure ends the test process.
void saveImage(const std::string& path, SDL_Surface* image);
// A 24-bit surface of the size, white, for a test to paint; the caller frees it.
SDL_Surface* blankImage(int width, int height);
// A 24-bit surface of the size filled with the colour; the caller frees it.
SDL_Surface* filledImage(int width, int height, Rgb colour);
// Fills a rectangle of the image with the colour.
void fillArea(SDL_Surface* image, int x, int y, int w, int h, Rgb colour);
// A picture of one colour inside a 2-pixel magenta frame; the top-left pixel (the frame)
// is the colour that transparent loads leave out.
void saveFramedPicture(const std::string& path, int width, int height, Rgb colour);
// A square image of the side on the background; every pixel within radius of the centre
// pixel takes the colour paint gives for it (its offset from the centre and its distance).
SDL_Surface* discImage(int side, double radius, Rgb background,
                       const std::function<Rgb(int dx, int dy, double d)>& paint);

const int FIXTURE_GLYPHS = 94;
// The 94 glyphs of a font image side by side on the background, one background column
// before each glyph and one after the last: glyph n takes widthOf(n) columns, and paint
// inks it within its box. The caller frees the image.
SDL_Surface* fontImage(int height, Rgb background, const std::function<int(int n)>& widthOf,
                       const std::function<void(SDL_Surface*, int n, const SDL_Rect&)>& paint);
// A font whose every glyph is a white box of one width on magenta; a hollow one leaves the
// inside of each box magenta when the box is wider and higher than 2.
enum BlockStyle { BLOCK_SOLID, BLOCK_HOLLOW };
void saveBlockFont(const std::string& path, int glyphWidth, int height, BlockStyle style);

// The colour of glyph n in the fixture font: exact in 16 bits and never white.
void fixtureGlyphColour(int n, Uint8* r, Uint8* g, Uint8* b);
// The fixture font: glyph n is a solid run of fixtureGlyphWidth(n) columns of its own
// colour, runs split by one white column after a white first column, 7 rows high.
int fixtureGlyphWidth(int n);
int fixtureGlyphX(int n);
const int FIXTURE_FONT_HEIGHT = 7;
void saveFixtureFont(const std::string& path);

// Appends the value's low bytes, the lowest first.
void appendLittleEndian(std::string& out, uint32_t value, int bytes);
// A mono 16-bit WAV at 22050 Hz: a square wave that changes sign every halfPeriod frames,
// its first half-wave at the amplitude (0 gives silence).
std::string wavBytes(int frames, int amplitude, int halfPeriod = 25);

// A theme folder written file by file; save() writes its "theme.xml", naming every
// resource and music track given to it.
class FixtureTheme {
public:
    // The folder "themes/NAME/" of the tree.
    FixtureTheme(const TempTree& tree, const std::string& name);
    // Any folder; it is made if need be.
    explicit FixtureTheme(const std::string& folder);

    std::string path(const std::string& file) const { return folder + "/" + file; }
    // Saves the image as the file and frees it.
    void image(const std::string& file, SDL_Surface* image) const;
    void file(const std::string& file, const std::string& bytes) const;

    void graphic(const char* id, const std::string& file);
    void font(const char* id, const std::string& file);
    void sound(const char* id, const std::string& file);
    void track(const std::string& file);
    void allFonts(const std::string& file);
    void allSounds(const std::string& file);
    void save() const;

private:
    std::string folder;
    std::string graphics;
    std::string fonts;
    std::string sounds;
    std::string music;
};

// Writes "themes/NAME/" in the tree with a theme naming every graphic (13 by 13, the
// background opaque), every font (all one fixture font file), every sound and two music
// tracks ("one.wav", "two.wav").
void writeCompleteTheme(const TempTree& tree, const std::string& name);

#endif
