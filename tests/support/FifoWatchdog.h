#ifndef QUENDREL_FIFOWATCHDOG_H
#define QUENDREL_FIFOWATCHDOG_H

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// While it lives, a reader of this process that waits to open one of the FIFOs (no program
// writes to them) is let go, and the wait is noted, so a test whose reader waits fails by
// name at once instead of holding the test binary for ever, on a machine of any speed. The
// sign is the kernel's own: a thread waiting in a FIFO's open for a writer shows
// "wait_for_partner" as its wait channel, which no reader that refuses the FIFO ever does.
// The watchdog then opens each FIFO for writing and closes it again, so the reader finds an
// empty file. (A reader can wait on such a FIFO only in its open: with no writer, a read
// finds the end at once. A FIFO that another process holds open for writing is the
// holder's to watch.) On a kernel that keeps the wait channel to itself, a reader that
// waits holds the test until its time limit.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::vector<std::string> fifos)
        : paths(std::move(fifos)), stop(false), fired(false), thread([this] { watch(); })
    {
    }
    ~FifoWatchdog()
    {
        stop = true;
        thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Whether a reader waited to open one of the FIFOs.
    bool hadToRelease() const { return fired; }

private:
    void watch()
    {
        while (!stop) {
            if (aThreadWaitsForAWriter()) {
                fired = true;
                for (const std::string& path : paths) {
                    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (writer >= 0) {
                        close(writer);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool aThreadWaitsForAWriter()
    {
        DIR* const tasks = opendir("/proc/self/task");
        if (!tasks) {
            return false;
        }
        bool waits = false;
        while (const dirent* const task = readdir(tasks)) {
            if (task->d_name[0] == '.') {
                continue;
            }
            std::ifstream channel(std::string("/proc/self/task/") + task->d_name + "/wchan");
            std::string name;
            if (std::getline(channel, name) && name == "wait_for_partner") {
                waits = true;
            }
        }
        closedir(tasks);
        return waits;
    }
    const std::vector<std::string> paths;
    std::atomic<bool> stop;
    std::atomic<bool> fired;
    std::thread thread;
};

#endif
