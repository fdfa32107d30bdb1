#ifndef QUENDREL_TESTSUPPORT_H
#define QUENDREL_TESTSUPPORT_H

#include <SDL/SDL.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A temporary game tree: a working folder with the data folders beside it, made current
// for the life of the object, as the game expects ("../gfx/", "../themes/" and so on). It is
// made in the test process's own folder (tests/support/ScratchFolder.h); where it cannot be,
// the process ends at once with the line that says where and why, before the test writes.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return rootPath; }
    std::string work() const { return rootPath + "/work"; }
    // Writes a file below the root (folders are made as needed).
    void write(const std::string& relative, const std::string& content) const;
    std::string path(const std::string& relative) const { return rootPath + "/" + relative; }

private:
    std::string rootPath;
    std::string previousFolder;
};

// The screen, mixer and joystick opened once per test process, headless.
SDL_Surface* testScreen();
// Puts the singletons and the frame loop back to how a run starts.
void resetGameState();
// Everything resetGameState does and the rest a test may leave behind: no theme (a blank
// one of a name no test uses, so the next load of any name reads its file again), no
// music, no drawing target, no table of fastest times, the log at its file and the real
// clock. Whatever is deleted on the way writes into a scratch tree of its own. Runs after
// every test (tests/support/TestMain.cpp).
void restoreStartingState();
std::string readFile(const std::string& path);
// A name for a test of one row of a table, from the row's words: each character that may not
// stand in a test's name becomes "_".
std::string testNameOf(const std::string& words);
// Makes the folder and every folder above it that is missing.
void makeFolders(const std::string& path);
bool fileExists(const std::string& path);
// The text compressed with gzip, as a file of it would be.
std::string gzipped(const std::string& text);
// The name this process saves the file under before it renames it over the file: a
// folder there makes every save of the file fail.
std::string temporaryNameOf(const std::string& path);
// The names in the working folder that begin with prefix, sorted.
std::vector<std::string> filesStartingWith(const std::string& prefix);

// While it lives, no file may grow past the given size, as on a full card: a write past it
// fails (EFBIG), also for root, where a read-only folder stops nothing.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previousLimit;
    void (*previousHandler)(int);
};

// For a process of its own (a death test's): from now on it may take at most this many
// bytes more of memory for its data (RLIMIT_DATA over what it maps now), so an allocation
// beyond them fails at once, at any speed. False when the limit could not be set.
bool limitDataGrowth(unsigned long bytes);

// Another copy of the game that holds the working folder's lock, as its saves take it (flock
// on the folder, opened for reading): a process of its own, which takes the lock, runs
// whileHeld and says so before the constructor returns, then holds on until release(), which
// runs beforeRelease, lets go and waits for the process to end. The process is killed if it
// is never released, and ends with the test process in any case.
class FolderLockHolder {
public:
    explicit FolderLockHolder(const std::function<void()>& whileHeld = nullptr,
                              const std::function<void()>& beforeRelease = nullptr);
    ~FolderLockHolder();
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;

    // Whether the process took the lock and ran whileHeld.
    bool holds() const { return held; }
    // Whether it let go and ended with status 0.
    bool release();

private:
    pid_t process;
    int go;
    bool held;
};

// While it lives, the working folder's lock counts its wait by a clock of the test's own,
// which reads the same on any machine: it starts at the given reading in nanoseconds, moves
// on by the step at each reading (the time the lock's own steps take) and by the whole of
// each pause the lock makes, at once.
class FakeLockClock {
public:
    FakeLockClock(long long start, long long stepPerReading);
    ~FakeLockClock();
    FakeLockClock(const FakeLockClock&) = delete;
    FakeLockClock& operator=(const FakeLockClock&) = delete;

    // What the clock reads now, without moving it.
    long long now() const;
};

// Copies of the game at the same moment: count processes of their own, each of which runs
// before(copy) (reads what it will change), then waits until every one has, so that all run
// after(copy) together. Whether every one ended with status 0.
bool runCopiesTogether(int count, const std::function<void(int copy)>& before,
                       const std::function<void(int copy)>& after);

// Runs the frame loop for n frames with the fake clock moving 33 ms a frame.
void runFrames(int n);

#endif
