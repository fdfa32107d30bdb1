/*
 * Tests how a Window draws its background, border and controls onto the screen and routes clicks,
 * keys and timed actions to the controls it holds, using probes that count the input they get and
 * paint one 4 by 4 block. Each test starts with the screen filled blue, so a blue pixel marks a
 * place the window left untouched. Controls are added with new and never deleted by the tests. The
 * probe here sits in an anonymous namespace so it cannot clash with a class of the same name in
 * another test file.
 */
#include <gtest/gtest.h>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "tests/support/TestSupport.h"
#include "widgets/Window.h"

namespace {

// A control that records what reaches it and paints one block of colour.
struct Probe : IWidget {
    // Draw paints (2, 2) to (5, 5) of the surface it is given, so inside a window at (100, 100)
    // the block reads at (102, 102) to (105, 105) on screen.
    Probe(bool takes, Uint32 paint = 0) : IWidget(0, 0), takesInput(takes), colour(paint) {}
    bool mouseDown(int x, int y) override
    {
        clicks++;
        lastX = x;
        lastY = y;
        return takesInput;
    }
    bool keyPress(SDLKey key, SDLMod, unsigned short) override
    {
        keys++;
        lastKey = key;
        return takesInput;
    }
    void draw(SDL_Surface* target) override
    {
        SDL_Rect block = {2, 2, 4, 4};
        SDL_FillRect(target, &block, colour);
    }
    bool takesInput;
    Uint32 colour;
    int clicks = 0;
    int keys = 0;
    int lastX = -1;
    int lastY = -1;
    int lastKey = -1;
};

struct Ticker {
    void tick() { ticks++; }
    int ticks = 0;
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen = testScreen();
        resetGameState();
        SDL_FillRect(screen, nullptr, rgb(0, 0, 255));
    }
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(screen->format, r, g, b); }
    Uint32 at(int x, int y) const { return getPixel(screen, x, y); }
    SDL_Surface* screen = nullptr;
};

using WindowDeathTest = WindowTest;

} // namespace

TEST_F(WindowTest, BorderRingsAndInnerBevelColours)
{
    // The window lies at (10, 10) and is 20 by 15 pixels.
    Window window(screen, Rect(10, 10, 30, 25));
    window.setBackgroundColour(rgb(20, 240, 100));
    window.setInnerBevel(true);
    window.setBorderThickness(2);
    EXPECT_TRUE(window.getBorder());
    window.draw(screen);

    // Both bevel colours are 48 per channel off the background, clamped to 0..255: 20, 240, 100
    // gives 68, 255 (not 288), 148 and 0 (not -28), 192, 52.
    const Uint32 light = rgb(68, 255, 148);
    const Uint32 dark = rgb(0, 192, 52);
    // A thickness of 2 makes two rings: the outer one on columns 10 and 29 and rows 10 and 24, the
    // inner one a pixel further in.
    for (int ring = 0; ring < 2; ring++) {
        const int left = 10 + ring;
        const int top = 10 + ring;
        const int right = 29 - ring;
        const int bottom = 24 - ring;
        EXPECT_EQ(at(left, 17), light) << ring;
        EXPECT_EQ(at(20, top), light) << ring;
        EXPECT_EQ(at(right, top), light) << ring; // the top line runs to the corner
        EXPECT_EQ(at(right, 17), dark) << ring;
        EXPECT_EQ(at(20, bottom), dark) << ring;
        EXPECT_EQ(at(left, bottom), dark) << ring; // the bottom-left corner is dark
    }
    EXPECT_EQ(at(12, 17), rgb(20, 240, 100));
    EXPECT_EQ(at(27, 22), rgb(20, 240, 100));
    EXPECT_EQ(at(9, 17), rgb(0, 0, 255));
    EXPECT_EQ(at(30, 17), rgb(0, 0, 255));
    EXPECT_EQ(at(20, 25), rgb(0, 0, 255));
}

