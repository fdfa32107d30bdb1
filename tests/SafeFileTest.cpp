#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frame/Options.h"
#include "frame/SafeFile.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        Options::forget();
        FastestTime::forget();
    }
    void TearDown() override
    {
        Options::forget();
        FastestTime::forget();
    }
    TempTree tree;
};

static void writeHere(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

static bool save(const char* path, const std::string& bytes)
{
    return writeFileSafely(path, bytes.data(), bytes.size());
}

static std::string temporaryOf(const std::string& path)
{
    return path + SAFE_WRITE_SUFFIX;
}

// Whatever a killed save left at the temporary name goes before the new file is made
// there, and the save that succeeds leaves nothing beside the file. A link there is
// removed, never followed: what it points to keeps its bytes.
TEST_F(SafeFileTest, WhatAnEarlierSaveLeftIsReplacedAndNothingStaysBeside)
{
    tree.write("victim", "precious");
    const struct {
        const char* name;
        void (*plant)(const std::string& temporary);
    } cases[] = {
        {"nothing", [](const std::string&) {}},
        {"a whole leftover", [](const std::string& t) { writeHere(t, "<options/>"); }},
        {"an empty leftover", [](const std::string& t) { writeHere(t, ""); }},
        {"a link to a file",
         [](const std::string& t) { ASSERT_EQ(symlink("../victim", t.c_str()), 0); }},
        {"a link to nothing",
         [](const std::string& t) { ASSERT_EQ(symlink("../nowhere", t.c_str()), 0); }},
        {"a hard link", [](const std::string& t) { ASSERT_EQ(link("../victim", t.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("file.xml");
        c.plant(temporaryOf("file.xml"));
        EXPECT_TRUE(save("file.xml", "new bytes"));
        EXPECT_EQ(readFile("file.xml"), "new bytes");
        EXPECT_EQ(filesStartingWith("file.xml"), std::vector<std::string>{"file.xml"});
        EXPECT_EQ(readFile(tree.path("victim")), "precious");
    }
}

// A temporary name that cannot be cleared (a folder there) fails the save and leaves the
// old file as it was.
TEST_F(SafeFileTest, ATemporaryNameThatCannotBeClearedFailsTheSave)
{
    tree.write("work/file.xml", "old bytes");
    ASSERT_EQ(mkdir(temporaryOf("file.xml").c_str(), 0755), 0);
    EXPECT_FALSE(save("file.xml", "new bytes"));
    EXPECT_EQ(readFile("file.xml"), "old bytes");
}

// Saves killed at random leave at most one temporary file for each file written, the
// files themselves whole, and the next save that succeeds leaves none.
TEST_F(SafeFileTest, SavesKilledAtRandomLeaveOneLeftoverAtMostAndTheNextSaveNone)
{
    Options::Instance()->setCredits(3);
    FastestTime::Instance()->addHS("AAA", "g.gms", 1, 2);
    std::srand(static_cast<unsigned>(getpid()));
    for (int round = 0; round < 40; round++) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; i++) {
                Options::Instance()->setCredits(1 + i % 9);
                FastestTime::Instance()->addHS("BBB", "game-of-some-length.gms", i % 7, i);
            }
        }
        const struct timespec pause = {0, 200000L + std::rand() % 3000000L};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_LE(filesStartingWith("configuration.xml").size(), 2u);
        EXPECT_LE(filesStartingWith("quendrel.hsc").size(), 2u);
    }
    EXPECT_EQ(std::system("xmllint --noout configuration.xml quendrel.hsc"), 0);
    Options::forget();
    FastestTime::forget();
    Options::Instance()->setCredits(5);
    FastestTime::Instance()->addHS("CCC", "g.gms", 9, 9);
    EXPECT_EQ(filesStartingWith("configuration.xml"),
              std::vector<std::string>{"configuration.xml"});
    EXPECT_EQ(filesStartingWith("quendrel.hsc"), std::vector<std::string>{"quendrel.hsc"});
}
