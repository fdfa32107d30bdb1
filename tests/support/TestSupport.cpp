/*
 * Gives the tests scratch game trees, resets of the game's shared state between tests, small file
 * helpers, resource limits, and child processes that act as other copies of the game. TempTree
 * makes a tree in the test process's folder and changes into its work folder until it is
 * destroyed; restoreStartingState and gzipped each build a tree of their own. FolderLockHolder and
 * runCopiesTogether fork children and pace them with pipes: a child writes one byte when it is
 * ready, and the parent writes or closes a pipe to let it go on. FileSizeLimit and FakeLockClock
 * change process-wide settings for their lifetime and undo them in their destructors.
 */
#include "tests/support/TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/SafeFile.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "world/FastestTime.h"
#include "tests/support/ScratchFolder.h"

// Builds the path one component at a time and ignores mkdir's result, so folders that already
// exist are passed over; for "/a//b" it makes "/a/" and then "/a/b/".
void makeFolders(const std::string& path)
{
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    // getline yields an empty first part for a leading slash, so the root is put in by hand to
    // keep an absolute path absolute.
    if (!path.empty() && path[0] == '/') {
        partial = "/";
    }
    // Empty parts from doubled or trailing slashes are skipped.
    while (std::getline(parts, part, '/')) {
        if (part.empty()) {
            continue;
        }
        partial += part + "/";
        mkdir(partial.c_str(), 0755);
    }
}

// A death test runs again in a child process, which works in the same trees as its parent:
// a tree is named by the test and its place in it, in the test process's own folder, which
// the child finds in the environment. A parameterised test's name holds "/", which would
// make a folder that the tree's removal leaves behind.
static std::string treeName()
{
    static std::string lastTest;
    static int counter = 0;
    const testing::TestInfo* const info = testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    std::replace(test.begin(), test.end(), '/', '_');
    // The count restarts whenever the current test changes, so the first tree of "Suite.Case" is
    // "Suite.Case-1" and the second in the same test is "Suite.Case-2"; outside any test the name
    // is empty, giving "-1", "-2" and so on.
    if (test != lastTest) {
        lastTest = test;
        counter = 0;
    }
    counter++;
    return test + "-" + std::to_string(counter);
}

TempTree::TempTree()
{
    const std::string folder = testProcessFolder();
    if (folder.empty()) {
        endForLackOfFolder("cannot make a scratch tree: this process has no folder of its own");
    }
    rootPath = folder + "/" + treeName();
    // The child of a death test works in its parent's tree as it stands; a tree that a child
    // made for itself, a step past its parent's, has the name of the parent's next one.
    const bool inDeathChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    // A leftover tree of the same name is removed first, so each test starts from empty folders.
    if (!inDeathChild && !removeTree(rootPath)) {
        endForLackOfFolder("cannot clear " + rootPath + " for a new scratch tree");
    }
    for (const char* sub : {"", "/work", "/gfx", "/snd", "/themes", "/levels"}) {
        const std::string path = rootPath + sub;
        // In a death test's child, a folder that already exists is its parent's and is accepted.
        if (mkdir(path.c_str(), 0755) != 0 && !(inDeathChild && errno == EEXIST)) {
            endForLackOfFolder(cannotMake(path, errno));
        }
    }
    char current[4096];
    // When getcwd fails, the process folder is kept instead, so the destructor still has a folder
    // to return to.
    previousFolder = getcwd(current, sizeof(current)) ? current : folder;
    // Tests use paths relative to the work folder, so the process does not go on from anywhere
    // else.
    if (chdir(work().c_str()) != 0) {
        std::abort();
    }
    Log::Instance()->restartRun();
}

TempTree::~TempTree()
{
    // Leaves the tree before removing it, so the process never stands in a deleted folder.
    if (chdir(previousFolder.c_str()) != 0) {
        std::abort();
    }
    if (!removeTree(rootPath)) {
        // A failed removal is reported as a test failure instead of ending the process.
        ADD_FAILURE() << "cannot remove the scratch tree " << rootPath;
    }
}

void TempTree::write(const std::string& relative, const std::string& content) const
{
    const std::string full = rootPath + "/" + relative;
    // full always holds the slash after rootPath, so rfind finds one; for "gfx/a.png" it makes
    // rootPath + "/gfx".
    const size_t slash = full.rfind('/');
    makeFolders(full.substr(0, slash));
    std::ofstream out(full, std::ios::binary);
    out << content;
}