TEST_F(WindowTest, BevelOffAndBorderColourKeepTheFlags)
{
    Window window(screen, Rect(0, 0, 10, 10));
    window.setBackgroundColour(rgb(154, 53, 104));
    window.setInnerBevel(true);
    const Uint32 light = window.getBorderTopLeftColour();
    // From 154, 53, 104, adding 48 gives 202, 101, 152 and subtracting gives 106, 5, 56.
    EXPECT_EQ(light, rgb(202, 101, 152));
    EXPECT_EQ(window.getBorderBottomRightColour(), rgb(106, 5, 56));
    window.setInnerBevel(false);
    // Turning the bevel off keeps the border and its colours; setBorderColour then sets both sides
    // to one colour.
    EXPECT_TRUE(window.getBorder());
    EXPECT_EQ(window.getBorderTopLeftColour(), light);
    window.setBorderColour(rgb(1, 2, 3));
    EXPECT_EQ(window.getBorderTopLeftColour(), rgb(1, 2, 3));
    EXPECT_EQ(window.getBorderBottomRightColour(), rgb(1, 2, 3));
}

TEST_F(WindowTest, PixelValueZeroShowsWhatLiesBeneath)
{
    Window clear(screen, Rect(40, 40, 60, 60)); // default background 0
    clear.draw(screen);
    // With colour key 0 an all-zero background is transparent, so blue shows at the corner and the
    // middle.
    EXPECT_EQ(at(40, 40), rgb(0, 0, 255));
    EXPECT_EQ(at(50, 50), rgb(0, 0, 255));

    Window solid(screen, Rect(100, 100, 120, 120));
    solid.setBackgroundColour(rgb(154, 53, 104));
    solid.addControl(new Probe(false, 0)); // paints black at (2, 2) - (5, 5)
    solid.draw(screen);
    // The probe's zero block is a hole at screen (102..105), showing blue; (101, 101) and (106,
    // 106) fall just outside it.
    EXPECT_EQ(at(103, 103), rgb(0, 0, 255));
    EXPECT_EQ(at(101, 101), rgb(154, 53, 104));
    EXPECT_EQ(at(106, 106), rgb(154, 53, 104));
}

TEST_F(WindowTest, HiddenWindowAndHiddenControlsDrawNothing)
{
    Window window(screen, Rect(0, 0, 20, 20));
    window.setBackgroundColour(rgb(255, 0, 0));
    Probe* const probe = new Probe(false, rgb(0, 255, 0));
    window.addControl(probe);
    window.setVisible(false);
    window.draw(screen);
    EXPECT_EQ(at(5, 5), rgb(0, 0, 255));
    // Hidden, the window drew nothing; shown again with its probe hidden, the background fills
    // where the block would be.
    window.setVisible(true);
    probe->setVisible(false);
    window.draw(screen);
    EXPECT_EQ(at(3, 3), rgb(255, 0, 0));
}

TEST_F(WindowTest, WithoutEnabledBackgroundThePreviousFrameStays)
{
    Window window(screen, Rect(0, 0, 20, 20));
    window.setBackgroundColour(rgb(255, 0, 0));
    Probe* const probe = new Probe(false, rgb(0, 255, 0));
    window.addControl(probe);
    window.draw(screen);
    window.setEnabledBackground(false);
    window.setBackgroundColour(rgb(255, 255, 0));
    probe->setVisible(false);
    // With the fill off the window keeps its last frame: the green block stays though the probe is
    // hidden, and the red is not replaced by yellow.
    window.draw(screen);
    EXPECT_EQ(at(3, 3), rgb(0, 255, 0));
    EXPECT_EQ(at(10, 10), rgb(255, 0, 0));
}

namespace {

struct ClickCase {
    const char* name;
    int x;
    int y;
    bool modal;
    bool visible;
    bool secondTakes;
    bool handled;
    bool offered;      // the controls saw the click
    bool deactivated;  // the controls lost their active flags
};

} // namespace

