/*
 * Tests CarriageFactory, which fills a queue of carriages either at random or as a fixed sequence.
 * `reset` and random XML loads must keep three carriages of one colour from standing in a row. The
 * rule gives way only when no other colour is left. Sequence loads follow document order. The
 * queue pops and pushes at the front, and bad input ends the program with a line in log.txt. The
 * fixture seeds `rand` so each run draws the same queues. `colours` renders a queue as letters so
 * failures print readably.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/BubbleTheme.h"
#include "tests/support/TestSupport.h"
#include "world/CarriageFactory.h"

class CarriageFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        // A fixed seed makes the random rounds below repeat exactly from run to run, so a failure
        // can be reproduced.
        srand(11);
    }

    static std::string colours(const CarriageFactory& f)
    {
        // Indexed by `getColour()`, so this assumes colour values 0 to 4 run blue, red, green,
        // yellow, orange; `reset(2, 1)` giving "BB" and type 'red' giving "R" bear this out.
        static const char letters[] = "BRGYO";
        std::string out;
        for (unsigned int i = 0; i < f.count(); i++) {
            const Bubble* const b = f.at(i)->bubble;
            // Any special bubble shows as '*' whatever its colour, so tests can count specials
            // with `std::count`.
            out += b->getType() == SFX_NONE ? letters[b->getColour()] : '*';
        }
        return out;
    }

    static bool threeAlike(const CarriageFactory& f)
    {
        // Starting at 2 means every window i-2..i exists; a queue of fewer than three carriages
        // never counts as breaking the rule. Specials are compared by their colour too.
        for (unsigned int i = 2; i < f.count(); i++) {
            const Colour c = f.at(i)->bubble->getColour();
            if (f.at(i - 1)->bubble->getColour() == c && f.at(i - 2)->bubble->getColour() == c) {
                return true;
            }
        }
        return false;
    }

    static void load(CarriageFactory& f, const std::string& xml)
    {
        loadFromXml(f, xml);
    }
};

TEST_F(CarriageFactoryTest, ResetBuildsRandomQueuesWithoutThreeAlike)
{
    // Fifty fresh factories give fifty different draws from the advancing seed, so the rule is
    // checked on many queues, not just one.
    for (int round = 0; round < 50; round++) {
        CarriageFactory f;
        f.reset(30, 3);
        ASSERT_EQ(30u, f.count());
        EXPECT_EQ(3, f.getMaxColours());
        EXPECT_FALSE(threeAlike(f)) << colours(f);
        // With a colour count of 3 only the first three letters, B, R and G, may appear.
        EXPECT_EQ(std::string::npos, colours(f).find_first_not_of("BRG"));
    }
    CarriageFactory two;
    two.reset(2, 1);
    // Two carriages cannot make three alike, so one colour is enough here without breaking the
    // rule.
    EXPECT_EQ("BB", colours(two));
}

TEST_F(CarriageFactoryTest, DrawsThatCannotKeepTheRuleStillFinish)
{
    CarriageFactory one;
    one.reset(5, 1);
    EXPECT_EQ("BBBBB", colours(one));
    CarriageFactory none;
    // A colour count of 0 behaves like 1: every carriage is still blue.
    none.reset(4, 0);
    EXPECT_EQ("BBBB", colours(none));

    CarriageFactory f;
    load(f, "<carriages random='1' colour-num='1' carriage-num='6'/>");
    EXPECT_EQ("BBBBBB", colours(f));
    // Only red left, and red may not follow two reds: the rule gives way.
    load(f, "<carriages random='1' carriage-num='4'><carriage type='red' number='4'/>"
            "</carriages>");
    EXPECT_EQ("RRRR", colours(f));
    // More asked for than the listed numbers can give: what can be made is made.
    load(f, "<carriages random='1' carriage-num='9'><carriage type='green' number='2'/>"
            "<carriage type='blue' number='3'/></carriages>");
    // Green 2 plus blue 3 gives 5, short of the 9 asked for.
    EXPECT_EQ(5u, f.count());
}

TEST_F(CarriageFactoryTest, RandomLoadsFromTheSlots)
{
    CarriageFactory f;
    load(f, "<carriages random='1' colour-num='3' carriage-num='12'/>");
    EXPECT_EQ(12u, f.count());
    EXPECT_EQ(3, f.getMaxColours());
    EXPECT_FALSE(threeAlike(f));
    EXPECT_EQ(std::string::npos, colours(f).find_first_not_of("BRG"));

    // Each round reloads into the same factory; the load replaces the queue rather than adding to
    // it, as the count of exactly 10 shows.
    for (int round = 0; round < 20; round++) {
        load(f, "<carriages random='1' colour-num='3' carriage-num='10'>"
                "<carriage type='SFX_RAINBOW' special='true' number='2'/></carriages>");
        ASSERT_EQ(10u, f.count());
        const std::string got = colours(f);
        // The rainbow slot's number of 2 caps the specials in each queue.
        EXPECT_LE(std::count(got.begin(), got.end(), '*'), 2) << got;
        EXPECT_FALSE(threeAlike(f)) << got;
    }

    // The blue slot starts unlimited and ends at 0 after a number of 1.
    load(f, "<carriages random='1' colour-num='3' carriage-num='6'>"
            "<carriage type='blue' number='1'/></carriages>");
    EXPECT_EQ(6u, f.count());
    EXPECT_EQ(std::string::npos, colours(f).find('B'));

    // A negative carriage-num yields an empty queue rather than an error.
    load(f, "<carriages random='1' carriage-num='-1'><carriage type='red'/></carriages>");
    EXPECT_EQ(0u, f.count());
}

TEST_F(CarriageFactoryTest, RandomCountDefaultsToThePlainNumbers)
{
    CarriageFactory f;
    load(f, "<carriages random='1'><carriage type='red' number='3'/>"
            "<carriage type='green' number='4'/><carriage type='SFX_BOMB' special='1'/>"
            "<other type='blue' number='50'/></carriages>");
    // With no carriage-num the count is the plain slots' numbers: red 3 plus green 4 is 7. The
    // special slot without a number and the non-carriage element add nothing, and the missing
    // colour-num leaves `getMaxColours` at 0.
    EXPECT_EQ(7u, f.count());
    EXPECT_EQ(0, f.getMaxColours());
    const std::string got = colours(f);
    // Reds and specials together number at most 4 of the 7, so at least three carriages are green.
    EXPECT_LE(std::count(got.begin(), got.end(), 'R') + std::count(got.begin(), got.end(), '*'),
              4);
}

TEST_F(CarriageFactoryTest, SetSequenceInDocumentOrder)
{
    CarriageFactory f;
    f.reset(30, 3);
    // 'yes' is not read as random: the slots are laid out in order, and the earlier `reset` queue
    // is replaced.
    load(f, "<carriages random='yes'><carriage type='red' number='3'/>"
            "<carriage type='blue' number='0'/><carriage type='green' number='2'/></carriages>");
    EXPECT_EQ("RRRGG", colours(f));
    load(f, "<carriages><carriage type='yellow'/><carriage type='SFX_BOMB' special='true'/>"
            "<carriage type='orange' number='-4'/></carriages>");
    // Yellow without a number gives one carriage and the negative orange gives none. The SFX_BOMB
    // entry therefore comes out as a plain red, not a special.
    EXPECT_EQ("YR", colours(f));
    load(f, "<carriages random='0'><carriage type='blue' number='2'/></carriages>");
    EXPECT_EQ("BB", colours(f));
}

TEST_F(CarriageFactoryTest, PopAndPushWorkAtTheFront)
{
    CarriageFactory f;
    // Popping an empty queue returns null instead of failing.
    EXPECT_EQ(nullptr, f.popCarriage());
    EXPECT_EQ(0u, f.count());
    Carriage* const c = new Carriage(COLOUR_ORANGE);
    f.pushCarriage(c);
    EXPECT_EQ(1u, f.count());
    // `reset` replaces the queue pushed above: 3 carriages, then 2 after the pop, 3 after the
    // push. The popped and pushed carriages are then deleted here by the test.
    f.reset(3, 2);
    Carriage* const first = f.popCarriage();
    Carriage* const returned = new Carriage(COLOUR_YELLOW);
    f.pushCarriage(returned);
    // A pushed carriage goes to the front, so the next pop returns it.
    EXPECT_EQ(returned, f.popCarriage());
    EXPECT_EQ(2u, f.count());
    delete first;
    delete returned;
}

TEST_F(CarriageFactoryTest, ColourAllowedLooksAtTheLastTwo)
{
    CarriageFactory f;
    load(f, "<carriages><carriage type='green' number='2'/></carriages>");
    // Only the last two carriages matter: two greens forbid a third, but any other colour is
    // allowed.
    EXPECT_FALSE(f.colourAllowed(COLOUR_GREEN));
    EXPECT_TRUE(f.colourAllowed(COLOUR_RED));
    load(f, "<carriages><carriage type='green'/></carriages>");
    EXPECT_TRUE(f.colourAllowed(COLOUR_GREEN));
}

struct MadeCase {
    const char* xml;
    // The count the queue must end with.
    unsigned int made;
    const char* kinds; // the letters the queue may hold
};

// The bound counts the carriages a queue will hold, not the numbers listed: a negative number
// makes none in a sequence and never runs out in a random supply.
TEST_F(CarriageFactoryTest, ListedNumbersBeyondTheBoundAreAcceptedWhenFewAreMade)
{
    // Per case: the negative red is skipped in the sequence; 1200 listed yields only 10; the
    // negative blue never runs out; the negative special does not stop the five from being made;
    // 1000 reds in order are within the bound. With 1200 fatal below, the bound lies between 1000
    // and 1199.
    const MadeCase cases[] = {
        {"<carriages><carriage type='red' number='-5000'/><carriage type='blue' number='2'/>"
         "</carriages>",
         2, "B"},
        {"<carriages random='1' carriage-num='10'><carriage type='red' number='600'/>"
         "<carriage type='blue' number='600'/></carriages>",
         10, "RB"},
        {"<carriages random='1' colour-num='3' carriage-num='6'>"
         "<carriage type='blue' number='-1000'/></carriages>",
         6, "BRG"},
        {"<carriages random='1' colour-num='9' carriage-num='5'><carriage type='SFX_BOMB' "
         "special='1' number='-5000'/></carriages>",
         5, "BRGYO*"},
        {"<carriages><carriage type='red' number='1000'/></carriages>", 1000, "R"},
    };
    for (const MadeCase& c : cases) {
        CarriageFactory f;
        load(f, c.xml);
        EXPECT_EQ(c.made, f.count()) << c.xml;
        EXPECT_EQ(std::string::npos, colours(f).find_first_not_of(c.kinds)) << c.xml;
    }
}

struct FatalCase {
    const char* xml;
    const char* message;
};

// Each load must end the program with exit code 1 and write exactly one log line.
TEST(CarriageFactoryDeath, MessagesReachTheLog)
{
    // The eleven-digit number is clamped to 2147483647 before the range check. A sequence sums its
    // slots (600 + 600), and a random load without carriage-num sums them too (700 + 500).
    const FatalCase cases[] = {
        {"<train/>", "Carriages: node trying to load is not carriages but train"},
        {"<carriages random='1' colour-num='0'><carriage type='SFX_RAINBOW' special='1'/>"
         "</carriages>",
         "CarriageFactory: No carriages found to generate"},
        {"<carriages random='1'><carriage type='red' number='0'/></carriages>",
         "CarriageFactory: No carriages found to generate"},
        {"<carriages random='1' carriage-num='3'><carriage number='2'/></carriages>",
         "CarriageFactory: Colour not found for carriage"},
        {"<carriages><carriage type='' number='2'/></carriages>",
         "CarriageFactory: Colour not found for carriage"},
        {"<carriages random='1' carriage-num='2000000000'/>",
         "CarriageFactory: carriage count 2000000000 is out of range"},
        {"<carriages><carriage type='red' number='99999999999'/></carriages>",
         "CarriageFactory: carriage count 2147483647 is out of range"},
        {"<carriages><carriage type='red' number='600'/><carriage type='blue' number='600'/>"
         "</carriages>",
         "CarriageFactory: carriage count 1200 is out of range"},
        {"<carriages random='1' colour-num='3'><carriage type='red' number='700'/>"
         "<carriage type='blue' number='500'/></carriages>",
         "CarriageFactory: carriage count 1200 is out of range"},
    };
    for (const FatalCase& c : cases) {
        // The exact comparison with `readFile` below relies on log.txt holding only this case's
        // line.
        TempTree tree;
        // The body runs in a child process; reaching `std::exit(0)` means the load returned and
        // fails the code-1 match. The empty pattern leaves stderr unchecked, since the message is
        // checked in the log instead.
        EXPECT_EXIT(
            {
                CarriageFactory f;
                loadFromXml(f, c.xml);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "")
            << c.xml;
        EXPECT_EQ(std::string(c.message) + "\n", readFile("log.txt")) << c.xml;
    }
}
