/*
 * Drives the handheld input layer through the test frame loop. Buttons are pressed or released by
 * helper calls or by queued desktop key events, runFrame processes them, and whatever reaches the
 * widget stack is written as text by InputRecorder, which the fixture pushes on top. The journal
 * string belongs to the fixture, and the recorder appends to it by reference. frame() adds "| "
 * after each runFrame, so the expected strings show which frame each key or click arrived in.
 * resetGameState runs before and after each test, so button, pointer and key-state arrays start
 * clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/GP2X.h"
#include "frame/Handheld.h"
#include "frame/QuendrelWorld.h"
#include "tests/support/TestSupport.h"

using namespace Handheld;

// Writes every key and click that reaches the top of the stack.
class InputRecorder : public IWidget {
public:
    explicit InputRecorder(std::string& out) : journal(out) {}
    // Records the key as its number, so the expected journals compare codes.
    bool keyPress(SDLKey key, SDLMod, unsigned short) override
    {
        journal += "k" + std::to_string(key) + " ";
        // Returning true claims the event as handled.
        return true;
    }
    bool mouseDown(int x, int y) override
    {
        journal += "m" + std::to_string(x) + "," + std::to_string(y) + " ";
        return true;
    }
    // Focus changes show up as "on " and "off ", which the focus test reads.
    void setActive(bool value) override { journal += value ? "on " : "off "; }
    std::string& journal;
};

class HandheldTest : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        resetGameState();
        // Pushed after the reset, so it is the top widget and receives all input.
        winman->push(new InputRecorder(journal));
    }
    void TearDown() override { resetGameState(); }
    void frame()
    {
        runFrame();
        journal += "| ";
    }
    // Builds an SDL keyboard event with no modifiers and no unicode value. The type is set in both
    // the event and its key member.
    static void pushKey(SDLKey key, bool down)
    {
        SDL_Event event;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.type = event.type;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = KMOD_NONE;
        event.key.keysym.unicode = 0;
        event.key.keysym.scancode = 0;
        SDL_PushEvent(&event);
    }
    std::string journal;
};

// The SDL key number that a released button gives with the pointer shown and with it hidden.
struct ReleaseCase {
    int button;
    int keyWithPointer;
    int keyWithoutPointer;
};

TEST_F(HandheldTest, ReleasedButtonsGiveKeys)
{
    // With the pointer shown, the eight directions and B give 315. Without it, directions give
    // their arrow codes, with diagonals folded to left (276) or right (275). Button 19, outside
    // the named set, gives 315 either way.
    const ReleaseCase cases[] = {
        {BUTTON_UP, 315, 273},        {BUTTON_UP_LEFT, 315, 276},  {BUTTON_LEFT, 315, 276},
        {BUTTON_DOWN_LEFT, 315, 276}, {BUTTON_DOWN, 315, 274},     {BUTTON_DOWN_RIGHT, 315, 275},
        {BUTTON_RIGHT, 315, 275},     {BUTTON_UP_RIGHT, 315, 275}, {BUTTON_START, 27, 27},
        {BUTTON_SELECT, 32, 32},      {BUTTON_L, 108, 108},        {BUTTON_R, 114, 114},
        {BUTTON_A, 97, 97},           {BUTTON_B, 315, 98},         {BUTTON_Y, 121, 121},
        {BUTTON_X, 120, 120},         {BUTTON_VOLUP, 43, 43},      {BUTTON_VOLDOWN, 45, 45},
        {BUTTON_CLICK, 13, 13},       {19, 315, 315},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.button);
        GP2X_MouseOn();
        EXPECT_EQ(GP2X_to_SDLK(c.button), c.keyWithPointer);
        GP2X_MouseOff();
        EXPECT_EQ(GP2X_to_SDLK(c.button), c.keyWithoutPointer);
    }
}

TEST_F(HandheldTest, HeldButtonsFillTheKeyStateArray)
{
    // With the pointer hidden, directions fill the arrow entries of the key-state array.
    GP2X_MouseOff();
    int count = 0;
    // The array is read again after later frames through this same pointer, so it shows live
    // state.
    Uint8* const keys = GP2X_GetKeyStateArray(&count);
    EXPECT_EQ(count, 323);
    // A diagonal sets both of its arrows.
    pressButton(BUTTON_UP_LEFT);
    pressButton(BUTTON_X);
    frame();
    EXPECT_EQ(keys[SDLK_UP], 1);
    EXPECT_EQ(keys[SDLK_LEFT], 1);
    EXPECT_EQ(keys[SDLK_x], 1);
    EXPECT_EQ(keys[SDLK_DOWN], 0);
    // Releasing the diagonal clears both arrows, while X stays held.
    releaseButton(BUTTON_UP_LEFT);
    frame();
    EXPECT_EQ(keys[SDLK_UP], 0);
    EXPECT_EQ(keys[SDLK_LEFT], 0);
    EXPECT_EQ(keys[SDLK_x], 1);
    // Nothing reaches the widgets while the buttons are held. The up-left release gives one left
    // key (276), and X, still held, gives nothing yet.
    EXPECT_EQ(journal, "| k276 | ");
    // Summed over all 323 entries, only x is still held.
    int held = 0;
    for (int k = 0; k < count; k++) {
        held += keys[k];
    }
    EXPECT_EQ(held, 1);
    // Indices outside 0..322 report not held.
    EXPECT_FALSE(GP2X_KeyHeld(-1));
    EXPECT_FALSE(GP2X_KeyHeld(323));
    EXPECT_TRUE(GP2X_KeyHeld(SDLK_x));
}

TEST_F(HandheldTest, ThePointerCreepsThenJumpsAndStopsAtTheEdge)
{
    // Only the held direction moves the pointer, one step per GetMouseState call.
    recordButton(BUTTON_RIGHT, true);
    int x = -1;
    int y = -1;
    // The first ten calls creep one pixel each, taking x from 1 to 10.
    for (int i = 1; i <= 10; i++) {
        GP2X_GetMouseState(&x, &y);
        EXPECT_EQ(x, i);
    }
    // On the eleventh call the step grows, and x jumps from 10 to 17.
    GP2X_GetMouseState(&x, &y);
    EXPECT_EQ(x, 17);
    // Sixty more calls would carry x far past the edge, but it stops at 319 and y stays at 0.
    for (int i = 0; i < 60; i++) {
        GP2X_GetMouseState(&x, &y);
    }
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 0);
    // A reversal starts the creep again.
    recordButton(BUTTON_RIGHT, false);
    // Up-left after the release moves one pixel back (x 318). Going up at y 0 leaves y at 0.
    recordButton(BUTTON_UP_LEFT, true);
    GP2X_GetMouseState(&x, &y);
    EXPECT_EQ(x, 318);
    EXPECT_EQ(y, 0);
    recordButton(BUTTON_UP_LEFT, false);
    recordButton(BUTTON_X, true);
    // With X held and the pointer shown, the call returns 1. With the pointer hidden it returns 0.
    EXPECT_EQ(GP2X_GetMouseState(&x, &y), 1);
    GP2X_MouseOff();
    EXPECT_EQ(GP2X_GetMouseState(&x, &y), 0);
}

TEST_F(HandheldTest, ReleasingXWithThePointerShownGivesTheKeyThenTheClick)
{
    pressButton(BUTTON_X);
    frame();
    frame();
    releaseButton(BUTTON_X);
    frame();
    frame();
    // The release gives key 120 in its own frame, and the click at the pointer's 0,0 arrives one
    // frame later.
    EXPECT_EQ(journal, "| | k120 | m0,0 | ");
}

TEST_F(HandheldTest, TheDesktopKeyboardStandsInForTheButtons)
{
    // Without the pointer, desktop arrow keys drive the buttons and the key-state array.
    GP2X_MouseOff();
    Uint8* const keys = GP2X_GetKeyStateArray(nullptr);
    pushKey(SDLK_UP, true);
    pushKey(SDLK_LEFT, true);
    frame();
    // Up and left held together read as the up-left button, not as up.
    EXPECT_TRUE(buttonHeld(BUTTON_UP_LEFT));
    EXPECT_FALSE(buttonHeld(BUTTON_UP));
    EXPECT_EQ(keys[SDLK_UP], 1);
    EXPECT_EQ(keys[SDLK_LEFT], 1);
    // Both keys released in one frame leave left alone for an instant, which gives the second 276
    // in the journal below.
    pushKey(SDLK_UP, false);
    pushKey(SDLK_LEFT, false);
    frame();
    EXPECT_FALSE(buttonHeld(BUTTON_LEFT));
    EXPECT_EQ(keys[SDLK_LEFT], 0);
    // Up alone was pressed, up-left replaced it, left alone remained, then nothing.
    EXPECT_EQ(journal, "k273 | k276 k276 | ");
    journal.clear();
    pushKey(SDLK_x, true);
    frame();
    EXPECT_EQ(keys[SDLK_x], 1);
    pushKey(SDLK_x, false);
    // Keypad enter gives 13, u gives 117, and an equals release alone gives 43, each on release
    // and in event order.
    pushKey(SDLK_KP_ENTER, true);
    pushKey(SDLK_KP_ENTER, false);
    pushKey(SDLK_u, true);
    pushKey(SDLK_u, false);
    pushKey(SDLK_EQUALS, false);
    frame();
    EXPECT_EQ(keys[SDLK_x], 0);
    EXPECT_EQ(journal, "| k120 k13 k117 k43 | ");
}

TEST_F(HandheldTest, AQuitStillLetsTheRestOfTheFrameRun)
{
    SDL_Event quitEvent;
    quitEvent.type = SDL_QUIT;
    // The quit is queued before the A release, so the same frame sees both.
    SDL_PushEvent(&quitEvent);
    releaseButton(BUTTON_A);
    // runFrame reports true here with the quit queued, and A's key still reached the widgets in
    // that frame.
    EXPECT_TRUE(runFrame());
    EXPECT_EQ(journal, "k97 ");
    // Clears the quit so that later tests' frames run normally.
    resetFrameLoop();
}

TEST_F(HandheldTest, OnlyFocusChangesBeyondThePointerReachTheWidgets)
{
    TempTree tree;
    SDL_Event event;
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    // Losing mouse focus alone reaches no widget and logs nothing.
    event.active.state = SDL_APPMOUSEFOCUS;
    event.active.gain = 0;
    handleEvent(event);
    // Input focus lost and then regained gives "off" and "on", and each logs a pause line.
    event.active.state = SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;
    handleEvent(event);
    event.active.gain = 1;
    handleEvent(event);
    EXPECT_EQ(journal, "off on ");
    EXPECT_EQ(readFile("log.txt"),
              "Paused: because of active event\nPaused: because of active event\n");
}