SDL_Surface* testScreen()
{
    // startMediaLayer runs only on the first call; every call returns the global screen.
    static bool started = false;
    if (!started) {
        startMediaLayer();
        started = true;
    }
    return screen;
}

void resetGameState()
{
    winman->reset();
    Options::forget();
    GP2X_Reset();
    resetFrameLoop();
    useFakeClock(1000);
    Log::Instance()->restartRun();
    SDL_Event event;
    // Drains the event queue so that events left by one test never reach the next.
    while (SDL_PollEvent(&event)) {
    }
}

void restoreStartingState()
{
    // Files written while the singletons are torn down land in this tree and go with it.
    const TempTree scratch;
    // The stack first: the fastest-times screen holds the table while it is open.
    winman->reset();
    FastestTime::forget();
    Theme* const theme = Theme::Instance();
    theme->stopMusic();
    // Relative to the scratch root, so the file is removed along with the tree.
    scratch.write("themes/between-tests/theme.xml", "<theme/>");
    theme->load("", "between-tests");
    theme->initialise(nullptr);
    resetGameState();
    // resetGameState leaves the fake clock at 1000; the real clock replaces it here.
    useRealClock();
    Log::Instance()->setLogLevel(LOG_FILE);
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path)
{
    struct stat info;
    // True for any entry, folders included; stat follows links, so a dangling link gives false.
    return stat(path.c_str(), &info) == 0;
}

void runFrames(const int n)
{
    // Each frame sees the time before its step: three frames move the clock 99 ms.
    for (int i = 0; i < n; i++) {
        runFrame();
        advanceFakeClock(33);
    }
}

std::string temporaryNameOf(const std::string& path)
{
    // The pid makes the name differ for each process that saves.
    return path + SAFE_WRITE_MARK + std::to_string(getpid());
}

