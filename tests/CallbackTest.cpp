/*
 * Checks that a member callback and its clones call the stored member on the stored object, with
 * virtual dispatch, and that each clone lives on its own until it is deleted through its base
 * type.
 */
#include <gtest/gtest.h>

#include <string>

#include "widgets/Callback.h"

namespace {

struct Screen {
    virtual ~Screen() {}
    virtual void touched() { calls += 1; }
    void chosen(const char* path) { last = path; }
    int calls = 0;
    std::string last;
};

struct DerivedScreen : Screen {
    // Adds 100 rather than 1, so the count shows which override ran.
    void touched() override { calls += 100; }
};

} // namespace

// The clone is taken inside a block and called after the temporary is gone; cloning the clone
// gives a separate object that still reaches the same screen.
TEST(Callback, CloneOutlivesTheTemporaryAndCallsTheSameMemberOnTheSameObject)
{
    Screen screen;
    Callback0Base* held = nullptr;
    {
        Callback0<Screen> temporary(&screen, &Screen::touched);
        held = temporary.clone();
    }
    (*held)();
    (*held)();
    EXPECT_EQ(screen.calls, 2);
    Callback0Base* const second = held->clone();
    EXPECT_NE(second, held);
    (*second)();
    EXPECT_EQ(screen.calls, 3);
    delete held; // through the base: the clone's own destructor runs
    delete second;
}

TEST(Callback, AVirtualMemberIsCalledVirtually)
{
    DerivedScreen screen;
    Callback0<Screen> callback(&screen, &Screen::touched);
    Callback0Base* const held = callback.clone();
    (*held)();
    EXPECT_EQ(screen.calls, 100);
    delete held;
}

TEST(Callback, OneArgumentCallbackPassesTheString)
{
    Screen screen;
    Callback1<char const*, Screen> callback(&screen, &Screen::chosen);
    Callback1Base<char const*>* const held = callback.clone();
    Callback1Base<char const*>* const again = held->clone();
    (*again)("../levels/one.xml");
    EXPECT_EQ(screen.last, "../levels/one.xml");
    EXPECT_NE(held, again);
    delete held;
    delete again;
}
