// Where a test process keeps its files: a folder of its own in the build folder's tmp/, held
// under a shared lock for its life so that the run that empties tmp/ (tools/lock.sh) leaves
// it, and named in TMPDIR and TEST_TMPDIR for whatever it runs, googletest's capture file
// among it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSupport.h"

// What is wrong with where this process works, "" where nothing is: TMPDIR and TEST_TMPDIR
// both name its own folder, one in the build folder's tmp/, which it holds.
static std::string faultsOfWhereItWorks()
{
    const std::string folder = testProcessFolder();
    if (folder.empty()) {
        return "the process has no folder of its own";
    }
    std::string faults;
    for (const char* variable : {"TMPDIR", "TEST_TMPDIR"}) {
        const char* const value = std::getenv(variable);
        if (!value || value != folder) {
            faults += std::string(variable) + " is " + (value ? value : "unset") + ", not "
                      + folder + "; ";
        }
    }
    if (folder.substr(0, folder.rfind('/')) != QUENDREL_TEST_TMPDIR) {
        faults += folder + " is not in " + QUENDREL_TEST_TMPDIR + "; ";
    }
    // As the emptier asks: an exclusive lock, not waited for, is refused while the folder is
    // held. A description of its own, which flock treats as another holder's.
    const int file = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) {
        faults += folder + " cannot be opened: " + std::strerror(errno) + "; ";
    } else {
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            faults += folder + " is not held: an emptier would remove it; ";
        }
        close(file);
    }
    return faults;
}

// The same whether the program was started by ctest, by tools/test.sh with TMPDIR at the
// build folder's tmp/, or by hand with neither variable set: the program sets both itself.
TEST(ProcessFolder, TmpdirAndTestTmpdirNameTheFolderThatTheProcessHolds)
{
    EXPECT_EQ(faultsOfWhereItWorks(), "");
}

