/*
 * Tests Control, the base of the widgets. It checks the defaults and the bevel edges derived from
 * the active colour, with each channel clamped. It checks when a border colour takes over the
 * edges, and that each event holds one callback that fires alone. Expected colours are mapped
 * through the test screen's pixel format.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "widgets/Control.h"

namespace {

// Counts calls to two bound member functions, so the tests can see which callback an event fired.
struct Counter {
    void hit() { hits++; }
    void other() { others++; }
    int hits = 0;
    int others = 0;
};

class ControlTest : public testing::Test {
protected:
    void SetUp() override { format = testScreen()->format; }
    // Maps through the screen's format so expected values compare directly with the control's
    // stored colours.
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(format, r, g, b); }
    const SDL_PixelFormat* format = nullptr;
};

} // namespace

TEST_F(ControlTest, EdgesStayZeroUntilTheFirstColourThenFollowTheBevel)
{
    Control control(3, 4);
    EXPECT_EQ(control.getBevelType(), BEVEL_RAISED);
    // Before any colour is set both edges are 0.
    EXPECT_EQ(control.getEdgeTopLeftColour(), 0u);
    EXPECT_EQ(control.getEdgeBottomRightColour(), 0u);
    EXPECT_FALSE(control.getActive());
    EXPECT_TRUE(control.getVisible());
    EXPECT_EQ(control.keyStates, nullptr);

    control.setActiveColour(rgb(112, 183, 254));
    // Edges are the active colour plus and minus 48 per channel: 112, 183, 254 gives 160, 231, 255
    // (302 clamped) and 64, 135, 206.
    EXPECT_EQ(control.getEdgeTopLeftColour(), rgb(160, 231, 255));
    EXPECT_EQ(control.getEdgeBottomRightColour(), rgb(64, 135, 206));

    control.setBevelType(BEVEL_LOWERED);
    // A lowered bevel swaps the light and dark edges.
    EXPECT_EQ(control.getEdgeTopLeftColour(), rgb(64, 135, 206));
    EXPECT_EQ(control.getEdgeBottomRightColour(), rgb(160, 231, 255));
}

TEST_F(ControlTest, ChannelsClampAtBothEnds)
{
    Control control(Point(0, 0));
    control.setActiveColour(rgb(20, 240, 100));
    // 20 + 48 = 68, 240 + 48 clamps to 255, 100 + 48 = 148; below, 20 - 48 clamps to 0, 240 - 48 =
    // 192, 100 - 48 = 52.
    EXPECT_EQ(control.getEdgeTopLeftColour(), rgb(68, 255, 148));
    EXPECT_EQ(control.getEdgeBottomRightColour(), rgb(0, 192, 52));
}

TEST_F(ControlTest, BorderColourLastsOnlyForAFlatBevel)
{
    Control control(0, 0);
    control.setActiveColour(rgb(112, 183, 254));
    const Uint32 light = control.getEdgeTopLeftColour();
    const Uint32 dark = control.getEdgeBottomRightColour();
    control.setBorderColour(rgb(240, 240, 240));
    // A border colour set while raised leaves both edges unchanged.
    EXPECT_EQ(control.getEdgeTopLeftColour(), light);
    EXPECT_EQ(control.getEdgeBottomRightColour(), dark);

    control.setBevelType(BEVEL_FLAT); // keeps the raised edges
    EXPECT_EQ(control.getEdgeTopLeftColour(), light);
    control.setActiveColour(rgb(8, 8, 8));
    // Under a flat bevel a new active colour no longer changes the edges.
    EXPECT_EQ(control.getEdgeTopLeftColour(), light);
    control.setBorderColour(rgb(240, 240, 240));
    EXPECT_EQ(control.getEdgeTopLeftColour(), rgb(240, 240, 240));
    EXPECT_EQ(control.getEdgeBottomRightColour(), rgb(240, 240, 240));
    control.setBevelType(static_cast<BevelType>(1)); // the unnamed type acts as flat
    EXPECT_EQ(control.getEdgeBottomRightColour(), rgb(240, 240, 240));
}

TEST_F(ControlTest, EventsFireTheirOwnCallbackAndNothingWithoutOne)
{
    Counter counter;
    Control control(0, 0);
    // Firing events with no callback bound does nothing.
    control.fireChangeEvent();
    control.fireClickEvent();
    control.fireDoubleClickEvent();

    Callback0<Counter> hit(&counter, &Counter::hit);
    Callback0<Counter> other(&counter, &Counter::other);
    control.addClickEvent(hit);
    control.addDoubleClickEvent(other);
    control.fireClickEvent();
    control.fireDoubleClickEvent();
    // Change has no callback here, so only the click and double-click counts move, one each.
    control.fireChangeEvent();
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(counter.others, 1);

    control.addClickEvent(other); // replaces the first
    control.fireClickEvent();
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(counter.others, 2);
}
