#include <gtest/gtest.h>

#include <string>

#include "frame/Clock.h"
#include "frame/General.h"
#include "tests/ControlsFixture.h"
#include "widgets/Callback.h"
#include "widgets/ListBox.h"

using controlsfixture::ControlsTest;
using controlsfixture::GLYPH_HEIGHT;
using controlsfixture::Recorder;

namespace {

// A box at (10, 20), 100 by 50: rows of 8 pixels at a pitch of 10, so 5 to the page.
const int BOX_X = 10;
const int BOX_Y = 20;
const int BOX_W = 100;
const int BOX_H = 50;
const int PITCH = GLYPH_HEIGHT + 2;

class ListBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        box = new ListBox(Rect(BOX_X, BOX_Y, BOX_X + BOX_W, BOX_Y + BOX_H));
        recorder.listenTo(box, Recorder::CLICK | Recorder::DOUBLE_CLICK);
    }
    void TearDown() override
    {
        delete box;
        ControlsTest::TearDown();
    }

    void fill(int n)
    {
        for (int i = 0; i < n; i++) {
            const std::string text = "item" + std::to_string(i);
            box->addItem(text.c_str(), ("v" + std::to_string(i)).c_str());
        }
    }
    // The middle of the k-th row shown.
    static int rowY(int k) { return BOX_Y + 2 + k * PITCH + GLYPH_HEIGHT / 2; }
    bool clickRow(int k) { return box->mouseDown(BOX_X + 20, rowY(k)); }
    bool key(SDLKey k) { return box->keyPress(k, KMOD_NONE, 0); }

    ListBox* box = nullptr;
    Recorder recorder;
};

TEST_F(ListBoxTest, TheFirstItemAddedIsSelectedAndStaysSo)
{
    EXPECT_EQ(box->getVisibleRows(), 5);
    EXPECT_FALSE(box->itemSelected());
    EXPECT_EQ(box->getSelectedValue(), nullptr);
    EXPECT_EQ(box->getSelectedItem(), nullptr);
    box->addItem("first", "one");
    box->addItem("second", "two");
    EXPECT_STREQ(box->getSelectedItem(), "first");
    EXPECT_STREQ(box->getSelectedValue(), "one");
    box->clearList();
    EXPECT_FALSE(box->itemSelected());
    EXPECT_EQ(box->getSelectedValue(), nullptr);
    EXPECT_EQ(box->getCount(), 0);
}

TEST_F(ListBoxTest, TheItemThatPassesThePageTurnsScrollingOnAndShowsTheTop)
{
    fill(5);
    EXPECT_FALSE(box->getScrolling());
    box->setScrollStart(2);
    EXPECT_EQ(box->getScrollStart(), 0); // ignored while not scrolling
    fill(1);
    EXPECT_TRUE(box->getScrolling());
    box->setScrollStart(2);
    EXPECT_EQ(box->getScrollStart(), 2);
    fill(1);
    EXPECT_EQ(box->getScrollStart(), 0);
    box->clearList();
    EXPECT_FALSE(box->getScrolling());
    EXPECT_EQ(box->getScrollStart(), 0);
}

// 20 items on a page of 5: the largest start is 16.
TEST_F(ListBoxTest, StripClicksPageByFiveAndAreClamped)
{
    fill(20);
    struct Case {
        int start;
        const char* where;
        int expected;
    };
    const Case cases[] = {
        {0, "below", 5}, {5, "below", 10}, {14, "below", 16}, {16, "below", 16},
        {7, "above", 2}, {3, "above", 0},  {0, "above", 0},   {8, "on", 8},
    };
    const int stripX = BOX_X + BOX_W - 5;
    for (const Case& c : cases) {
        box->setScrollStart(c.start);
        const SDL_Rect thumb = box->getScrollBar();
        int y = thumb.y + thumb.h / 2;
        if (std::string(c.where) == "below") {
            y = thumb.y + thumb.h + 1;
        } else if (std::string(c.where) == "above") {
            y = thumb.y - 1;
        }
        recorder.order.clear();
        box->setActive(false);
        EXPECT_TRUE(box->mouseDown(stripX, y)) << c.start << " " << c.where;
        EXPECT_EQ(box->getScrollStart(), c.expected) << c.start << " " << c.where;
        EXPECT_TRUE(box->getActive());
        EXPECT_EQ(recorder.order, "") << "a strip click fires nothing";
        EXPECT_STREQ(box->getSelectedValue(), "v0");
    }
}

TEST_F(ListBoxTest, TheThumbFollowsTheStartWithinTheTrack)
{
    fill(10);
    const SDL_Rect top = box->getScrollBar();
    EXPECT_EQ(top.x, BOX_X + BOX_W - 15);
    EXPECT_EQ(top.y, BOX_Y + 4);
    EXPECT_EQ(top.w, 11);
    EXPECT_EQ(top.h, BOX_H * 5 / 10 - 12);
    box->setScrollStart(3);
    EXPECT_EQ(box->getScrollBar().y, BOX_Y + 4 + (BOX_H - 25) * 3 / 5);
    box->setScrollStart(6); // the largest start: the thumb stops at the foot of the track
    const SDL_Rect bottom = box->getScrollBar();
    EXPECT_EQ(bottom.y + bottom.h, BOX_Y + BOX_H - 4);
}

