/*
 * Builds a play-field theme from images drawn in code, and level documents from text.
 * loadPlayFieldTheme draws each graphic with the FixtureMedia helpers, writes it as a bitmap,
 * registers it under its FIXTURE_GRAPHIC_IDS name, adds silent sounds and two tracks, saves the
 * theme and loads it through the Theme singleton. The font is painted glyph by glyph: faceOf finds
 * a glyph's pattern in FACE by its character in GLYPH_ORDER, and any glyph without one is drawn as
 * a bar. The XML helpers only join strings, inserting their arguments as given with no escaping.
 */
#include "tests/support/LevelFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"

// The colour around each disc and the cannon's shape, and the one pixel at the top-left of the
// flat images.
static const Rgb KEY = {255, 0, 255};

// Scales a channel by the light and adds 16, capped at 255: 230 at light 1.6 gives 384, so 255; at
// d 6 the light is about 0.571, so 230 gives 147.
static Uint8 lit(const Uint8 channel, const double light)
{
    return static_cast<Uint8>(std::fmin(255.0, channel * light + 16));
}

// A shaded disc of radius 6 on a magenta key, a lighter spot up and to the left.
static SDL_Surface* bubbleImage(const Uint8 r, const Uint8 g, const Uint8 b, const bool ring)
{
    return discImage(13, 6.2, KEY, [=](const int dx, const int dy, const double d) {
        // Bombs and the speed bubble get a pale rim beyond 4.5 from the centre.
        if (ring && d > 4.5) {
            return Rgb{240, 240, 240};
        }
        // Within 2 of the point two left and two up the light is 1.6; elsewhere it falls with
        // distance, from 1.0 at the centre to about 0.57 at 6.
        const double light = std::hypot(dx + 2.0, dy + 2.0) < 2.0 ? 1.6 : 1.0 - d / 14.0;
        return Rgb{lit(r, light), lit(g, light), lit(b, light)};
    });
}

static SDL_Surface* cannonImage()
{
    SDL_Surface* const image = filledImage(20, 30, KEY);
    // A barrel 6 wide down to row 19 with a 2-wide highlight, then a base from row 18 that
    // overlaps it by two rows, with a lighter inset.
    fillArea(image, 7, 0, 6, 20, {90, 90, 110});
    fillArea(image, 8, 0, 2, 20, {170, 170, 190});
    fillArea(image, 2, 18, 16, 12, {60, 60, 80});
    fillArea(image, 4, 20, 12, 6, {120, 120, 150});
    return image;
}

static SDL_Surface* backgroundImage()
{
    SDL_Surface* const image = filledImage(320, 240, {24, 40, 64});
    // Green rises from 30 to 59 and blue from 50 to 109 down the 240 rows.
    for (int y = 0; y < 240; y++) {
        fillArea(image, 0, y, 320, 1,
                 {24, static_cast<Uint8>(30 + y / 8), static_cast<Uint8>(50 + y / 4)});
    }
    // A darker line every 20 columns, 16 in all.
    for (int x = 0; x < 320; x += 20) {
        fillArea(image, x, 0, 1, 240, {30, 50, 80});
    }
    // Graphics are keyed on their top-left colour: give it one pixel of its own.
    fillArea(image, 0, 0, 1, 1, KEY);
    return image;
}

static SDL_Surface* hudImage()
{
    SDL_Surface* const image = filledImage(320, 14, {40, 40, 56});
    fillArea(image, 0, 0, 320, 1, {110, 110, 140});
    fillArea(image, 0, 0, 1, 1, KEY);
    return image;
}

