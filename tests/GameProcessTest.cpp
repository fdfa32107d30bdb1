#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "tests/support/GameProcess.h"
#include "tests/support/TestSupport.h"

// A program of the machine's shell in the game's place, run in the tree's work folder: it
// says its process number in "number", waits at the FIFO "gate" until a line comes, gives
// its sign (the file "given", where giveSign), and ends with the status.
static std::string gatedProgram(const TempTree& tree, const bool giveSign, const int status)
{
    const std::string program = tree.path("program");
    tree.write("program", std::string("#!/bin/sh\necho $$ > number\nread line < gate\n")
                              + (giveSign ? ": > given\n" : "") + "exit "
                              + std::to_string(status) + "\n");
    EXPECT_EQ(chmod(program.c_str(), 0755), 0);
    EXPECT_EQ(mkfifo(tree.path("work/gate").c_str(), 0600), 0);
    return program;
}

// Lets the program through its gate and returns once it has ended: waitable, not reaped,
// so that its number stays its own.
static void letThroughAndAwaitItsEnd(const TempTree& tree)
{
    const int gate = open(tree.path("work/gate").c_str(), O_WRONLY); // once the program reads
    ASSERT_GE(gate, 0);
    EXPECT_EQ(write(gate, "\n", 1), 1);
    close(gate);
    pid_t program = 0;
    std::ifstream(tree.path("work/number")) >> program;
    ASSERT_GT(program, 0);
    siginfo_t info = {};
    while (waitid(P_PID, program, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    EXPECT_EQ(info.si_pid, program);
}

// The sign is read just before the game gives it, and the game ends before that reading is
// through: the wait, which then sees the end, looks at the sign once more and finds it.
TEST(GameProcess, ASignGivenAsTheGameEndsIsSeen)
{
    TempTree tree;
    GameProcess game(gatedProgram(tree, true, 0), tree.work(), {});
    int looks = 0;
    EXPECT_TRUE(game.waitFor("its sign", [&] {
        const bool given = fileExists(tree.path("work/given"));
        if (looks++ == 0) {
            letThroughAndAwaitItsEnd(tree);
        }
        return given;
    }));
    EXPECT_TRUE(game.endsWithStatus(0));
}

// A game that ends without its sign fails the wait at once, with the status it ended with.
TEST(GameProcess, AGameThatEndsWithoutItsSignFailsTheWaitWithItsStatus)
{
    TempTree tree;
    GameProcess game(gatedProgram(tree, false, 3), tree.work(), {});
    bool letThrough = false;
    const testing::AssertionResult wait = game.waitFor("its sign", [&] {
        if (!letThrough) {
            letThrough = true;
            letThroughAndAwaitItsEnd(tree);
        }
        return fileExists(tree.path("work/given"));
    });
    EXPECT_FALSE(wait);
    EXPECT_STREQ(wait.message(), "the game ended (status 3) before its sign");
    EXPECT_TRUE(game.endsWithStatus(3));
}
