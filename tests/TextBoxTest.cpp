#include <gtest/gtest.h>

#include <string>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "tests/ControlsFixture.h"
#include "widgets/TextBox.h"

using controlsfixture::CELL_WIDTH;
using controlsfixture::ControlsTest;
using controlsfixture::Recorder;

namespace {

const int BOX_X = 20;
const int BOX_Y = 30;
const int BOX_W = 100;
const int BOX_H = 16;

class TextBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        box = new TextBox(Rect(BOX_X, BOX_Y, BOX_X + BOX_W, BOX_Y + BOX_H));
        recorder.listenTo(box, Recorder::CHANGE | Recorder::CLICK);
    }
    void TearDown() override
    {
        delete box;
        ControlsTest::TearDown();
    }
    bool key(SDLKey k) { return box->keyPress(k, KMOD_NONE, 0); }

    TextBox* box = nullptr;
    Recorder recorder;
};

// Each row: the text, the cursor and the limit before, the key, and the text, cursor,
// result and change callback after.
TEST_F(TextBoxTest, KeysEditTheTextAndMoveTheCursor)
{
    struct Case {
        const char* text;
        int cursor;
        int limit;
        SDLKey key;
        const char* textAfter;
        int cursorAfter;
        bool result;
        bool changed;
    };
    const Case cases[] = {
        {"Z", 0, 10, SDLK_UP, " ", 0, true, true},
        {" ", 0, 10, SDLK_DOWN, "Z", 0, true, true},
        {"a", 0, 10, SDLK_UP, "b", 0, true, true},
        {"AB@", 2, 10, SDLK_UP, "ABA", 2, true, true},
        {"9", 0, 10, SDLK_DOWN, "8", 0, true, true},
        {"\xff", 0, 10, SDLK_UP, "\x01", 0, true, true}, // byte 0 would end the text early
        {"\x01", 0, 10, SDLK_DOWN, "\xff", 0, true, true},
        {"AAA", 0, 3, SDLK_RIGHT, "AAA", 1, true, false},
        {"AAA", 1, 3, SDLK_RIGHT, "AAA", 2, true, false},
        {"AAA", 2, 3, SDLK_RIGHT, "AAA", 2, false, false},
        {"AAA", 3, 10, SDLK_RIGHT, "AAA", 3, true, false},
        {"AAA", 0, 3, SDLK_r, "AAA", 3, true, false},
        {"AAA", 2, 3, SDLK_l, "AAA", 0, true, false},
        {"AB", 0, 10, SDLK_LEFT, "AB", 0, true, false},
        {"AB", 2, 10, SDLK_LEFT, "AB", 1, true, false},
        {"AB", 0, 10, SDLK_BACKSPACE, "AB", 0, false, false},
        {"", 0, 10, SDLK_BACKSPACE, "", 0, false, false},
        {"", 0, 10, SDLK_DELETE, "", 0, false, false},
        {"AB", 2, 10, SDLK_DELETE, "AB", 2, false, false},
        {"AB", 2, 10, SDLK_BACKSPACE, "A", 1, true, true},
        {"ABC", 1, 10, SDLK_BACKSPACE, "BC", 0, true, true},
        {"ABC", 1, 10, SDLK_DELETE, "AC", 1, true, true},
        // After the last character a step appends one, as if a space stood there,
        // while the text is shorter than its limit.
        {"AB", 2, 10, SDLK_UP, "AB!", 2, true, true},
        {"AB", 2, 10, SDLK_DOWN, "ABZ", 2, true, true},
        {"", 0, 3, SDLK_DOWN, "Z", 0, true, true},
        {"AAA", 3, 3, SDLK_UP, "AAA", 3, true, false},
        {"AAA", 3, 3, SDLK_DOWN, "AAA", 3, true, false},
        {"AB", 1, 10, SDLK_q, "AB", 1, false, false},
    };
    for (const Case& c : cases) {
        box->setText(c.text);
        box->setTextLimit(c.limit);
        if (c.cursor != box->getCursorPos()) {
            ASSERT_TRUE(box->setCursorPos(c.cursor)) << c.text << " " << c.cursor;
        }
        box->setActive(true);
        recorder.order.clear();
        const std::string row = std::string("\"") + c.text + "\" at " + std::to_string(c.cursor)
                                + " key " + std::to_string(c.key);
        EXPECT_EQ(key(c.key), c.result) << row;
        EXPECT_STREQ(box->getText(), c.textAfter) << row;
        EXPECT_EQ(box->getCursorPos(), c.cursorAfter) << row;
        EXPECT_EQ(box->getLength(), static_cast<int>(std::string(c.textAfter).size())) << row;
        EXPECT_EQ(recorder.order, c.changed ? "c" : "") << row;
    }
}