// The window covers (10, 20) to (110, 70), the end column and row included.
TEST_F(WindowTest, ClickRoutingTable)
{
    // Edges count as inside, and a click there reaches both controls relative to the window, so
    // (50, 40) arrives as (40, 20). A click outside reaches no control and deactivates the window
    // and both controls. A modal window reports each click handled, except one inside it while
    // invisible, which is neither offered nor handled and deactivates nothing.
    const ClickCase cases[] = {
        {"top-left edge, modal", 10, 20, true, true, false, true, true, false},
        {"bottom-right edge, not modal", 110, 70, false, true, false, false, true, false},
        {"inside, a control takes it", 50, 40, false, true, true, true, true, false},
        {"one past the right edge, modal", 111, 70, true, true, false, true, false, true},
        {"one past the bottom edge, not modal", 110, 71, false, true, false, false, false, true},
        {"left of it, not modal", 9, 45, false, true, true, false, false, true},
        {"outside an invisible modal window", 200, 200, true, false, false, true, false, true},
        {"inside an invisible modal window", 50, 40, true, false, true, false, false, false},
    };
    for (const ClickCase& c : cases) {
        Window window(screen, Rect(10, 20, 110, 70));
        window.setModal(c.modal);
        window.setVisible(c.visible);
        Probe* const first = new Probe(false);
        Probe* const second = new Probe(c.secondTakes);
        first->setActive(true);
        second->setActive(true);
        window.addControl(first);
        window.addControl(second);

        EXPECT_EQ(window.mouseDown(c.x, c.y), c.handled) << c.name;
        EXPECT_EQ(first->clicks, c.offered ? 1 : 0) << c.name;
        EXPECT_EQ(second->clicks, c.offered ? 1 : 0) << c.name;
        if (c.offered) {
            EXPECT_EQ(first->lastX, c.x - 10) << c.name;
            EXPECT_EQ(first->lastY, c.y - 20) << c.name;
        }
        EXPECT_EQ(first->getActive(), !c.deactivated) << c.name;
        EXPECT_EQ(second->getActive(), !c.deactivated) << c.name;
        EXPECT_EQ(window.getActive(), !c.deactivated) << c.name;
    }
}

TEST_F(WindowTest, ClickInsideReactivatesAndOutsideAnInactiveWindowLeavesControls)
{
    Window window(screen, Rect(0, 0, 50, 50));
    Probe* const probe = new Probe(false);
    window.addControl(probe);
    window.mouseDown(80, 80);
    EXPECT_FALSE(window.getActive());
    probe->setActive(true);
    window.mouseDown(80, 80); // already inactive: the controls keep their flags
    EXPECT_TRUE(probe->getActive());
    window.mouseDown(10, 10);
    EXPECT_TRUE(window.getActive());
}

TEST_F(WindowTest, KeysReachEveryControlWhateverTheFlags)
{
    struct KeyCase {
        bool modal;
        bool visible;
        bool secondTakes;
        bool handled;
    };
    // Every control gets the key whatever the flags; the call returns true when the window is
    // modal or the second control takes it.
    const KeyCase cases[] = {
        {true, true, false, true},
        {false, true, false, false},
        {false, true, true, true},
        {true, false, false, true}, // an invisible window still takes keys
        {false, false, true, true},
    };
    for (const KeyCase& c : cases) {
        Window window(screen, Rect(0, 0, 10, 10));
        window.setModal(c.modal);
        window.setVisible(c.visible);
        // The window is inactive and the first control hidden to show that neither flag keeps a
        // key from a control.
        window.setActive(false);
        Probe* const first = new Probe(false);
        Probe* const second = new Probe(c.secondTakes);
        first->setVisible(false);
        window.addControl(first);
        window.addControl(second);
        EXPECT_EQ(window.keyPress(SDLK_RETURN, KMOD_NONE, 0), c.handled);
        EXPECT_EQ(first->keys, 1);
        EXPECT_EQ(second->keys, 1);
        EXPECT_EQ(second->lastKey, SDLK_RETURN);
    }
}

TEST_F(WindowTest, NestedWindowDrawsAndRoutesInItsParentsCoordinates)
{
    Window outer(screen, Rect(50, 50, 150, 150));
    outer.setBackgroundColour(rgb(255, 255, 255));
    Window* const inner = new Window(screen, Rect(10, 10, 30, 30));
    inner->setBackgroundColour(rgb(255, 0, 0));
    Probe* const probe = new Probe(true, rgb(0, 255, 0));
    inner->addControl(probe);
    outer.addControl(inner);
    outer.draw(screen);
    // Inner's corner sits 10 past outer's (50, 50), at screen (60, 60), so the probe's block
    // covers (62, 62) to (65, 65).
    EXPECT_EQ(at(59, 59), rgb(255, 255, 255));
    EXPECT_EQ(at(60, 60), rgb(255, 0, 0));
    EXPECT_EQ(at(63, 63), rgb(0, 255, 0));

    // The click is made relative once per level: (65, 67) less 50 gives (15, 17) in outer, less 10
    // gives (5, 7) in inner.
    EXPECT_TRUE(outer.mouseDown(65, 67));
    EXPECT_EQ(probe->lastX, 5);
    EXPECT_EQ(probe->lastY, 7);
}