// A readable 3x5 face for the characters of the level's texts; every other glyph is a bar.
struct FaceGlyph {
    // Rows are strings of '0' and '1'; they need not share a length.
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
static const int BAR_WIDTH = 2;

// A linear search by the character at n in GLYPH_ORDER; nullptr where FACE has no pattern for it.
static const FaceGlyph* faceOf(const int n)
{
    for (const FaceGlyph& g : FACE) {
        if (g.character == GLYPH_ORDER[n]) {
            return &g;
        }
    }
    return nullptr;
}

// The longest row: 'm' gives 5, 'l' gives 1, a glyph without a pattern BAR_WIDTH.
static int faceWidth(const int n)
{
    const FaceGlyph* const face = faceOf(n);
    if (!face) {
        return BAR_WIDTH;
    }
    int width = 0;
    for (const char* row : face->rows) {
        const int length = static_cast<int>(std::strlen(row));
        width = length > width ? length : width;
    }
    return width;
}

// A '1' becomes one pale pixel at y 1 to 5 from box.x; a '0' is left as painted.
static void paintFace(SDL_Surface* image, const int n, const SDL_Rect& box)
{
    const FaceGlyph* const face = faceOf(n);
    if (!face) {
        fillArea(image, box.x, 1, BAR_WIDTH, 5, {16, 16, 16});
        return;
    }
    for (int row = 0; row < 5; row++) {
        for (int col = 0; face->rows[row][col]; col++) {
            if (face->rows[row][col] == '1') {
                fillArea(image, box.x + col, 1 + row, 1, 1, {250, 250, 210});
            }
        }
    }
}

std::string loadPlayFieldTheme(const TempTree& tree)
{
    // Each call counts on, playfield1, playfield2, and so on, so one process never reuses a name.
    static int count = 0;
    const std::string name = "playfield" + std::to_string(++count);
    FixtureTheme theme(tree, name);
    // The first five graphics are the plain bubbles, one colour each.
    const Uint8 colours[5][3] = {{230, 40, 40}, {240, 140, 20}, {40, 200, 60}, {50, 90, 230},
                                 {230, 220, 40}};
    // The loop below reads every slot up to GFX_COUNT, so each must be filled first.
    SDL_Surface* images[GFX_COUNT];
    for (int i = 0; i < 5; i++) {
        images[i] = bubbleImage(colours[i][0], colours[i][1], colours[i][2], false);
    }
    images[GFX_BUBBLE_BOMB] = bubbleImage(40, 40, 40, true);
    images[GFX_BUBBLE_COLOURBOMB] = bubbleImage(160, 60, 200, true);
    images[GFX_BUBBLE_SPEED] = bubbleImage(200, 200, 200, true);
    images[GFX_CANNON] = cannonImage();
    images[GFX_BACKGROUND] = backgroundImage();
    images[GFX_HUD] = hudImage();
    for (int i = 0; i < GFX_COUNT; i++) {
        const std::string file = std::string(FIXTURE_GRAPHIC_IDS[i]) + ".bmp";
        theme.image(file, images[i]);
        theme.graphic(FIXTURE_GRAPHIC_IDS[i], file);
    }
    // The same face serves every font the theme names.
    theme.image("font.bmp", fontImage(7, {255, 255, 255}, faceWidth, paintFace));
    theme.allFonts("font.bmp");
    // Silence long enough to be still playing when a test looks.
    const std::string silence = wavBytes(22050 * 3, 0);
    for (const char* id : FIXTURE_SOUND_IDS) {
        theme.file(std::string(id) + ".wav", silence);
        theme.sound(id, std::string(id) + ".wav");
    }
    // Both music tracks play the same silence.
    theme.file("one.wav", silence);
    theme.file("two.wav", silence);
    theme.track("one.wav");
    theme.track("two.wav");
    // Saved before the load, which reads the theme back from the tree.
    theme.save();

    Theme::Instance()->initialise(testScreen());
    Theme::Instance()->load("", name.c_str());
    return name;
}

std::string stationXml(const std::string& from, const std::string& to,
                       const std::string& carriages, const double speed)
{
    char speedText[32];
    // %g drops a needless fraction: 2.0 becomes "2", 0.5 stays "0.5".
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
