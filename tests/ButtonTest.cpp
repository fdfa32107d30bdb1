/*
 * Checks a Button: how it takes its position and size from a rect, which clicks and keys press it,
 * how it paints a filled or image face and centres its caption, and when a press plays a sound.
 * Every test uses a fixture that clears the game state, turns sound off and blacks out a test
 * screen. Pixels are then read back and compared with colours mapped to the screen's format. A
 * Counter is the callback's target, so each press shows up as one more hit.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Options.h"
#include "tests/WidgetFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/Button.h"

namespace {

// Target of the button's callback; hits counts presses.
struct Counter {
    void hit() { hits++; }
    int hits = 0;
};

class ButtonTest : public testing::Test {
protected:
    // Every test begins on a black screen with sound off, and a test that needs sound turns it on
    // itself.
    void SetUp() override
    {
        screen = testScreen();
        resetGameState();
        Options::Instance()->setSoundEnabled(false);
        SDL_FillRect(screen, nullptr, rgb(0, 0, 0));
    }
    // Colours are mapped to the screen's own format so that they compare equal with the pixels
    // read back by at.
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(screen->format, r, g, b); }
    Uint32 at(int x, int y) const { return getPixel(screen, x, y); }
    // A plain image of one colour, saved where the button can load it.
    std::string writeImage(const TempTree& tree, const char* name, int w, int h, Uint32 colour)
    {
        // A 16-bit surface with the screen's colour masks, so the colour written is the colour
        // drawn back; it is saved under gfx/ in the temporary tree and freed once saved.
        SDL_Surface* const image =
            SDL_CreateRGBSurface(0, w, h, 16, screen->format->Rmask, screen->format->Gmask,
                                 screen->format->Bmask, 0);
        SDL_FillRect(image, nullptr, colour);
        const std::string file = tree.path(std::string("gfx/") + name);
        SDL_SaveBMP(image, file.c_str());
        SDL_FreeSurface(image);
        return file;
    }
    SDL_Surface* screen = nullptr;
    Counter counter;
};

using ButtonDeathTest = ButtonTest;

} // namespace

// The corners (50.7, 30.2) and (10, 10) come in reverse order. The position stays at the first
// corner, cut to (50, 30), and the size is the distance to the other corner, 40 by 20. A new
// button has the button font and no access key, and it is not active.
TEST_F(ButtonTest, ARectEitherWayRoundGivesAPositiveFaceAtTheFirstCorner)
{
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "Ok", Rect(50.7f, 30.2f, 10.0f, 10.0f));
    EXPECT_EQ(button.position.x, 50.0f);
    EXPECT_EQ(button.position.y, 30.0f);
    EXPECT_EQ(button.getWidth(), 40);
    EXPECT_EQ(button.getHeight(), 20);
    EXPECT_STREQ(button.getCaption(), "Ok");
    EXPECT_EQ(button.getFont(), FONT_BUTTON);
    EXPECT_EQ(button.getAccessKey(), 0);
    EXPECT_FALSE(button.getActive());
}

// The face from (10, 10) to (50, 30) takes clicks on both edges, with x 50 and y 30 included, and
// misses a pixel beyond either end. Each hit calls back once, and a miss does not call back at
// all.
TEST_F(ButtonTest, ClicksHitTheFaceWithBothEndsIncluded)
{
    struct ClickCase {
        int x;
        int y;
        bool hit;
    };
    const ClickCase cases[] = {
        {10, 10, true}, {50, 30, true}, {30, 20, true}, {51, 30, false},
        {50, 31, false}, {9, 10, false}, {10, 9, false},
    };
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "", Rect(10, 10, 50, 30));
    int expected = 0;
    for (const ClickCase& c : cases) {
        EXPECT_EQ(button.mouseDown(c.x, c.y), c.hit) << c.x << "," << c.y;
        expected += c.hit ? 1 : 0;
        EXPECT_EQ(counter.hits, expected) << c.x << "," << c.y;
    }
    EXPECT_FALSE(button.getActive()); // a click does not change the flag
}

// A key is taken when it equals the access key, or when the access key is ACCESS_ANY_KEY.
// SDLK_UNKNOWN is never taken, and an access key of 0 takes no key. The modifier and the character
// passed play no part.
TEST_F(ButtonTest, AccessKeysAndTheAnyKey)
{
    struct KeyCase {
        int accessKey;
        int key;
        bool taken;
    };
    const KeyCase cases[] = {
        {SDLK_RETURN, SDLK_RETURN, true},
        {SDLK_RETURN, SDLK_ESCAPE, false},
        {SDLK_x, SDLK_y, false},
        {ACCESS_ANY_KEY, SDLK_RETURN, true},
        {ACCESS_ANY_KEY, GP2X_ANY_KEY, true},
        {ACCESS_ANY_KEY, SDLK_a, true},
        {ACCESS_ANY_KEY, ACCESS_ANY_KEY, true},
        // A key without a symbol (a desktop's media keys) is no access key, not even "any".
        {0, SDLK_UNKNOWN, false},
        {ACCESS_ANY_KEY, SDLK_UNKNOWN, false},
        {0, SDLK_a, false},
    };
    for (const KeyCase& c : cases) {
        Counter local;
        Callback0<Counter> hit(&local, &Counter::hit);
        Button button(hit, "", Rect(0, 0, 10, 10));
        button.setAccessKey(static_cast<SDLKey>(c.accessKey));
        button.setVisible(false); // the flags play no part
        EXPECT_EQ(button.keyPress(static_cast<SDLKey>(c.key), KMOD_LSHIFT, 'q'), c.taken)
            << c.accessKey << " " << c.key;
        EXPECT_EQ(local.hits, c.taken ? 1 : 0) << c.accessKey << " " << c.key;
    }
}

// The edge colours are the face colour moved 48 up or down per channel and held within 0 to 255,
// so 112, 183, 254 gives light 160, 231, 255 and dark 64, 135, 206. The top row and left column
// are light, and the bottom row and right column are dark. The top row wins at (49, 10) and the
// bottom row at (10, 29). The 40 by 20 face ends at column 49 and row 29, and the inactive colour
// is not used.
TEST_F(ButtonTest, FilledFaceUsesTheActiveColourAndBevelEdges)
{
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "", Rect(10, 10, 50, 30));
    button.setActiveColour(rgb(112, 183, 254));
    button.setInActiveColour(rgb(255, 0, 0));
    button.draw(screen);
    const Uint32 light = rgb(160, 231, 255);
    const Uint32 dark = rgb(64, 135, 206);
    EXPECT_EQ(at(10, 20), light);
    EXPECT_EQ(at(10, 10), light);
    EXPECT_EQ(at(30, 10), light);
    EXPECT_EQ(at(49, 10), light);
    EXPECT_EQ(at(49, 20), dark);
    EXPECT_EQ(at(30, 29), dark);
    EXPECT_EQ(at(10, 29), dark);
    EXPECT_EQ(at(30, 20), rgb(112, 183, 254));
    EXPECT_EQ(at(50, 20), rgb(0, 0, 0));
    EXPECT_EQ(at(30, 30), rgb(0, 0, 0));
}

// With only a normal image, that image is drawn even while the button is active. With only a lit
// image, an inactive button falls back to the filled face in its active colour and switches to the
// image once active.
TEST_F(ButtonTest, FaceImagesFollowTheActiveFlag)
{
    TempTree tree;
    const std::string normal = writeImage(tree, "normal.bmp", 40, 20, rgb(255, 255, 0));
    const std::string lit = writeImage(tree, "lit.bmp", 40, 20, rgb(0, 255, 255));
    Callback0<Counter> hit(&counter, &Counter::hit);

    Button onlyNormal(hit, "", Rect(0, 0, 40, 20));
    onlyNormal.loadBackgroundImage(normal.c_str());
    onlyNormal.setActive(true);
    onlyNormal.draw(screen);
    EXPECT_EQ(at(20, 10), rgb(255, 255, 0));

    Button onlyLit(hit, "", Rect(0, 0, 40, 20));
    onlyLit.setActiveColour(rgb(200, 0, 0));
    onlyLit.loadActiveBackgroundImage(lit.c_str());
    onlyLit.draw(screen);
    EXPECT_EQ(at(20, 10), rgb(200, 0, 0)); // inactive: the filled face
    onlyLit.setActive(true);
    onlyLit.draw(screen);
    EXPECT_EQ(at(20, 10), rgb(0, 255, 255));
}

// The image's top-left colour is drawn as transparent: at (1, 1) the blue screen shows through,
// while the green dot at (5, 5) is drawn.
TEST_F(ButtonTest, TransparentFaceLetsItsTopLeftColourThrough)
{
    TempTree tree;
    SDL_Surface* const image = SDL_CreateRGBSurface(0, 10, 10, 16, screen->format->Rmask,
                                                    screen->format->Gmask,
                                                    screen->format->Bmask, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    SDL_Rect dot = {5, 5, 2, 2};
    SDL_FillRect(image, &dot, SDL_MapRGB(image->format, 0, 255, 0));
    const std::string file = tree.path("gfx/round.bmp");
    SDL_SaveBMP(image, file.c_str());
    SDL_FreeSurface(image);

    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "", Rect(0, 0, 10, 10));
    button.loadTransparentBackgroundImage(file.c_str());
    SDL_FillRect(screen, nullptr, rgb(0, 0, 255));
    button.draw(screen);
    EXPECT_EQ(at(1, 1), rgb(0, 0, 255));
    EXPECT_EQ(at(5, 5), rgb(0, 255, 0));
}

namespace {

// Whether the fixture font's hollow glyph box of width 3 and height 8 is at (x, y).
::testing::AssertionResult glyphAt(SDL_Surface* s, int x, int y, Uint32 face)
{
    // Ink must sit at the box's top-left and bottom-right corners, while the pixel inside the box
    // and the pixels just left of and above it show the face, so the glyph starts exactly at (x,
    // y).
    const Uint32 ink = widgetfixture::inkColour(s);
    if (getPixel(s, x, y) != ink || getPixel(s, x + 2, y + 7) != ink) {
        return ::testing::AssertionFailure() << "no ink at " << x << "," << y;
    }
    if (getPixel(s, x + 1, y + 1) != face || getPixel(s, x - 1, y) != face ||
        getPixel(s, x, y - 1) != face) {
        return ::testing::AssertionFailure() << "glyph not alone at " << x << "," << y;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(ButtonTest, CaptionIsCentredOnTheFaceAndDrawnLiterally)
{
    TempTree tree;
    widgetfixture::loadTheme(tree);
    Callback0<Counter> hit(&counter, &Counter::hit);
    const Uint32 face = rgb(112, 183, 254);

    // 50 by 20 at (10, 10); "Ok" is 8 pixels wide, 8 high: x 10 + 25 - 4, y 20 - 4.
    Button button(hit, "Ok", Rect(10, 10, 60, 30));
    button.setActiveColour(face);
    button.draw(screen);
    // The two glyphs stand 4 pixels apart, at x 31 and 35, with face colour at 39, so nothing is
    // drawn after the caption.
    EXPECT_TRUE(glyphAt(screen, 31, 16, face));
    EXPECT_TRUE(glyphAt(screen, 35, 16, face));
    EXPECT_EQ(at(39, 16), face);

    // "%s%d" stays four characters: 16 wide, from x 10 + 25 - 8.
    SDL_FillRect(screen, nullptr, rgb(0, 0, 0));
    Button percent(hit, "%s%d", Rect(10, 10, 60, 30));
    percent.setActiveColour(face);
    percent.draw(screen);
    // The four glyphs stand at x 27, 31, 35 and 39, and the face shows at 43 after the last.
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(glyphAt(screen, 27 + 4 * i, 16, face)) << i;
    }
    EXPECT_EQ(at(43, 16), face);
}

TEST_F(ButtonTest, CaptionCentresOverASmallerFaceImage)
{
    TempTree tree;
    widgetfixture::loadTheme(tree);
    const Uint32 face = rgb(255, 255, 0);
    const std::string file = writeImage(tree, "small.bmp", 20, 12, face);
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "Ok", Rect(10, 10, 60, 40));
    button.loadBackgroundImage(file.c_str());
    button.draw(screen);
    // Over the 20 by 12 image: x 10 + 10 - 4, y (6 + 10) - 4.
    EXPECT_TRUE(glyphAt(screen, 16, 12, face));
    EXPECT_TRUE(glyphAt(screen, 20, 12, face));
}

// With sound on, the access key fires the callback and leaves exactly one channel playing; with
// sound off, a click still fires but plays nothing. Halting every channel first keeps earlier
// sounds out of the count.
TEST_F(ButtonTest, PressPlaysTheClickSoundThenFires)
{
    TempTree tree;
    widgetfixture::loadTheme(tree);
    Options::Instance()->setSoundEnabled(true);
    Mix_HaltChannel(-1);
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "", Rect(0, 0, 10, 10));
    button.setAccessKey(SDLK_RETURN);
    EXPECT_TRUE(button.keyPress(SDLK_RETURN, KMOD_NONE, 0));
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    Mix_HaltChannel(-1);

    Options::Instance()->setSoundEnabled(false);
    EXPECT_TRUE(button.mouseDown(5, 5));
    EXPECT_EQ(counter.hits, 2);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// A face image that cannot be loaded ends the process with code 1 after its path is logged, for
// the normal and the lit image alike. Each statement runs in a child, and the log level is set
// there so the message reaches the output that the pattern is matched against.
TEST_F(ButtonDeathTest, MissingFaceImageEndsTheProcess)
{
    Callback0<Counter> hit(&counter, &Counter::hit);
    Button button(hit, "", Rect(0, 0, 10, 10));
    EXPECT_EXIT(
        {
            Log::Instance()->setLogLevel(LOG_CONSOLE);
            button.loadBackgroundImage("../gfx/missing.png");
        },
        testing::ExitedWithCode(1), "Trouble loading image \\.\\./gfx/missing\\.png");
    EXPECT_EXIT(
        {
            Log::Instance()->setLogLevel(LOG_CONSOLE);
            button.loadActiveBackgroundImage("../gfx/lit.png");
        },
        testing::ExitedWithCode(1), "Trouble loading image \\.\\./gfx/lit\\.png");
}