TEST_F(WindowTest, TimedActionRunsOnceTheIntervalIsExceededAndKeysRestartIt)
{
    Ticker ticker;
    Window window(screen, Rect(0, 0, 10, 10));
    Callback0<Ticker> tick(&ticker, &Ticker::tick);
    window.setTimedAction(tick, 10000, true);
    // At exactly the interval nothing runs; the elapsed time must exceed 10000, so one more unit
    // sets it off.
    advanceFakeClock(10000);
    window.animate();
    EXPECT_EQ(ticker.ticks, 0);
    advanceFakeClock(1);
    window.animate();
    // Running the action does not restart the timer, so each later animate runs it again.
    window.animate();
    EXPECT_EQ(ticker.ticks, 2);

    // With the restart flag a key restarts the count, so 10000 more runs nothing and 10001 does.
    window.keyPress(SDLK_a, KMOD_NONE, 0);
    advanceFakeClock(10000);
    window.animate();
    EXPECT_EQ(ticker.ticks, 2);
    advanceFakeClock(1);
    window.animate();
    EXPECT_EQ(ticker.ticks, 3);
}

TEST_F(WindowTest, KeysDoNotRestartWithoutTheFlag)
{
    Ticker ticker;
    Window window(screen, Rect(0, 0, 10, 10));
    Callback0<Ticker> tick(&ticker, &Ticker::tick);
    window.setTimedAction(tick, 100, false);
    advanceFakeClock(90);
    // Without the flag this key at 90 restarts nothing, so 101 in all exceeds the 100 interval.
    window.keyPress(SDLK_a, KMOD_NONE, 0);
    advanceFakeClock(11);
    window.animate();
    EXPECT_EQ(ticker.ticks, 1);
}

TEST_F(WindowTest, SizeMakesAFreshSurfaceWithoutAlphaAndColourKeyZero)
{
    Window window(screen);
    EXPECT_EQ(window.getWindowSurface()->w, 0);
    window.setAlpha(128);
    EXPECT_TRUE(window.getWindowSurface()->flags & SDL_SRCALPHA);
    // The corners (30, 40) and (10, 10) give a 20 by 30 surface, while the position keeps the
    // first corner.
    window.setSize(Rect(30, 40, 10, 10)); // corners either way round
    SDL_Surface* const surface = window.getWindowSurface();
    EXPECT_EQ(surface->w, 20);
    EXPECT_EQ(surface->h, 30);
    EXPECT_EQ(surface->format->BitsPerPixel, 16);
    // The fresh surface drops the alpha set earlier and takes colour key 0, which makes zero
    // pixels show through.
    EXPECT_FALSE(surface->flags & SDL_SRCALPHA);
    EXPECT_TRUE(surface->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(surface->format->colorkey, 0u);
    EXPECT_EQ(window.position.x, 30.0f);
    EXPECT_EQ(window.position.y, 40.0f);
}

TEST_F(WindowTest, NullControlIsRefusedWithAWarning)
{
    TempTree tree;
    // The warning is read back from log.txt in the tree's work directory.
    Window window(screen, Rect(0, 0, 10, 10));
    window.addControl(nullptr);
    EXPECT_EQ(window.getControlCount(), 0);
    EXPECT_NE(readFile(tree.work() + "/log.txt").find("Control added to Window is null"),
              std::string::npos);
}

TEST_F(WindowDeathTest, OpaqueBackgroundImageIsCopiedAndAMissingOneEndsTheProcess)
{
    TempTree tree;
    // No alpha mask, and the screen's colour masks, so the yellow reads back as the screen's
    // yellow.
    SDL_Surface* const image = SDL_CreateRGBSurface(0, 8, 8, 16, screen->format->Rmask,
                                                    screen->format->Gmask,
                                                    screen->format->Bmask, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 255, 0));
    const std::string file = tree.path("gfx/face.bmp");
    SDL_SaveBMP(image, file.c_str());
    SDL_FreeSurface(image);

    Window window(screen, Rect(0, 0, 8, 8));
    window.loadBackgroundImage(file.c_str());
    // The opaque image is copied into the window, so the screen reads yellow at (4, 4).
    window.draw(screen);
    EXPECT_EQ(at(4, 4), rgb(255, 255, 0));

    // The child writes its log to the error stream, where the parent can read it.
    EXPECT_EXIT(
        {
            Log::Instance()->setLogLevel(LOG_CONSOLE);
            window.loadBackgroundImage("../gfx/none.png");
        },
        testing::ExitedWithCode(1), "Trouble loading image \\.\\./gfx/none\\.png");
}
