/*
 * Checks the Label widget: its defaults, the 1023-character bound on its text, and how it draws
 * with the test theme's glyphs. The fixture clears the test screen to 0 before each test, so inkAt
 * and inkedPixels see only what the label drew, matched against the fixture's ink colour.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/General.h"
#include "tests/WidgetFixture.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/Label.h"

namespace {

class LabelTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen = testScreen();
        resetGameState();
        SDL_FillRect(screen, nullptr, 0);
    }
    bool inkAt(int x, int y) const
    {
        return getPixel(screen, x, y) == widgetfixture::inkColour(screen);
    }
    SDL_Surface* screen = nullptr;
};

} // namespace

TEST_F(LabelTest, StartsEmptyAndTakesNoInput)
{
    Label label(Point(5, 6), Point(100, 20));
    EXPECT_STREQ(label.getLabelText(), "");
    EXPECT_EQ(label.getFont(), FONT_DIALOG);
    EXPECT_EQ(label.keyStates, nullptr);
    EXPECT_FALSE(label.getActive());
    EXPECT_FALSE(label.mouseDown(10, 10));
    EXPECT_FALSE(label.keyPress(SDLK_RETURN, KMOD_NONE, 0));
    // Width is x2 - x1: 100 - 5 = 95. setWidth then overrides it.
    EXPECT_DOUBLE_EQ(label.getWidth(), 95.0);
    label.setWidth(10.5);
    EXPECT_DOUBLE_EQ(label.getWidth(), 10.5);
}

TEST_F(LabelTest, AnEmptyTextDrawsNothingWithOrWithoutAFont)
{
    TempTree tree;
    widgetfixture::loadTheme(tree);
    Label label(Point(5, 6), Point(100, 20));
    label.draw(screen);
    EXPECT_EQ(inkedPixels(screen), 0);

    // Without the font the empty label never asks for it, so nothing ends the process.
    tree.write("themes/LabelTest-nofonts/theme.xml", "<theme/>");
    Theme::Instance()->load("", "LabelTest-nofonts");
    // The child draws and exits with 0. Any other end, such as a lookup of the missing font, would
    // fail the check.
    EXPECT_EXIT(
        {
            label.draw(screen);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LabelTest, LongTextsAreCutAt1023Characters)
{
    Label label(Rect(0, 0, 10, 10));
    // 1023 characters fit whole. Longer text is cut to its first 1023, and null clears the text to
    // empty.
    const std::string exact(1023, 'a');
    label.setLabelText(exact.c_str());
    EXPECT_EQ(std::string(label.getLabelText()), exact);
    const std::string longer = std::string(1023, 'b') + "cdef";
    label.setLabelText(longer.c_str());
    EXPECT_EQ(std::string(label.getLabelText()), std::string(1023, 'b'));
    label.setLabelText(nullptr);
    EXPECT_STREQ(label.getLabelText(), "");
}

TEST_F(LabelTest, DrawsLiterallyTopLeftAndStopsAtTheRightEdge)
{
    TempTree tree;
    widgetfixture::loadTheme(tree);
    // Glyphs 3 wide, 4 apart: the third starts at 28 and would end at 31, past x2 = 30.
    Label label(Point(20, 40), Point(30, 45));
    // The text is drawn literally, four glyphs, not used as a format.
    label.setLabelText("%s%d");
    label.draw(screen);
    EXPECT_TRUE(inkAt(20, 40));
    EXPECT_TRUE(inkAt(24, 47)); // the bottom edge does not cut the text
    EXPECT_FALSE(inkAt(28, 40));
    EXPECT_FALSE(inkAt(19, 40));

    Label wide(Point(20, 60), Point(300, 70));
    wide.setLabelText("%s%d");
    wide.draw(screen);
    // With room, the four glyphs start at 20, 24, 28 and 32, and nothing starts at 36.
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(inkAt(20 + 4 * i, 60)) << i;
    }
    EXPECT_FALSE(inkAt(36, 60));
}