// A death test's child runs the test program again, and works in its parent's folder, held
// for as long as the child lives.
TEST(ProcessFolderDeathTest, ADeathTestsChildWorksInItsParentsHeldFolder)
{
    const std::string parents = testProcessFolder();
    EXPECT_EXIT(
        {
            std::string faults = faultsOfWhereItWorks();
            if (testProcessFolder() != parents) {
                faults += "the child's folder is " + testProcessFolder() + ", not " + parents;
            }
            std::fprintf(stderr, "%s\n", faults.c_str());
            std::_Exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The names in the folder, but for "." and "..".
static std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* const dir = opendir(folder.c_str());
    while (dir) {
        const dirent* const entry = readdir(dir);
        if (!entry) {
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (dir) {
        closedir(dir);
    }
    return names;
}

// The paths of the folder's entries that start with prefix and are the file given.
static std::vector<std::string> namesOfFile(const std::string& folder, const char* prefix,
                                            const struct stat& file)
{
    std::vector<std::string> names;
    for (const std::string& name : entriesOf(folder)) {
        struct stat info;
        const std::string path = folder + "/" + name;
        if (name.compare(0, std::strlen(prefix), prefix) == 0 && lstat(path.c_str(), &info) == 0
            && info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
            names.push_back(path);
        }
    }
    return names;
}

// Whether a flock waits on the file, as the kernel lists the locks ("1: -> FLOCK ADVISORY READ
// PID MAJOR:MINOR:INODE 0 EOF"). The inode alone is matched: the device a file system gives
// stat and the one it gives its locks differ on some.
static bool flockWaitsOn(const struct stat& file)
{
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(file.st_ino) + " ";
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A folder at the top of a tmp/ is made while its maker holds tmp/ shared, so that the
// emptier, which holds tmp/ exclusively as it looks at each folder, never sees one that is
// made but not yet held; then it is held.
TEST(HeldFolder, IsMadeOnlyWhileNoEmptierHoldsTheFolderAboveItAndIsThenHeld)
{
    const TempTree tree;
    const std::string parent = tree.path("tmp");
    ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
    struct stat info;
    ASSERT_EQ(stat(parent.c_str(), &info), 0);
    // The emptier's lock: a description of its own, which flock treats as another holder's.
    const int emptier = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(emptier, 0);
    ASSERT_EQ(flock(emptier, LOCK_EX), 0);
    std::atomic<bool> returned(false);
    std::string folder;
    std::string failure;
    std::thread maker([&] {
        folder = heldFolder(parent, "maker", &failure);
        returned = true;
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!returned && !flockWaitsOn(info) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool waited = !returned && flockWaitsOn(info);
    const std::vector<std::string> madeMeanwhile = entriesOf(parent);
    flock(emptier, LOCK_UN);
    close(emptier);
    maker.join();
    EXPECT_TRUE(waited) << "the maker did not wait for the emptier's lock on " << parent;
    EXPECT_EQ(madeMeanwhile, std::vector<std::string>());
    ASSERT_NE(folder, "") << failure;
    const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << folder << " is not held";
    close(other);
}

static std::string octal(const mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// A tmp/ that a test program, the frame benchmark or a fuzz target makes where it is missing
// opens only to those who may write it, as the run that empties it makes it: by the umask, a
// class that may not write gets neither read nor search.
TEST(TmpFolder, IsMadeOpenOnlyToTheClassesThatMayWriteIt)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } rows[] = {{022, 0700}, {002, 0770}, {077, 0700}, {027, 0700}, {007, 0770}};
    for (const auto& row : rows) {
        const TempTree tree;
        const std::string folder = tree.path("tmp");
        const mode_t was = umask(row.umask);
        const std::string failure = makeTmpFolder(folder);
        umask(was);
        struct stat info;
        ASSERT_EQ(failure, "");
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(octal(info.st_mode & 07777), octal(row.mode))
            << "under a umask of " << octal(row.umask);
    }
}

// googletest 1.12 makes its capture file in /tmp whatever TEST_TMPDIR says; the link moves it
// (tests/support/CaptureFile.cpp), by a wrap that would stop working silently with a shared
// googletest or one built for 64-bit file offsets. The file is found as the one that stderr
// is while captured, so that other processes' files in /tmp count for nothing.
TEST(CaptureFile, GoogletestsCaptureFileIsMadeReadAndRemovedInTestTmpdir)
{
    const char* const folder = std::getenv("TEST_TMPDIR");
    ASSERT_TRUE(folder && folder[0]);
    const char* const prefix = "gtest_captured_stream.";
    testing::internal::CaptureStderr();
    struct stat capture;
    const bool captured = fstat(2, &capture) == 0 && S_ISREG(capture.st_mode);
    const std::vector<std::string> inFolder = namesOfFile(folder, prefix, capture);
    const std::vector<std::string> inTmp = namesOfFile("/tmp", prefix, capture);
    std::fputs("a captured line\n", stderr);
    const std::string text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(captured) << "stderr, captured, is no file";
    EXPECT_EQ(inFolder.size(), 1u) << "the capture file is not in " << folder;
    EXPECT_EQ(inTmp, std::vector<std::string>()) << "the capture file is in /tmp";
    EXPECT_EQ(text, "a captured line\n");
    struct stat info;
    for (const std::string& path : inFolder) {
        EXPECT_NE(lstat(path.c_str(), &info), 0) << path << " is left after the capture";
    }
}

struct FuzzTreeCase {
    const char* name;
    bool tmpdirSet;
};

static void PrintTo(const FuzzTreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FuzzTreeDeathTest : public testing::TestWithParam<FuzzTreeCase> {};

// A fuzz target (libFuzzer's main, which sets neither variable) makes its tree in TMPDIR
// where it is set, else in its build folder's tmp/: nowhere the next test run does not empty,
// /dev/shm or /tmp least of all.
TEST_P(FuzzTreeDeathTest, AFuzzTargetsTreeIsInTmpdirElseInTheBuildFoldersTmp)
{
    const FuzzTreeCase& c = GetParam();
    const TempTree tree;
    const std::string parent = c.tmpdirSet ? tree.root() : QUENDREL_TEST_TMPDIR;
    EXPECT_EXIT(
        {
            if (c.tmpdirSet) {
                setenv("TMPDIR", parent.c_str(), 1);
            } else {
                unsetenv("TMPDIR");
            }
            setUpFuzzing();
            const std::string root = fuzzTreeRoot();
            removeTree(root);
            std::fprintf(stderr, "the tree was made at %s\n", root.c_str());
            const std::string start = parent + "/quendrel-fuzz-";
            std::_Exit(root.compare(0, start.size(), start) == 0
                               && root.find('/', start.size()) == std::string::npos
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Where, FuzzTreeDeathTest,
                         testing::Values(FuzzTreeCase{"TmpdirSet", true},
                                         FuzzTreeCase{"TmpdirUnset", false}),
                         [](const testing::TestParamInfo<FuzzTreeCase>& info) {
                             return std::string(info.param.name);
                         });
