/*
 * Tests for the slider widget: its default range, how clicks and arrow keys step the value, how
 * the setters keep range and value consistent, where the knob sits, and what it draws. Each test
 * gets a fresh 128-pixel slider over 0 to 128 with a step of 16, and a recorder that logs callback
 * letters into its order string. Clicks are expected to leave "kc", arrow keys "c", and the
 * setters nothing.
 */
#include <gtest/gtest.h>

#include <climits>

#include "frame/General.h"
#include "tests/ControlsFixture.h"
#include "widgets/Slider.h"

using controlsfixture::ControlsTest;
using controlsfixture::Recorder;

namespace {

// 128 pixels long for a range of 0 to 128: the knob's x is the slider's x plus the value.
const int X = 30;
const int Y = 60;
const int W = 128;
const int H = 9;

class SliderTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        slider = new Slider(Rect(X, Y, X + W, Y + H));
        slider->setMaxValue(128);
        // Every expected value in the case tables follows from this step; for example, 64 clicked
        // to the right of the knob becomes 80.
        slider->setStepValue(16);
        recorder.listenTo(slider, Recorder::CHANGE | Recorder::CLICK);
    }
    void TearDown() override
    {
        delete slider;
        ControlsTest::TearDown();
    }

    Slider* slider = nullptr;
    Recorder recorder;
};

TEST_F(SliderTest, StartsAtZeroInARangeOfAHundredByTens)
{
    const Slider fresh(Rect(0, 0, 50, 10));
    EXPECT_EQ(fresh.getMinValue(), 0);
    EXPECT_EQ(fresh.getMaxValue(), 100);
    EXPECT_EQ(fresh.getValue(), 0);
    EXPECT_EQ(fresh.getStepValue(), 10);
    EXPECT_EQ(fresh.getWidth(), 50);
}

// Right of the knob steps up, at or left of it down, clamped; both callbacks fire even at
// the end.
TEST_F(SliderTest, ClicksStepTowardsTheClickAndClamp)
{
    struct Case {
        int value;
        int clickX;
        int expected;
    };
    // Two clamped rows: 120 + 16 = 136 is clamped to 128. At 128 the knob sits at X + 128, so a
    // click on the right edge counts as on the knob and steps down to 112.
    const Case cases[] = {
        {64, X + 65, 80}, {64, X + 64, 48}, {64, X + 10, 48}, {120, X + W, 128},
        {128, X + W, 112}, {8, X, 0},      {0, X, 0}, // at the maximum the knob is the edge
    };
    for (const Case& c : cases) {
        slider->setValue(c.value);
        // Focus is dropped before each click so that the click itself must set it again.
        slider->setActive(false);
        recorder.order.clear();
        EXPECT_TRUE(slider->mouseDown(c.clickX, Y + H));
        EXPECT_EQ(slider->getValue(), c.expected) << c.value << " at " << c.clickX;
        EXPECT_TRUE(slider->getActive());
        EXPECT_EQ(recorder.order, "kc");
    }
    recorder.order.clear();
    // One pixel past the right edge misses: the click returns false, takes the focus away and
    // fires no callback.
    EXPECT_FALSE(slider->mouseDown(X + W + 1, Y));
    EXPECT_FALSE(slider->getActive());
    EXPECT_EQ(recorder.order, "");
}

TEST_F(SliderTest, ArrowKeysStepWithTheFocusAndFireChangeAtTheLimits)
{
    struct Case {
        SDLKey key;
        int value;
        int expected;
    };
    // 20 - 16 = 4, then 4 - 16 is clamped to 0; at 0 or 128 the change callback still fires
    // although the value stays the same.
    const Case cases[] = {
        {SDLK_UP, 0, 16},     {SDLK_RIGHT, 120, 128}, {SDLK_RIGHT, 128, 128},
        {SDLK_DOWN, 20, 4},   {SDLK_LEFT, 4, 0},      {SDLK_DOWN, 0, 0},
    };
    slider->setActive(true);
    for (const Case& c : cases) {
        slider->setValue(c.value);
        recorder.order.clear();
        EXPECT_TRUE(slider->keyPress(c.key, KMOD_NONE, 0));
        EXPECT_EQ(slider->getValue(), c.expected) << c.key << " from " << c.value;
        EXPECT_EQ(recorder.order, "c");
    }
    EXPECT_FALSE(slider->keyPress(SDLK_b, KMOD_NONE, 0));
    slider->setActive(false);
    // Without the focus the arrow is ignored, so the value stays at the 0 left by the last case.
    EXPECT_FALSE(slider->keyPress(SDLK_UP, KMOD_NONE, 0));
    EXPECT_EQ(slider->getValue(), 0);
}

TEST_F(SliderTest, SettersKeepTheRangeOpenAndTheValueInside)
{
    slider->setValue(64);
    // Out-of-range values are refused rather than clamped, so the value stays at 64.
    slider->setValue(129);
    slider->setValue(-1);
    EXPECT_EQ(slider->getValue(), 64);
    slider->setMaxValue(0);
    slider->setMaxValue(-5);
    slider->setMinValue(128);
    EXPECT_EQ(slider->getMinValue(), 0);
    EXPECT_EQ(slider->getMaxValue(), 128);
    // Lowering the maximum below the value pulls the value down with it, from 64 to 50.
    slider->setMaxValue(50);
    EXPECT_EQ(slider->getValue(), 50);
    slider->setMinValue(60); // at or above the maximum: ignored
    EXPECT_EQ(slider->getMinValue(), 0);
    slider->setMinValue(40);
    slider->setValue(40);
    slider->setMinValue(45);
    EXPECT_EQ(slider->getValue(), 45);
    EXPECT_EQ(recorder.order, "");
}

// The widest range: the value's distance from the minimum does not fit an int.
TEST_F(SliderTest, TheKnobFollowsTheValueOverTheWidestRange)
{
    // The span of 2^32 - 1 does not fit an int; -1 is expected at X + 63, just short of the
    // middle.
    slider->setMinValue(INT_MIN);
    slider->setMaxValue(INT_MAX);
    const struct {
        int value;
        int x;
    } cases[] = {{INT_MIN, X}, {-1, X + W / 2 - 1}, {INT_MAX, X + W}};
    for (const auto& c : cases) {
        slider->setValue(c.value);
        EXPECT_EQ(slider->knobX(), static_cast<float>(c.x)) << c.value;
    }
}

// An odd height of 9: the line and the knob's centre at y + 4, radius 4.
TEST_F(SliderTest, DrawsTheLineAndTheKnobAtTheValue)
{
    const Uint32 ink = colour(112, 183, 254);
    slider->setActiveColour(ink);
    slider->setValue(32);
    SDL_FillRect(surface, nullptr, 0);
    slider->draw(surface);
    // X + 100 lies well past the knob at X + 32, so only the one-pixel line at Y + 4 shows there.
    EXPECT_EQ(getPixel(surface, X + 100, Y + 4), ink);
    EXPECT_NE(getPixel(surface, X + 100, Y + 5), ink);
    // Y + 7 is 3 below the knob's centre, inside radius 4; Y + 10 is outside it.
    EXPECT_EQ(getPixel(surface, X + 32, Y + 4 + 3), ink); // inside the disc
    EXPECT_NE(getPixel(surface, X + 32, Y + 4 + 6), ink);
    EXPECT_EQ(slider->knobX(), static_cast<float>(X + 32));
}

} // namespace
