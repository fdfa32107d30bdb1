/*
 * Tests a CheckBox at (40, 50) on the headless fixture screen. A click inside its 7 by 7 frame
 * toggles it, gives it focus and fires click then change. The b key toggles only while it has
 * focus and fires only change. Drawing fills by focus and adds a white cross when checked. Each
 * test gets a fresh box whose change and click events feed a Recorder.
 */
#include <gtest/gtest.h>

#include "frame/General.h"
#include "tests/ControlsFixture.h"
#include "widgets/CheckBox.h"

using controlsfixture::ControlsTest;
using controlsfixture::Recorder;

namespace {

const int BOX_X = 40;
const int BOX_Y = 50;

class CheckBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        box = new CheckBox(Point(BOX_X, BOX_Y));
        recorder.listenTo(box, Recorder::CHANGE | Recorder::CLICK);
    }
    void TearDown() override
    {
        delete box;
        ControlsTest::TearDown();
    }

    CheckBox* box = nullptr;
    Recorder recorder;
};

// The frame's far corner (x + 6, y + 6) belongs to the box; one pixel further misses.
TEST_F(CheckBoxTest, AClickTogglesAndFiresClickThenChange)
{
    struct Case {
        int x;
        int y;
        bool hit;
    };
    const Case cases[] = {
        {BOX_X, BOX_Y, true},        {BOX_X + 6, BOX_Y + 6, true},
        {BOX_X + 7, BOX_Y + 6, false}, {BOX_X + 3, BOX_Y - 1, false},
    };
    for (const Case& c : cases) {
        // Focus starts opposite to what the click should leave, so the `getActive` check proves a
        // hit gives focus and a miss takes it away.
        box->setActive(!c.hit);
        const bool before = box->getChecked();
        recorder.order.clear();
        EXPECT_EQ(box->mouseDown(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(box->getChecked(), c.hit ? !before : before);
        EXPECT_EQ(box->getActive(), c.hit);
        // "kc" means the click callback fires before the change callback.
        EXPECT_EQ(recorder.order, c.hit ? "kc" : "");
    }
}

TEST_F(CheckBoxTest, BTogglesOnlyWithTheFocusAndFiresOnlyChange)
{
    // Without focus the key is not handled and the box stays unchecked.
    EXPECT_FALSE(box->keyPress(SDLK_b, KMOD_NONE, 0));
    EXPECT_FALSE(box->getChecked());
    box->mouseDown(BOX_X + 2, BOX_Y + 2);
    recorder.order.clear();
    EXPECT_TRUE(box->keyPress(SDLK_b, KMOD_NONE, 0));
    EXPECT_FALSE(box->getChecked()); // the click checked it, b cleared it
    // Only b is handled; other keys return false and fire nothing.
    EXPECT_FALSE(box->keyPress(SDLK_x, KMOD_NONE, 0));
    EXPECT_EQ(recorder.order, "c");
    // A click outside (x + 8) drops focus, so b is ignored again.
    box->mouseDown(BOX_X + 8, BOX_Y);
    EXPECT_FALSE(box->keyPress(SDLK_b, KMOD_NONE, 0));
    // `setChecked` fires no change event: the order stays "c".
    box->setChecked(true);
    EXPECT_TRUE(box->getChecked());
    EXPECT_EQ(recorder.order, "c");
}

TEST_F(CheckBoxTest, DrawsTheFillByFocusAndTheWhiteCrossWhenChecked)
{
    const Uint32 on = colour(112, 183, 254);
    const Uint32 off = colour(153, 153, 153);
    const Uint32 white = colour(255, 255, 255);
    box->setActiveColour(on);
    box->setInActiveColour(off);
    SDL_FillRect(surface, nullptr, 0);
    box->draw(surface);
    // (43, 51) lies in the fill, which shows the inactive colour while the box lacks focus.
    EXPECT_EQ(getPixel(surface, BOX_X + 3, BOX_Y + 1), off);
    EXPECT_EQ(getPixel(surface, BOX_X + 6, BOX_Y + 6), box->getEdgeBottomRightColour());
    box->setChecked(true);
    box->setActive(true);
    box->draw(surface);
    EXPECT_EQ(getPixel(surface, BOX_X + 3, BOX_Y + 1), on);
    // The cross runs along both diagonals, (1,1) to (5,5) and (5,1) to (1,5), inside the frame.
    for (int i = 1; i <= 5; i++) {
        EXPECT_EQ(getPixel(surface, BOX_X + i, BOX_Y + i), white) << i;
        EXPECT_EQ(getPixel(surface, BOX_X + 6 - i, BOX_Y + i), white) << i;
    }
}

} // namespace
