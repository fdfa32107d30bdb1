/*
 * Checks the order in which the window manager offers input to, animates and deletes its stacked
 * widgets, using probes that log every event to one journal string, with a bar before each frame.
 * A remove or clear asked for between frames or from a handler takes effect at the start of a
 * later frame, where the journal shows the deletions ("~") ahead of any animate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/WindowManager.h"

// A widget that writes what happens to it into a shared journal, and may run an action
// from inside one of its handlers.
static std::string journal;

class Probe : public IWidget {
public:
    // Probes refuse input by default, so keys and clicks pass on to the widget beneath.
    Probe(const char* n, bool handles = false) : name(n), handlesInput(handles) {}
    ~Probe() override { journal += std::string("~") + name + " "; }
    void animate() override
    {
        journal += std::string("a") + name + " ";
        if (onAnimate) {
            // The action is copied and cleared before it runs, so it fires on the first animate
            // only and later frames just log.
            auto action = onAnimate;
            onAnimate = nullptr;
            action();
        }
    }
    bool keyPress(SDLKey, SDLMod, unsigned short) override
    {
        journal += std::string("k") + name + " ";
        // Unlike onAnimate, onKey stays set and runs on every key, so a request such as a removal
        // is repeated.
        if (onKey) {
            onKey();
        }
        return handlesInput;
    }
    bool mouseDown(int, int) override
    {
        journal += std::string("m") + name + " ";
        return handlesInput;
    }
    std::string name;
    bool handlesInput;
    std::function<void()> onAnimate;
    std::function<void()> onKey;
};

class WindowManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        stack = WindowManager::Instance();
        // The manager is one shared instance, so it is reset here and in TearDown to drop widgets
        // left by another test.
        stack->reset();
        journal.clear();
    }
    void TearDown() override { stack->reset(); }
    void frame()
    {
        journal += "| ";
        stack->processFrame(nullptr);
    }
    WindowManager* stack = nullptr;
};

TEST_F(WindowManagerTest, RemovingItselfFromAKeyKeepsItUntilTheNextFrame)
{
    Probe* const a = new Probe("A");
    stack->push(a);
    // Both keys still reach A although each asks for its removal; A is deleted only when the frame
    // runs, which empties the stack.
    a->onKey = [&] { stack->remove(a); };
    stack->keyPress(SDLK_a, KMOD_NONE, 0);
    stack->keyPress(SDLK_b, KMOD_NONE, 0);
    frame();
    EXPECT_EQ(journal, "kA kA | ~A ");
    EXPECT_EQ(stack->getCount(), 0);
}

struct PendingCase {
    const char* name;
    std::function<void(WindowManager*, Probe*, Probe*)> requests;
    const char* expected; // journal of two frames after the requests
};

static const PendingCase PENDING_CASES[] = {
    {"removed twice is deleted once",
     [](WindowManager* s, Probe* a, Probe*) { s->remove(a); s->remove(a); },
     "| ~A aB | aB "},
    {"pushed and removed in one frame is never stepped",
     [](WindowManager* s, Probe*, Probe*) {
         // C is pushed and removed before any frame, so the first frame deletes it ahead of the
         // walk.
         Probe* const c = new Probe("C");
         s->push(c);
         s->remove(c);
     },
     "| ~C aA aB | aA aB "},
    {"never pushed is not deleted",
     [](WindowManager* s, Probe*, Probe*) {
         // It lives in static storage, and the expected journal holds no ~X: the manager deletes
         // only widgets it holds.
         static Probe outsider("X");
         s->remove(&outsider);
     },
     "| aA aB | aA aB "},
    {"remove then clear: the clear wins and the new stack stays",
     [](WindowManager* s, Probe* a, Probe*) {
         s->remove(a);
         s->clear();
         s->push(new Probe("N"));
     },
     "| ~A ~B aN | aN "},
    {"clear twice is one clear",
     [](WindowManager* s, Probe*, Probe*) {
         s->clear();
         s->clear();
         s->push(new Probe("N"));
     },
     "| ~A ~B aN | aN "},
    {"two handlers each clearing and pushing leave both screens in push order",
     [](WindowManager* s, Probe*, Probe*) {
         s->clear();
         s->push(new Probe("N"));
         s->clear();
         s->push(new Probe("M"));
     },
     "| ~A ~B aN aM | aN aM "},
    {"a removal of a widget of the new stack waits one more frame",
     [](WindowManager* s, Probe*, Probe*) {
         s->clear();
         Probe* const n = new Probe("N");
         s->push(n);
         // N belongs to the stack the clear starts, so its removal waits one frame longer than the
         // clear and N is animated once.
         s->remove(n);
         s->push(new Probe("M"));
     },
     "| ~A ~B aN aM | ~N aM "},
};

TEST_F(WindowManagerTest, PendingRemovalsAndClears)
{
    for (const PendingCase& c : PENDING_CASES) {
        SCOPED_TRACE(c.name);
        // Each case starts from A under B; the journal is cleared after the pushes so only the
        // requests and frames show.
        stack->reset();
        Probe* const a = new Probe("A");
        Probe* const b = new Probe("B");
        stack->push(a);
        stack->push(b);
        journal.clear();
        c.requests(stack, a, b);
        frame();
        frame();
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(WindowManagerTest, ClearKeepsTheOldStackSteppedUntilTheNextFrame)
{
    Probe* const a = new Probe("A");
    stack->push(a);
    // A clear from inside animate keeps the old stack for the rest of the frame: after it A is
    // still the only counted widget and N is not animated until the second frame, after A's
    // deletion.
    a->onAnimate = [&] {
        stack->clear();
        stack->push(new Probe("N"));
    };
    frame();
    EXPECT_EQ(stack->getCount(), 1);
    frame();
    EXPECT_EQ(journal, "| aA | ~A aN ");
}

TEST_F(WindowManagerTest, AScreenPushedFromAnimateIsSteppedInTheSameWalk)
{
    Probe* const a = new Probe("A");
    stack->push(a);
    stack->push(new Probe("B"));
    // A push without a clear joins the walk under way, so N is animated in the same frame, while
    // A's removal waits for the next.
    a->onAnimate = [&] {
        stack->remove(a);
        stack->push(new Probe("N"));
    };
    frame();
    frame();
    EXPECT_EQ(journal, "| aA aB aN | ~A aB aN ");
}

TEST_F(WindowManagerTest, InputGoesTopDownUntilAWidgetTakesIt)
{
    stack->push(new Probe("A", true));
    stack->push(new Probe("B", false));
    stack->push(new Probe("C", false));
    EXPECT_TRUE(stack->keyPress(SDLK_x, KMOD_NONE, 0));
    EXPECT_TRUE(stack->mouseDown(1, 1));
    // Each event goes down from C; A takes it, so both calls return true.
    EXPECT_EQ(journal, "kC kB kA mC mB mA ");
    journal.clear();
    stack->setAcceptMouseInput(false);
    // With mouse input refused no widget sees the click; it is turned back on before the test
    // ends.
    EXPECT_FALSE(stack->mouseDown(1, 1));
    stack->setAcceptMouseInput(true);
    EXPECT_EQ(journal, "");
}

TEST_F(WindowManagerTest, AWidgetPushedDuringAKeyIsNotOfferedThatKey)
{
    Probe* const a = new Probe("A", false);
    stack->push(a);
    a->onKey = [&] { stack->push(new Probe("N", true)); };
    // N would take the key, but pushed during the walk it is never offered it, so only A logs it
    // and the call returns false.
    EXPECT_FALSE(stack->keyPress(SDLK_x, KMOD_NONE, 0));
    EXPECT_EQ(journal, "kA ");
    EXPECT_EQ(stack->getCount(), 2);
}