// Boxes and lists the thumb's formula does not cover still give a thumb inside the box.
TEST_F(ListBoxTest, TheThumbNeverDividesByZeroOrWraps)
{
    struct Case {
        int height;
        int items;
        int laterHeight;
    };
    const Case cases[] = {
        {5, 1, 5},      // lower than one row: no row fits, the first item scrolls
        {11, 3, 11},    // one row; the thumb would be shorter than nothing
        {50, 1000, 50}, // a thumb of a fraction of a pixel
        {50, 7, 200},   // the page grows past the items while scrolling
        {50, 7, 0},     // the box shrinks to nothing
    };
    for (const Case& c : cases) {
        ListBox list(Rect(0, 0, 60, c.height));
        for (int i = 0; i < c.items; i++) {
            list.addItem("x", "x");
        }
        list.setHeight(c.laterHeight);
        for (int start : {0, c.items / 2, c.items + 5}) {
            list.setScrollStart(start);
            const SDL_Rect thumb = list.getScrollBar();
            EXPECT_TRUE(list.getScrolling()) << c.height << "/" << c.items;
            EXPECT_GE(thumb.y, 0) << c.height << "/" << c.items;
            EXPECT_LE(thumb.y + thumb.h, c.laterHeight < 8 ? 4 : c.laterHeight)
                << c.height << "/" << c.items << " start " << start;
        }
        list.draw(surface);
    }
}

// The clock is moved between the two clicks; the first row is the selected one.
TEST_F(ListBoxTest, ADoubleClickIsTwoClicksOnTheSelectedRowAtMost249msApart)
{
    fill(3);
    struct Case {
        Uint32 gap;
        int firstRow;
        int secondRow;
        const char* expected;
    };
    const Case cases[] = {
        {249, 0, 0, "kdk"}, // the double click fires before the second click's callback
        {250, 0, 0, "kk"},
        {0, 0, 1, "kk"},    // the second row was not selected: never a double click
        {100, 1, 1, "kdk"}, // the first click selected it
        {100, 0, -1, "kk"}, // the margin below the last item selects nothing
    };
    for (const Case& c : cases) {
        box->clearList();
        fill(3);
        advanceFakeClock(10000); // well away from any earlier click
        recorder.order.clear();
        clickRow(c.firstRow);
        advanceFakeClock(c.gap);
        if (c.secondRow < 0) {
            box->mouseDown(BOX_X + 20, BOX_Y + BOX_H - 1);
        } else {
            clickRow(c.secondRow);
        }
        EXPECT_EQ(recorder.order, c.expected) << "gap " << c.gap << " rows " << c.firstRow
                                              << "," << c.secondRow;
    }
}

TEST_F(ListBoxTest, AFirstClickOnTheSelectedRowIsNoDoubleClick)
{
    fill(2);
    EXPECT_TRUE(clickRow(0));
    EXPECT_EQ(recorder.order, "k");
    EXPECT_TRUE(box->getActive());
}

// A click on the margin or the gap between rows selects nothing yet counts as the previous
// click of a double click.
TEST_F(ListBoxTest, MarginAndGapClicksSelectNothingButCount)
{
    fill(3);
    const int gapY = BOX_Y + 2 + GLYPH_HEIGHT + 1;
    EXPECT_TRUE(box->mouseDown(BOX_X + 2, rowY(1)));
    EXPECT_TRUE(box->mouseDown(BOX_X + 20, gapY));
    EXPECT_TRUE(box->mouseDown(BOX_X + 20, BOX_Y + 2)); // a row's top line itself misses
    EXPECT_STREQ(box->getSelectedValue(), "v0");
    EXPECT_EQ(recorder.order, "kkk");
    advanceFakeClock(200);
    clickRow(0);
    EXPECT_EQ(recorder.order, "kkkdk");
}

TEST_F(ListBoxTest, AClickOutsideTakesTheFocusAway)
{
    fill(3);
    clickRow(1);
    EXPECT_TRUE(box->getActive());
    EXPECT_FALSE(box->mouseDown(BOX_X + BOX_W + 1, rowY(0)));
    EXPECT_FALSE(box->getActive());
    EXPECT_FALSE(key(SDLK_DOWN));
    EXPECT_STREQ(box->getSelectedValue(), "v1");
    EXPECT_TRUE(box->mouseDown(BOX_X + BOX_W, BOX_Y + BOX_H)); // both far edges count
}

// A scrolled view maps its first row to the start item.
TEST_F(ListBoxTest, AClickOnAScrolledViewSelectsFromTheStart)
{
    fill(12);
    box->setScrollStart(4);
    clickRow(2);
    EXPECT_STREQ(box->getSelectedValue(), "v6");
    clickRow(4);
    EXPECT_STREQ(box->getSelectedValue(), "v8");
}

