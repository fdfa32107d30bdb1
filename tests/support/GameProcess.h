#ifndef QUENDREL_GAMEPROCESS_H
#define QUENDREL_GAMEPROCESS_H

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A game binary (QUENDREL_GAME_BINARY) run as a program of its own in a folder, with this
// process's environment and the variables given ("NAME=value") over it, its output thrown
// away and its error stream written to the file named. No signal is ignored or blocked in
// it, whatever the test process was started with. Each wait ends at the game's own sign,
// never after a fixed time, so a slow machine only makes a test slower: the limit is a
// safety net, after which the game is killed and the wait fails, saying what was not seen.
// A game still running when the object goes is killed; it ends with the test process in
// any case.
class GameProcess {
public:
    static constexpr int LIMIT_SECONDS = 120;

    GameProcess(const std::string& binary, const std::string& folder,
                const std::vector<std::string>& variables, const std::string& errors = "/dev/null");
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Until a SIGINT sent to the game is a quit request: the media layer has a handler for
    // the signal (its SigCgt mask in /proc) and runs a thread for the sound. The handler is
    // installed part-way through the media layer's start-up, where a request could still be
    // lost, and the sound's thread starts after that start-up.
    testing::AssertionResult takesQuitRequests();
    // Until seen() holds, asked every few milliseconds; what names it in a failure. The game's
    // end fails the wait only where seen() does not hold at the look after the end was seen.
    testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& seen);
    void send(int signal) const;
    // Until the game ends, which must be with that exit status.
    testing::AssertionResult endsWithStatus(int expected);
    // Wall-clock time since just before the game was started.
    std::chrono::steady_clock::duration running() const;

private:
    // Whether it has ended. It is left unreaped, so that its number and its entry in /proc,
    // which a sign may read, stay its own until reap(), which puts its wait status in status.
    bool ended();
    void reap();
    void kill();

    pid_t process;
    bool reaped;
    int status;
    std::string startFailure;
    std::chrono::steady_clock::time_point started;
};

#endif