// The cycle runs through the 59 characters from space to Z and back to space.
TEST_F(TextBoxTest, UpWalksTheWholeCycle)
{
    box->setText(" ");
    box->setCursorPos(0);
    box->setActive(true);
    std::string seen;
    for (int i = 0; i < 59; i++) {
        seen += box->getText();
        key(SDLK_UP);
    }
    EXPECT_EQ(seen, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_STREQ(box->getText(), " ");
}

// Typing a name from nothing: the text grows one character at a time up to its limit and
// stays terminated.
TEST_F(TextBoxTest, AppendingStopsAtTheLimit)
{
    box->setTextLimit(3);
    box->setActive(true);
    for (int letter = 0; letter < 5; letter++) {
        key(SDLK_r);
        for (int step = 0; step < 26; step++) {
            key(SDLK_DOWN); // appends a Z, then walks it down to A
        }
    }
    EXPECT_STREQ(box->getText(), "AAA");
    EXPECT_EQ(box->getLength(), 3);
    EXPECT_LE(box->getCursorPos(), box->getLength());
}

TEST_F(TextBoxTest, LeavingKeysEndTheEditingAndShowThePointer)
{
    for (SDLKey k : {SDLK_ESCAPE, SDLK_a, SDLK_b, SDLK_x, SDLK_y}) {
        GP2X_MouseOff();
        box->setActive(true);
        recorder.order.clear();
        EXPECT_TRUE(key(k)) << k;
        EXPECT_FALSE(box->getActive()) << k;
        EXPECT_TRUE(GP2X_MouseIsOn()) << k;
        EXPECT_EQ(recorder.order, "") << k;
    }
    box->setText("AB");
    for (SDLKey k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_l, SDLK_r,
                     SDLK_BACKSPACE, SDLK_DELETE, SDLK_ESCAPE}) {
        EXPECT_FALSE(key(k)) << "inactive, key " << k;
    }
    EXPECT_STREQ(box->getText(), "AB");
    EXPECT_EQ(box->getCursorPos(), 2);
    EXPECT_EQ(recorder.order, "");
}

TEST_F(TextBoxTest, AClickTakesTheFocusAndHidesThePointer)
{
    GP2X_MouseOn();
    box->setText("AB");
    box->setCursorPos(1);
    EXPECT_TRUE(box->mouseDown(BOX_X + BOX_W, BOX_Y + BOX_H)); // the far corner counts
    EXPECT_TRUE(box->getActive());
    EXPECT_FALSE(GP2X_MouseIsOn());
    EXPECT_EQ(recorder.order, "k");
    EXPECT_EQ(box->getCursorPos(), 1);
    EXPECT_FALSE(box->mouseDown(BOX_X + BOX_W + 1, BOX_Y));
    EXPECT_FALSE(box->getActive());
    EXPECT_FALSE(GP2X_MouseIsOn()); // only the leaving keys bring the pointer back
}

