#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frame/Log.h"
#include "tests/support/TestSupport.h"

TEST(Log, TheFirstLineOfARunTruncatesAndLaterLinesAppend)
{
    TempTree tree;
    tree.write("work/log.txt", "an old run\n");
    Log* const log = Log::Instance();
    log->log(SEVERITY_WARNING, SEVERITY_WARNING, "first %d", 1);
    log->log(SEVERITY_WARNING, SEVERITY_INFO, "not written");
    log->log(SEVERITY_WARNING, SEVERITY_ERROR, "second\n");
    log->log("Paused: because of active event");
    EXPECT_EQ(readFile("log.txt"), "first 1\nsecond\n\nPaused: because of active event\n");
}

TEST(Log, TextsFromDataAreWrittenAsTheyStand)
{
    TempTree tree;
    const std::string name = "level%s%d.xml";
    Log::Instance()->log("loading %s", name.c_str());
    EXPECT_EQ(readFile("log.txt"), "loading level%s%d.xml\n");
}

TEST(Log, TheShortFormIsCutAt1023CharactersAndTheLongFormIsNot)
{
    TempTree tree;
    const std::string longText(2000, 'q');
    Log::Instance()->log("%s", longText.c_str());
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "%s", longText.c_str());
    EXPECT_EQ(readFile("log.txt"), std::string(1023, 'q') + "\n" + longText + "\n");
}

TEST(Log, AnUnopenableLogFileSendsTheLineToStandardErrorAndTheNextLineTriesAgain)
{
    TempTree tree;
    tree.write("work/log.txt/blocker", "");
    testing::internal::CaptureStderr();
    Log::Instance()->log("goes to the error stream");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "goes to the error stream\n");

    // The failed first open used up the truncation, so the retry appends.
    ASSERT_EQ(std::system(("rm -rf '" + tree.path("work/log.txt") + "'").c_str()), 0);
    tree.write("work/log.txt", "kept\n");
    testing::internal::CaptureStderr();
    Log::Instance()->log("back in the file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("log.txt"), "kept\nback in the file\n");
}

// The file is opened without following a link: a line meant for a planted link goes to the
// error stream, and the file it points to stays as it was.
TEST(Log, ALinkPlantedAtTheLogFileIsNotFollowed)
{
    TempTree tree;
    tree.write("victim", "precious");
    ASSERT_EQ(symlink("../victim", "log.txt"), 0);
    testing::internal::CaptureStderr();
    Log::Instance()->log("first");
    Log::Instance()->log("second");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n");
    EXPECT_EQ(readFile(tree.path("victim")), "precious");
}

struct DieCase {
    int status;
    Severity severity;
    const char* written;
};

TEST(LogDeathTest, DieWritesFatalToInfoByTheLimitWarningAndExits)
{
    const DieCase cases[] = {
        {1, SEVERITY_FATAL, "fatal 100%s\n"},
        {3, SEVERITY_ERROR, "fatal 100%s\n"},
        {0, SEVERITY_INFO, ""},
    };
    for (const DieCase& c : cases) {
        TempTree tree;
        EXPECT_EXIT(Log::Instance()->die(c.status, c.severity, "fatal %d%s", 100, "%s"),
                    testing::ExitedWithCode(c.status), "");
        EXPECT_EQ(readFile("log.txt"), c.written);
    }
}
