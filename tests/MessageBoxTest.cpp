/*
 * Tests the modal message box. Its size comes from its once-formatted text, and it is centred on
 * the screen and drawn with the dialog look. On the window manager's stack, any key or a click on
 * the box asks to close it, and the removal happens at the next processed frame. No key or click
 * ever reaches the widget beneath.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <string>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Handheld.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "tests/WidgetFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/MessageBox.h"

namespace {

// A screen below the box that records the input reaching it.
struct Below : IWidget {
    Below() : IWidget(0, 0) {}
    bool keyPress(SDLKey, SDLMod, unsigned short) override
    {
        // Below counts the keys and clicks that get past the box; the tests expect both counts to
        // stay at zero.
        keys++;
        return true;
    }
    bool mouseDown(int, int) override
    {
        clicks++;
        return true;
    }
    int keys = 0;
    int clicks = 0;
};

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen = testScreen();
        resetGameState();
        widgetfixture::loadTheme(tree);
        // Sound is off, so closing the box plays nothing; the help-key test turns it back on to
        // hear the click.
        Options::Instance()->setSoundEnabled(false);
        SDL_FillRect(screen, nullptr, 0);
    }
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(screen->format, r, g, b); }
    Uint32 at(int x, int y) const { return getPixel(screen, x, y); }
    TempTree tree;
    SDL_Surface* screen = nullptr;
};

} // namespace

// The menu font of the fixture is 20 high and 4 pixels a glyph.
TEST_F(MessageBoxTest, SizedToItsTextAndCentredInTheDialogLook)
{
    // 25 glyphs of 4 pixels make 100, plus 40 of padding gives 140. On the 320 by 240 screen that
    // puts the left edge at (320 - 140) / 2 = 90 and the top at (240 - 60) / 2 = 90.
    MessageBox box(screen, "%s%d", "ABCDEFGHIJKLMNOP", 123456789); // 25 glyphs
    EXPECT_EQ(box.position.x, 90.0f);
    EXPECT_EQ(box.position.y, 90.0f);
    EXPECT_EQ(box.getWidth(), 140);
    EXPECT_EQ(box.getHeight(), 60);
    EXPECT_TRUE(box.getModal());
    EXPECT_TRUE(box.getActive());
    EXPECT_EQ(box.getBorderThickness(), 2);

    box.draw(screen);
    const Uint32 light = rgb(202, 101, 152);
    const Uint32 dark = rgb(106, 5, 56);
    // Columns 90 and 91 are the light border, 2 thick, and the face starts at 92. The dark edge
    // ends at 229, and column 230 lies outside the box.
    EXPECT_EQ(at(90, 120), light);
    EXPECT_EQ(at(91, 120), light);
    EXPECT_EQ(at(92, 120), rgb(154, 53, 104));
    EXPECT_EQ(at(229, 120), dark);
    EXPECT_EQ(at(228, 120), dark);
    EXPECT_EQ(at(160, 149), dark);
    EXPECT_EQ(at(230, 120), 0u);
    // The text starts 20 pixels in; the hidden closing button draws nothing over it.
    EXPECT_EQ(at(110, 110), widgetfixture::inkColour(screen));
    EXPECT_EQ(at(109, 110), rgb(154, 53, 104));
    EXPECT_EQ(at(100, 100), rgb(154, 53, 104));
}

TEST_F(MessageBoxTest, TextWiderThanTheScreenStaysCentred)
{
    // 80 glyphs make 320 pixels, or 360 with padding, so centring gives (320 - 360) / 2 = -20,
    // past the screen's left edge.
    MessageBox box(screen, "%s", std::string(80, 'W').c_str()); // 320 pixels
    EXPECT_EQ(box.position.x, -20.0f);
    EXPECT_EQ(box.getWidth(), 360);
    EXPECT_EQ(box.position.x + box.getWidth() / 2, 160.0f);
}

TEST_F(MessageBoxTest, FormattedOnceAndCutAt1023Characters)
{
    MessageBox percent(screen, "%s", "50%d"); // shown as four characters
    EXPECT_EQ(percent.getWidth(), 16 + 40);
    // 1100 characters are formatted but only 1023 are kept, so the width is 1023 * 4 + 40.
    MessageBox cut(screen, "%s%s", std::string(1000, 'a').c_str(), std::string(100, 'b').c_str());
    EXPECT_EQ(cut.getWidth(), 1023 * 4 + 40);
}

TEST_F(MessageBoxTest, OnTheStackAnyKeyClosesItAtTheNextFrameAndNothingBelowGetsIt)
{
    const int keys[] = {GP2X_ANY_KEY, SDLK_RETURN, SDLK_a, SDLK_ESCAPE};
    for (const int key : keys) {
        winman->reset();
        Below* const below = new Below();
        winman->push(below);
        MessageBox* const box = new MessageBox(screen, "%s", "Level 2");
        winman->push(box);
        EXPECT_TRUE(winman->keyPress(static_cast<SDLKey>(key), KMOD_NONE, 0));
        EXPECT_TRUE(winman->keyPress(static_cast<SDLKey>(key), KMOD_NONE, 0)); // queued twice
        EXPECT_EQ(below->keys, 0);
        EXPECT_EQ(winman->getTop(), box); // still there until the next frame
        winman->processFrame(screen);
        EXPECT_EQ(winman->getCount(), 1) << key;
        EXPECT_EQ(winman->getTop(), below);
        winman->processFrame(screen); // the second removal finds nothing
        EXPECT_EQ(winman->getTop(), below);
        EXPECT_EQ(below->keys, 0);
    }
}

TEST_F(MessageBoxTest, TheHandheldsHelpKeyClosesItThroughTheFrameLoopWithTheClickSound)
{
    Options::Instance()->setSoundEnabled(true);
    // Halting every channel first makes Mix_Playing count only the click from the closing key.
    Mix_HaltChannel(-1);
    Below* const below = new Below();
    winman->push(below);
    winman->push(new MessageBox(screen, "%s", "Get ready"));
    GP2X_MouseOn(); // the stick gives the Help key while the pointer is shown
    Handheld::pressButton(Handheld::BUTTON_UP);
    runFrames(1);
    // Holding the stick alone leaves the box open; letting go gives the key, which closes the box
    // on that frame.
    EXPECT_EQ(winman->getCount(), 2);
    Handheld::releaseButton(Handheld::BUTTON_UP);
    runFrames(1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(winman->getCount(), 1);
    EXPECT_EQ(winman->getTop(), below);
    EXPECT_EQ(below->keys, 0);
    Mix_HaltChannel(-1);
}

TEST_F(MessageBoxTest, ClicksStopAtTheBoxAndOneOnItClosesIt)
{
    Below* const below = new Below();
    winman->push(below);
    MessageBox* const box = new MessageBox(screen, "%s", "Paused");
    winman->push(box);
    EXPECT_TRUE(winman->mouseDown(5, 5)); // outside: swallowed, the box stays
    winman->processFrame(screen);
    EXPECT_EQ(winman->getTop(), box);
    EXPECT_TRUE(winman->mouseDown(160, 120));
    winman->processFrame(screen);
    EXPECT_EQ(winman->getTop(), below);
    EXPECT_EQ(below->clicks, 0);
}
