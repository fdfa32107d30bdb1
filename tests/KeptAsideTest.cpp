#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/Options.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

// A link to nothing has the name too, and is the one thing there that even root cannot
// open: each file the game writes takes it for one that did not read and keeps it aside,
// so the next save does not replace it.
TEST(KeptAside, ALinkToNothingAtAFileTheGameWritesIsKeptAsideBeforeItIsWritten)
{
    const struct {
        std::string file;
        std::function<void()> readAndSave;
        const char* saved;
    } cases[] = {
        {"configuration.xml",
         [] {
             Options::forget();
             Options::Instance()->setCredits(7);
             Options::forget();
         },
         "credits=\"7\""},
        {"quendrel.hsc",
         [] {
             FastestTime::forget();
             FastestTime::Instance()->addHS("NEW", "g.gms", 1, 5);
             FastestTime::forget();
         },
         "name=\"NEW\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempTree tree;
        ASSERT_EQ(symlink("nowhere", c.file.c_str()), 0);
        c.readAndSave();
        const std::vector<std::string> kept = filesStartingWith(c.file + ".unreadable");
        ASSERT_EQ(kept.size(), 1u);
        char target[16] = {};
        EXPECT_EQ(readlink(kept[0].c_str(), target, sizeof(target) - 1), 7);
        EXPECT_STREQ(target, "nowhere");
        EXPECT_NE(readFile(c.file).find(c.saved), std::string::npos);
        EXPECT_NE(readFile("log.txt").find("Could not read " + c.file + ": kept it as " + kept[0]
                                           + "\n"),
                  std::string::npos);
    }
}