std::vector<std::string> filesStartingWith(const std::string& prefix)
{
    std::vector<std::string> names;
    DIR* const folder = opendir(".");
    if (!folder) {
        return names;
    }
    while (const dirent* const entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // compare on a name shorter than the prefix is unequal; an empty prefix matches every
        // name, "." and ".." included.
        if (name.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(name);
        }
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(const unsigned long bytes)
{
    rlimit limit;
    // Only the soft limit is changed; the old one is kept for the destructor.
    getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit = limit.rlim_cur;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Without this the kernel ends the process at the first write past the limit.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
}

std::string testNameOf(const std::string& words)
{
    std::string name = words;
    for (char& c : name) {
        // The cast keeps a negative char out of isalnum; "a-b c" becomes "a_b_c".
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

bool limitDataGrowth(const unsigned long bytes)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    unsigned long mappedKilobytes = 0;
    while (std::getline(status, line)) {
        // VmData is given in kilobytes; the last such line wins.
        if (line.compare(0, 7, "VmData:") == 0) {
            mappedKilobytes = std::strtoul(line.c_str() + 7, nullptr, 10);
        }
    }
    // False when /proc cannot be read or has no such line.
    if (mappedKilobytes == 0) {
        return false;
    }
    rlimit limit;
    if (getrlimit(RLIMIT_DATA, &limit) != 0) {
        return false;
    }
    // With VmData 20000 kB and bytes 1048576, the soft limit is 20480000 + 1048576 = 21528576.
    limit.rlim_cur = static_cast<rlim_t>(mappedKilobytes) * 1024 + bytes;
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

std::string gzipped(const std::string& text)
{
    // The tree makes its work folder current, so "plain" is written and compressed there; -n
    // leaves the name and time out of the output, and a failed gzip gives "".
    const TempTree scratch;
    scratch.write("work/plain", text);
    return std::system("gzip -n plain") == 0 ? readFile("plain.gz") : "";
}

FolderLockHolder::FolderLockHolder(const std::function<void()>& whileHeld,
                                   const std::function<void()>& beforeRelease)
    : process(-1), go(-1), held(false)
{
    // ready carries the child's one byte to the parent; release carries the parent's go-ahead to
    // the child.
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(release, O_CLOEXEC) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    // On failure process stays -1 and held false, so release returns false.
    process = fork();
    if (process < 0) {
        for (const int end : {ready[0], ready[1], release[0], release[1]}) {
            close(end);
        }
        return;
    }
    if (process == 0) {
        // The child is killed when the thread that forked it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The folder current at construction, the work folder under a TempTree.
        const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // flock waits until no other holder has the lock; on failure the child ends without
        // writing, and the parent's read sees end of file.
        if (folder < 0 || flock(folder, LOCK_EX) != 0) {
            _exit(1);
        }
        if (whileHeld) {
            whileHeld();
        }
        char byte = 0;
        if (write(ready[1], "y", 1) != 1) {
            _exit(1);
        }
        // Ends when release() writes, or when the test process goes.
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        if (beforeRelease) {
            beforeRelease();
        }
        close(folder);
        // _exit skips the exit handlers and static destructors of the forked copy of the test
        // process.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    go = release[1];
    char byte = 0;
    ssize_t got = -1;
    // A read of 0 means the child ended before it was ready.
    while ((got = read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    held = got == 1 && byte == 'y';
}

bool FolderLockHolder::release()
{
    // Also false after an earlier release, which sets process to -1.
    if (process <= 0) {
        return false;
    }
    const bool told = write(go, "g", 1) == 1;
    int status = 0;
    pid_t ended = -1;
    while ((ended = waitpid(process, &status, 0)) < 0 && errno == EINTR) {
    }
    process = -1;
    // True only when the byte went out, the child was reaped and it exited with 0.
    return told && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FolderLockHolder::~FolderLockHolder()
{
    // A child never released is killed and reaped so that no zombie is left.
    if (process > 0) {
        kill(process, SIGKILL);
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (go >= 0) {
        close(go);
    }
}

// The lock reads the fake time through these file-level values, which the functions below step.
static long long fakeLockNow = 0;
static long long fakeLockStep = 0;

static long long readFakeLockClock()
{
    // With start 100 and step 5, readings give 100, 105, 110; a pause of 1000 then moves the clock
    // to 1115 at once.
    const long long reading = fakeLockNow;
    fakeLockNow += fakeLockStep;
    return reading;
}

static void pauseFakeLockClock(const long long nanoseconds)
{
    fakeLockNow += nanoseconds;
}

static const LockClock FAKE_LOCK_CLOCK = {readFakeLockClock, pauseFakeLockClock};

FakeLockClock::FakeLockClock(const long long start, const long long stepPerReading)
{
    fakeLockNow = start;
    fakeLockStep = stepPerReading;
    useLockClockForTests(&FAKE_LOCK_CLOCK);
}

FakeLockClock::~FakeLockClock()
{
    useLockClockForTests(nullptr);
}

// Reading it here does not step it, unlike a reading by the lock.
long long FakeLockClock::now() const
{
    return fakeLockNow;
}

bool runCopiesTogether(const int count, const std::function<void(int copy)>& before,
                       const std::function<void(int copy)>& after)
{
    // Each copy writes one byte into ready; nobody writes into start, whose closing wakes every
    // copy at once with end of file.
    int ready[2];
    int start[2];
    if (pipe(ready) != 0) {
        return false;
    }
    if (pipe(start) != 0) {
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    std::vector<pid_t> copies;
    for (int copy = 0; copy < count; copy++) {
        const pid_t process = fork();
        if (process < 0) {
            // A failed fork stops making copies; those already made still run, and the result is
            // false since fewer than count exist.
            break;
        }
        if (process == 0) {
            // Each copy drops its write end of start, so the parent's close below is the last one
            // and ends every copy's wait together.
            close(start[1]);
            before(copy);
            char go = 0;
            (void)!write(ready[1], "r", 1);
            close(ready[1]);
            (void)!read(start[0], &go, 1); // ends when the parent closes the pipe
            after(copy);
            _exit(0);
        }
        copies.push_back(process);
    }
    // Every one has read before any goes on; one that ended early ends the wait too, since
    // each closes its end of the pipe once it is ready.
    close(ready[1]);
    char byte = 0;
    // Stops early when read returns 0, once every write end of ready is closed.
    for (size_t readied = 0; readied < copies.size() && read(ready[0], &byte, 1) == 1;) {
        readied++;
    }
    for (const int end : {ready[0], start[0], start[1]}) {
        close(end);
    }
    bool allEnded = copies.size() == static_cast<size_t>(count);
    for (const pid_t copy : copies) {
        int status = 0;
        pid_t ended = -1;
        while ((ended = waitpid(copy, &status, 0)) < 0 && errno == EINTR) {
        }
        allEnded = allEnded && ended == copy && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allEnded;
}
