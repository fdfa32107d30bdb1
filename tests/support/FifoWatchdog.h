#ifndef QUENDREL_FIFOWATCHDOG_H
#define QUENDREL_FIFOWATCHDOG_H

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// While it lives, a reader that has waited on one of the FIFOs for ten seconds is let go (a
// writer opens and closes the FIFO, so the reader sees an empty file) and the wait is noted,
// so a test whose reader waits fails by name within seconds instead of holding the test
// binary for ever. A writer's open without waiting succeeds only while a reader has the FIFO
// open, and a reader that does not wait holds it for microseconds, long before the ten
// seconds are up.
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

    bool hadToRelease() const { return fired; }

private:
    void watch()
    {
        for (int i = 0; i < 1000 && !stop; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (!stop) {
            for (const std::string& path : paths) {
                const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    fired = true;
                    close(writer);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const std::vector<std::string> paths;
    std::atomic<bool> stop;
    std::atomic<bool> fired;
    std::thread thread;
};

#endif
