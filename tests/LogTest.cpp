#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/Log.h"
#include "tests/support/TestSupport.h"

TEST(Log, TheFirstLineOfARunReplacesTheFileAndLaterLinesAppend)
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

    // The failed first open used up the new start, so the retry appends.
    ASSERT_EQ(std::system(("rm -rf '" + tree.path("work/log.txt") + "'").c_str()), 0);
    tree.write("work/log.txt", "kept\n");
    testing::internal::CaptureStderr();
    Log::Instance()->log("back in the file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("log.txt"), "kept\nback in the file\n");
}

// Catches the error stream in a pipe: a file size limit (the full card below) would cut the
// file that the test framework catches it in as well.
class ErrorStreamPipe {
public:
    ErrorStreamPipe()
    {
        std::fflush(stderr);
        if (pipe(ends) != 0) {
            std::abort();
        }
        saved = dup(2);
        dup2(ends[1], 2);
        close(ends[1]);
    }
    std::string take()
    {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string caught;
        char chunk[256];
        ssize_t got;
        while ((got = read(ends[0], chunk, sizeof(chunk))) > 0) {
            caught.append(chunk, static_cast<size_t>(got));
        }
        close(ends[0]);
        return caught;
    }

private:
    int ends[2];
    int saved;
};

// On a full card the line must still reach someone; a line cut short leaves no fragment for
// the next line to run on from.
TEST(Log, ALineTheCardCannotHoldWholeGoesToStandardError)
{
    TempTree tree;
    {
        ErrorStreamPipe errors;
        const FileSizeLimit full(0);
        Log::Instance()->log("Problem saving high score table [Failed to save file]");
        EXPECT_EQ(errors.take(), "Problem saving high score table [Failed to save file]\n");
    }
    EXPECT_EQ(readFile("log.txt"), "");

    Log::Instance()->log("fits");
    {
        ErrorStreamPipe errors;
        const FileSizeLimit nearlyFull(8);
        Log::Instance()->log("only three bytes of it fit");
        EXPECT_EQ(errors.take(), "only three bytes of it fit\n");
    }
    Log::Instance()->log("room again");
    EXPECT_EQ(readFile("log.txt"), "fits\nroom again\n");
}

// Each run's log is a new file: the old name goes first, so a hard link planted at it
// keeps its bytes under its other name instead of being cut to nothing.
TEST(Log, ARunStartsANewFileSoAHardLinkAtItsNameKeepsItsBytes)
{
    TempTree tree;
    tree.write("victim", "precious");
    ASSERT_EQ(link(tree.path("victim").c_str(), "log.txt"), 0);
    Log::Instance()->log("a new run");
    EXPECT_EQ(readFile(tree.path("victim")), "precious");
    EXPECT_EQ(readFile("log.txt"), "a new run\n");
}

// No link is ever followed: one planted before the run goes with the old name, and one
// planted during the run sends the lines to the error stream.
TEST(Log, ALinkPlantedAtTheLogFileIsNotFollowed)
{
    TempTree tree;
    tree.write("victim", "precious");
    ASSERT_EQ(symlink("../victim", "log.txt"), 0);
    testing::internal::CaptureStderr();
    Log::Instance()->log("first");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("log.txt"), "first\n");

    ASSERT_EQ(unlink("log.txt"), 0);
    ASSERT_EQ(symlink("../victim", "log.txt"), 0);
    testing::internal::CaptureStderr();
    Log::Instance()->log("second");
    Log::Instance()->log("third");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "second\nthird\n");
    EXPECT_EQ(readFile(tree.path("victim")), "precious");
}

struct DieCase {
    int status;
    Severity severity;
    const char* written;
};

// Whoever started the game from a terminal reads why it ended: the line that ends the
// process goes to the error stream as well as to the file.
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
                    testing::ExitedWithCode(c.status), testing::Eq(std::string(c.written)));
        EXPECT_EQ(readFile("log.txt"), c.written);
    }
}

TEST(LogDeathTest, AFatalLineThatMissesTheFileReachesTheErrorStreamOnce)
{
    TempTree tree;
    tree.write("work/log.txt/blocker", "");
    EXPECT_EXIT(Log::Instance()->die(2, SEVERITY_FATAL, "no audio device"),
                testing::ExitedWithCode(2), testing::Eq(std::string("no audio device\n")));
}