// Twelve items on a page of five (largest start 8); each row starts from the given
// selection and view.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheView)
{
    struct Case {
        SDLKey key;
        int selected;
        int start;
        int selectedAfter;
        int startAfter;
    };
    const Case cases[] = {
        {SDLK_l, 7, 6, 0, 0},    {SDLK_r, 2, 1, 11, 8},  {SDLK_DOWN, 3, 0, 4, 1},
        {SDLK_DOWN, 11, 8, 11, 8}, {SDLK_UP, 5, 3, 4, 2}, {SDLK_UP, 0, 0, 0, 0},
        {SDLK_UP, 9, 0, 8, 0},   // the view only moves as far as it can
    };
    fill(12);
    for (const Case& c : cases) {
        box->setActive(true);
        key(SDLK_l);
        for (int i = 0; i < c.selected; i++) {
            key(SDLK_DOWN);
        }
        box->setScrollStart(c.start);
        EXPECT_TRUE(key(c.key));
        EXPECT_EQ(box->getSelectedIndex(), c.selectedAfter) << c.key << " from " << c.selected;
        EXPECT_EQ(box->getScrollStart(), c.startAfter) << c.key << " from " << c.selected;
    }
    EXPECT_FALSE(key(SDLK_LEFT));
    EXPECT_EQ(recorder.order, "") << "keys fire nothing";
}

TEST_F(ListBoxTest, KeysNeedTheFocusAndAnEmptyListStillTakesThem)
{
    fill(2);
    EXPECT_FALSE(key(SDLK_DOWN));
    EXPECT_EQ(box->getSelectedIndex(), 0);
    box->clearList();
    box->setActive(true);
    for (SDLKey k : {SDLK_l, SDLK_r, SDLK_UP, SDLK_DOWN}) {
        EXPECT_TRUE(key(k));
        EXPECT_FALSE(box->itemSelected());
    }
    box->addItem("a", "a");
    box->addItem("b", "b");
    EXPECT_TRUE(key(SDLK_DOWN));
    EXPECT_TRUE(key(SDLK_DOWN)); // past the last item: the last stays selected
    EXPECT_STREQ(box->getSelectedValue(), "b");
}

// A double-click callback that empties (and refills) the list, as the file dialog's does
// when it enters a folder.
class Refiller {
public:
    explicit Refiller(ListBox* b) : box(b) {}
    void refill()
    {
        box->clearList();
        for (int i = 0; i < items; i++) {
            box->addItem("new", "fresh");
        }
    }
    ListBox* box;
    int items = 0;
};

TEST_F(ListBoxTest, ADoubleClickThatClearsTheListLeavesNothingDangling)
{
    for (int items : {0, 2}) {
        box->clearList();
        fill(8);
        Refiller refiller(box);
        refiller.items = items;
        Callback0<Refiller> twice(&refiller, &Refiller::refill);
        box->addDoubleClickEvent(twice);
        recorder.order.clear();
        clickRow(0);
        advanceFakeClock(100);
        clickRow(0);
        EXPECT_EQ(recorder.order, "kk"); // the click callback still fires after the refill
        EXPECT_EQ(box->getCount(), items);
        EXPECT_EQ(box->itemSelected(), items > 0);
        if (items > 0) {
            EXPECT_STREQ(box->getSelectedValue(), "fresh");
        }
        box->setActive(true);
        key(SDLK_DOWN);
        key(SDLK_UP);
        box->draw(surface);
        advanceFakeClock(1000);
    }
}

TEST_F(ListBoxTest, DrawsTheSelectedRowAndTheStripInTheHighlight)
{
    const Uint32 face = colour(51, 51, 51);
    const Uint32 light = colour(153, 153, 153);
    box->setActiveColour(face);
    box->setHighLightColour(light);
    box->addItem("100%", "p");
    box->addItem("%s%n", "q");
    SDL_FillRect(surface, nullptr, 0);
    box->draw(surface);
    // Right of the texts: the first row highlighted, the second not.
    EXPECT_EQ(getPixel(surface, BOX_X + 80, rowY(0)), light);
    EXPECT_EQ(getPixel(surface, BOX_X + 80, rowY(1)), face);
    // The text "100%" is drawn as it stands: four glyphs from x + 2.
    EXPECT_NE(getPixel(surface, BOX_X + 2 + 3 * 4 + 1, rowY(0)), light);
    EXPECT_EQ(getPixel(surface, BOX_X + 2 + 4 * 4 + 1, rowY(0)), light);
    fill(6);
    SDL_FillRect(surface, nullptr, 0);
    box->draw(surface);
    EXPECT_EQ(getPixel(surface, BOX_X + BOX_W - 10, BOX_Y + BOX_H - 3), light); // track
    const SDL_Rect thumb = box->getScrollBar();
    EXPECT_EQ(getPixel(surface, thumb.x + 1, thumb.y + 1), face);
    // The highlight stops short of the strip.
    EXPECT_EQ(getPixel(surface, BOX_X + 80, rowY(0)), light);
    EXPECT_EQ(getPixel(surface, BOX_X + 81, rowY(0)), face);
    EXPECT_EQ(getPixel(surface, BOX_X + 83, rowY(0)), light);
}

} // namespace
