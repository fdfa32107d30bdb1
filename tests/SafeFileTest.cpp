#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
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

// The temporary name of the file for another process.
static std::string temporaryOf(const std::string& path, const long pid)
{
    return path + SAFE_WRITE_MARK + std::to_string(pid);
}

// The id of a process that has ended (and been waited for).
static pid_t deadProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A process that lives until it is killed.
static pid_t liveProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        for (;;) {
            pause();
        }
    }
    return child;
}

static void endProcess(const pid_t child)
{
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// Whatever a killed save left at this process's temporary name (its id used before) or at
// that of a process that has ended goes before the new file is made, and the save that
// succeeds leaves nothing beside the file. A link there is removed, never followed: what
// it points to keeps its bytes. Each case has a folder of its own.
TEST_F(SafeFileTest, WhatEarlierSavesLeftIsReplacedAndNothingStaysBeside)
{
    const pid_t ended = deadProcess();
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
        for (const long pid : {static_cast<long>(getpid()), static_cast<long>(ended)}) {
            SCOPED_TRACE(std::string(c.name) + (pid == getpid() ? " of this process" : ""));
            const TempTree own;
            own.write("victim", "precious");
            c.plant(temporaryOf("file.xml", pid));
            EXPECT_TRUE(save("file.xml", "new bytes"));
            EXPECT_EQ(readFile("file.xml"), "new bytes");
            EXPECT_EQ(filesStartingWith("file.xml"), std::vector<std::string>{"file.xml"});
            EXPECT_EQ(readFile(own.path("victim")), "precious");
        }
    }
}

// A save removes only what a process of the game that has ended left for the same file:
// a player's own names, the temporary files of copies still running and those of other
// files are left as they are.
TEST_F(SafeFileTest, ASaveRemovesNothingButTheLeftoversOfEndedCopies)
{
    const pid_t running = liveProcess();
    const pid_t ended = deadProcess();
    const std::vector<std::string> kept = {
        "file.xml.saving",
        "file.xml.quendrel-saving-",
        "file.xml.quendrel-saving-0",
        "file.xml.quendrel-saving--1",
        "file.xml.quendrel-saving-012",
        "file.xml.quendrel-saving-1", // the first process, always running
        "file.xml.quendrel-saving-" + std::to_string(ended) + "x",
        "file.xml.quendrel-saving-99999999999999999999",
        temporaryOf("file.xml", running),
        temporaryOf("other.xml", ended),
        temporaryOf("xfile.xml", ended),
    };
    for (const std::string& name : kept) {
        writeHere(name, "mine");
    }
    writeHere(temporaryOf("file.xml", ended), "left over");
    EXPECT_TRUE(save("file.xml", "new bytes"));
    for (const std::string& name : kept) {
        EXPECT_EQ(readFile(name), "mine") << name;
    }
    EXPECT_FALSE(fileExists(temporaryOf("file.xml", ended)));

    // Once that copy has ended, its leftover goes too.
    endProcess(running);
    EXPECT_TRUE(save("file.xml", "newer bytes"));
    EXPECT_FALSE(fileExists(temporaryOf("file.xml", running)));
    EXPECT_EQ(readFile("file.xml"), "newer bytes");

    // A file in another folder is swept in its own folder.
    tree.write("work/sub/file.xml.saving", "mine");
    tree.write("work/sub/" + temporaryOf("file.xml", ended), "left over");
    EXPECT_TRUE(save("sub/file.xml", "new bytes"));
    EXPECT_EQ(readFile("sub/file.xml.saving"), "mine");
    EXPECT_FALSE(fileExists("sub/" + temporaryOf("file.xml", ended)));
}