TEST_F(TextBoxTest, SetTextKeepsAtMost1023CharactersAndPutsTheCursorAfterThem)
{
    box->setTextLimit(3);
    box->setText(std::string(1500, 'A').c_str());
    EXPECT_EQ(std::string(box->getText()), std::string(1023, 'A'));
    EXPECT_EQ(box->getLength(), 1023);
    EXPECT_EQ(box->getCursorPos(), 1023);
    box->setActive(true);
    box->setTextLimit(2000); // so that only the buffer's end can stop the append
    EXPECT_TRUE(key(SDLK_UP));
    EXPECT_EQ(box->getLength(), 1023);
    EXPECT_EQ(std::string(box->getText()), std::string(1023, 'A'));
    box->setText(nullptr);
    EXPECT_EQ(box->getLength(), 1023);
    EXPECT_EQ(recorder.order, "");
}

TEST_F(TextBoxTest, SetCursorPosRefusesPositionsOutsideTextAndLimit)
{
    box->setText("ABCD");
    box->setTextLimit(3);
    struct Case {
        int pos;
        bool accepted;
    };
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {5, false}, {-1, false}};
    for (const Case& c : cases) {
        box->setCursorPos(0);
        EXPECT_EQ(box->setCursorPos(c.pos), c.accepted) << c.pos;
        EXPECT_EQ(box->getCursorPos(), c.accepted ? c.pos : 0) << c.pos;
    }
    box->setTextLimit(1023);
    EXPECT_FALSE(box->setCursorPos(5));
}

// Block glyphs measure CELL_WIDTH each, so the cursor's x counts the characters before
// it, a % among them.
TEST_F(TextBoxTest, TheCursorXMeasuresTheTextBeforeTheCursorLiterally)
{
    box->setText("%d%s");
    EXPECT_EQ(box->getCursorX(), BOX_X + 4 * CELL_WIDTH);
    box->setCursorPos(1);
    EXPECT_EQ(box->getCursorX(), BOX_X + CELL_WIDTH);
    box->setActive(true);
    key(SDLK_l);
    EXPECT_EQ(box->getCursorX(), BOX_X);
}

// The cursor shows for 9 frames and hides for 8, only while the box has the focus.
TEST_F(TextBoxTest, TheCursorBlinksWhileActive)
{
    const Uint32 red = colour(255, 0, 0);
    box->setCursorColour(red);
    box->setActiveColour(colour(8, 8, 8));
    box->setText("");
    const int cx = box->getCursorX() + 2;
    std::string shown;
    box->setActive(true);
    for (int frame = 0; frame < 20; frame++) {
        SDL_FillRect(surface, nullptr, 0);
        box->draw(surface);
        shown += getPixel(surface, cx, BOX_Y + 5) == red ? "1" : "0";
    }
    EXPECT_EQ(shown, "11111111100000000111");
    box->setActive(false);
    const int blink = box->getBlink();
    SDL_FillRect(surface, nullptr, 0);
    box->draw(surface);
    EXPECT_NE(getPixel(surface, cx, BOX_Y + 5), red);
    EXPECT_EQ(box->getBlink(), blink);
}

// Inactive: the inactive fill and a frame enclosing (w + 1) by (h + 1) pixels, the darker
// edges at the top and left.
TEST_F(TextBoxTest, DrawsItsFaceFrameAndText)
{
    const Uint32 grey = colour(153, 153, 153);
    box->setActiveColour(colour(112, 112, 112));
    box->setInActiveColour(grey);
    box->setText("A");
    SDL_FillRect(surface, nullptr, 0);
    box->draw(surface);
    EXPECT_EQ(getPixel(surface, BOX_X + 50, BOX_Y + 8), grey);
    EXPECT_EQ(getPixel(surface, BOX_X + 50, BOX_Y), colour(64, 64, 64));
    EXPECT_EQ(getPixel(surface, BOX_X + BOX_W, BOX_Y + 8), colour(160, 160, 160));
    EXPECT_EQ(getPixel(surface, BOX_X + 3, BOX_Y + 3), colour(255, 255, 255)); // glyph
}

} // namespace