// A temporary name that cannot be cleared (a folder there) fails the save and leaves the
// old file as it was.
TEST_F(SafeFileTest, ATemporaryNameThatCannotBeClearedFailsTheSave)
{
    tree.write("work/file.xml", "old bytes");
    ASSERT_EQ(mkdir(temporaryNameOf("file.xml").c_str(), 0755), 0);
    EXPECT_FALSE(save("file.xml", "new bytes"));
    EXPECT_EQ(readFile("file.xml"), "old bytes");
}

// While it lives, saves make the given call in place of the system's: the one that moves
// the written file over the target (rename), or the one that flushes it to the device
// (fsync).
template <typename Call, void (*use)(Call)>
class Injected {
public:
    explicit Injected(const Call call) { use(call); }
    ~Injected() { use(nullptr); }
    Injected(const Injected&) = delete;
    Injected& operator=(const Injected&) = delete;
};
using InjectedRename = Injected<RenameCall, useRenameForTests>;
using InjectedSync = Injected<SyncCall, useSyncForTests>;

// A rename that reports failure may have been carried out (a network file system's retried
// request finds its work done): the save is done when the target is the very file it wrote
// and the temporary name is gone, and failed in every other case, leaving nothing beside.
TEST_F(SafeFileTest, ARenameReportedFailedCountsAsDoneWhenItMovedTheWrittenFile)
{
    const struct {
        const char* name;
        RenameCall rename;
        bool saved;
        const char* target;
    } cases[] = {
        {"moved, then reported failed",
         [](const char* from, const char* to) { return std::rename(from, to) == 0 ? -1 : -2; },
         true, "new bytes"},
        {"failed, moving nothing", [](const char*, const char*) { return -1; }, false,
         "old bytes"},
        {"linked at the target, the temporary name kept",
         [](const char* from, const char* to) {
             return std::remove(to) == 0 && link(from, to) == 0 ? -1 : -2;
         },
         false, "new bytes"},
        {"moved, then replaced by another file",
         [](const char* from, const char* to) {
             const std::string other = std::string(to) + ".other";
             writeHere(other, "other bytes");
             return std::rename(from, to) == 0 && std::rename(other.c_str(), to) == 0 ? -1 : -2;
         },
         false, "other bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempTree own;
        writeHere("file.xml", "old bytes");
        {
            const InjectedRename injected(c.rename);
            EXPECT_EQ(save("file.xml", "new bytes"), c.saved);
        }
        EXPECT_EQ(readFile("file.xml"), c.target);
        EXPECT_EQ(filesStartingWith("file.xml"), std::vector<std::string>{"file.xml"});
    }
}

// A file kept aside whose rename reported failure after moving it is kept, not removed with
// the name made for it: that name holds the only copy of its bytes.
TEST_F(SafeFileTest, AFileKeptAsideByARenameReportedFailedKeepsItsBytes)
{
    const struct {
        const char* name;
        RenameCall rename;
        bool kept;
    } cases[] = {
        {"moved, then reported failed",
         [](const char* from, const char* to) { return std::rename(from, to) == 0 ? -1 : -2; },
         true},
        {"failed, moving nothing", [](const char*, const char*) { return -1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempTree own;
        writeHere("file.xml", "damaged bytes");
        {
            const InjectedRename injected(c.rename);
            EXPECT_EQ(keepUnreadableFile("file.xml"), c.kept);
        }
        const std::vector<std::string> files = filesStartingWith("file.xml");
        ASSERT_EQ(files.size(), 1u);
        if (c.kept) {
            EXPECT_EQ(files[0].rfind("file.xml.unreadable-", 0), 0u) << files[0];
        } else {
            EXPECT_EQ(files[0], "file.xml");
        }
        EXPECT_EQ(readFile(files[0]), "damaged bytes");
    }
}

// A copy whose name another program takes away while its bytes go in (as a copy of the game
// that looked through the copies without the lock did), or gives to another file, is
// reported failed, never as kept, and the other file keeps its bytes: the name is checked
// against the file written before it is closed.
TEST_F(SafeFileTest, ACopyWhoseNameIsTakenAwayWhileItIsWrittenIsNotReportedKept)
{
    const struct {
        const char* name;
        SyncCall sync;
        const char* left;
    } cases[] = {
        {"removed",
         [](const int descriptor) {
             for (const std::string& name : filesStartingWith("file.xml.replaced-")) {
                 unlink(name.c_str());
             }
             return fsync(descriptor);
         },
         nullptr},
        {"given to another file",
         [](const int descriptor) {
             for (const std::string& name : filesStartingWith("file.xml.replaced-")) {
                 writeHere(name + ".other", "other bytes");
                 std::rename((name + ".other").c_str(), name.c_str());
             }
             return fsync(descriptor);
         },
         "other bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempTree own;
        const std::string bytes = "copied bytes";
        bool kept = true;
        {
            const InjectedSync injected(c.sync);
            kept = keepCopyAside("file.xml", bytes.data(), bytes.size());
        }
        EXPECT_FALSE(kept);
        EXPECT_EQ(readFile("log.txt"),
                  "Could not keep a copy of file.xml aside: it is not written over\n");
        const std::vector<std::string> left = filesStartingWith("file.xml.replaced-");
        if (c.left) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(readFile(left[0]), c.left);
        } else {
            EXPECT_TRUE(left.empty());
        }
    }
}

static volatile sig_atomic_t readingAsked = 1;

static void stopReading(int)
{
    readingAsked = 0;
}

// Reads the file until told to stop; exits with 0 when every read was one of the two
// texts whole, 1 when one was not (empty, torn or missing), 2 when nothing was read.
static pid_t startReader(const std::string& path, const std::string texts[2])
{
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    struct sigaction stop = {};
    stop.sa_handler = stopReading;
    sigaction(SIGTERM, &stop, nullptr);
    long reads = 0;
    while (readingAsked) {
        const std::string read = readFile(path);
        if (read != texts[0] && read != texts[1]) {
            std::fprintf(stderr, "bad read of %zu after %ld\n", read.size(), reads);
            _exit(1);
        }
        reads++;
    }
    _exit(reads > 0 ? 0 : 2);
}

// Saves the text so many times, or for ever when times is 0; exits with 0 when every save
// reported success, else 1.
static pid_t startSaver(const std::string& path, const std::string& text, const int times)
{
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    bool failed = false;
    for (int i = 0; times == 0 || i < times; i++) {
        failed = !save(path.c_str(), text) || failed;
    }
    _exit(failed ? 1 : 0);
}

static int exitCodeOf(const pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Copies of the game saving one file at once, as two started in one folder do: every save
// succeeds and lands whole, and a reader all the while never finds the file empty, torn or
// gone. Texts of different lengths show a tear.
TEST_F(SafeFileTest, CopiesSavingOneFileAtOnceAllSucceedAndNoReadSeesATear)
{
    const std::string texts[2] = {std::string(1 << 20, 'a'), std::string(48 << 10, 'b')};
    ASSERT_TRUE(save("file.xml", texts[0]));
    const pid_t reader = startReader("file.xml", texts);
    const pid_t first = startSaver("file.xml", texts[0], 200);
    const pid_t second = startSaver("file.xml", texts[1], 200);
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_EQ(exitCodeOf(second), 0);
    kill(reader, SIGTERM);
    EXPECT_EQ(exitCodeOf(reader), 0);
    EXPECT_EQ(filesStartingWith("file.xml"), std::vector<std::string>{"file.xml"});
}

// Copies killed at random while saving leave the file whole and at most one leftover
// each, under its own id; the next save sweeps every one of them.
TEST_F(SafeFileTest, CopiesKilledWhileSavingLeaveOneLeftoverEachAndTheNextSaveNone)
{
    const std::string texts[3] = {std::string(1 << 20, 'a'), std::string(48 << 10, 'b'),
                                  std::string(300 << 10, 'c')};
    ASSERT_TRUE(save("file.xml", texts[0]));
    std::srand(static_cast<unsigned>(getpid()));
    std::vector<std::string> killed;
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        pid_t savers[3];
        for (int i = 0; i < 3; i++) {
            savers[i] = startSaver("file.xml", texts[i], 0);
        }
        const struct timespec pause = {0, 1000000L + std::rand() % 20000000L};
        nanosleep(&pause, nullptr);
        for (const pid_t saver : savers) {
            endProcess(saver);
            killed.push_back(temporaryOf("file.xml", saver));
        }
        const std::string file = readFile("file.xml");
        EXPECT_TRUE(file == texts[0] || file == texts[1] || file == texts[2]);
        for (const std::string& name : filesStartingWith("file.xml.")) {
            EXPECT_NE(std::find(killed.begin(), killed.end(), name), killed.end()) << name;
        }
    }
    EXPECT_TRUE(save("file.xml", "new bytes"));
    EXPECT_EQ(filesStartingWith("file.xml"), std::vector<std::string>{"file.xml"});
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

// A lock another copy holds is waited for the whole wait by any clock, also when the wait
// starts just before a millisecond of the monotonic clock ends: a deadline counted from
// the start cut to whole milliseconds came up to a millisecond early. The wait starts within
// the last 50 us of a millisecond (opening the folder takes some of them), and goes on over a
// few rounds, since one whose start slips into the next millisecond cannot show it.
TEST_F(SafeFileTest, ALockHeldElsewhereIsWaitedForTheWholeWait)
{
    const FolderLockHolder other;
    ASSERT_TRUE(other.holds());
    const int waitMilliseconds = 6;
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        auto start = std::chrono::steady_clock::now();
        while (start.time_since_epoch() % std::chrono::milliseconds(1)
               < std::chrono::microseconds(950)) {
            start = std::chrono::steady_clock::now();
        }
        const FolderLock lock(".", waitMilliseconds);
        const long long waitedMicroseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(lock.granted());
        EXPECT_GE(waitedMicroseconds, waitMilliseconds * 1000LL);
    }
}

// The same at any moment of the clock and on a machine of any speed, by a clock of the
// test's own: it starts 50 ns before a millisecond ends and moves 100 us at each reading, so
// that a reading falls within the millisecond a cut would lose, and the lock gives up at its
// first reading past the wait.
TEST_F(SafeFileTest, ALockHeldElsewhereIsWaitedForTheWholeWaitFromAnyMomentOfTheClock)
{
    const FolderLockHolder other;
    ASSERT_TRUE(other.holds());
    const long long start = 1999950;
    const long long step = 100000;
    const long long wait = 6000000;
    const FakeLockClock clock(start, step);
    const FolderLock lock(".", static_cast<int>(wait / 1000000));
    EXPECT_FALSE(lock.granted());
    const long long lastReading = clock.now() - step;
    EXPECT_GE(lastReading, start + wait);
    EXPECT_LT(lastReading, start + wait + 10000000LL);
}

static int interruptedTries = 0;

// A try of the lock that a signal interrupts is refused like any other, so a lock call that
// fails so every time gives up when the wait is over: tried again at once without a look at
// the clock, it spun for ever. (Granted after many tries, so that such a spin fails the test
// instead of holding it.)
TEST_F(SafeFileTest, ALockCallInterruptedEveryTimeGivesUpWhenTheWaitIsOver)
{
    interruptedTries = 0;
    const Injected<LockCall, useLockCallForTests> interrupted([](int, int) {
        if (++interruptedTries > 100000) {
            return 0;
        }
        errno = EINTR;
        return -1;
    });
    const FakeLockClock clock(0, 1000);
    const FolderLock lock(".", 20);
    EXPECT_FALSE(lock.granted());
    EXPECT_LE(interruptedTries, 10); // 20 ms of 5 ms pauses
}
