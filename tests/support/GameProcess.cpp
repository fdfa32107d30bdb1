#include "tests/support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

static const auto POLL = std::chrono::milliseconds(5);

// This process's environment with the variables given put over it.
static std::vector<std::string> environmentWith(const std::vector<std::string>& variables)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; entry++) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool overridden = false;
        for (const std::string& given : variables) {
            overridden = overridden || given.substr(0, given.find('=')) == name;
        }
        if (!overridden) {
            merged.push_back(variable);
        }
    }
    merged.insert(merged.end(), variables.begin(), variables.end());
    return merged;
}

// In the child between fork and exec, where only async-signal-safe calls may be made:
// signals ignored or blocked in the test process (a runner may start it so) would be
// ignored or blocked in the game too, and the media layer installs no handler for a SIGINT
// that is ignored.
static void startGame(const char* binary, const char* folder, const char* errors, char** argv,
                      char** envp, const int failures)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; signal++) {
        sigaction(signal, &standard, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int nothing = open("/dev/null", O_WRONLY);
    const int errorFile = open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(folder) == 0 && nothing >= 0 && errorFile >= 0 && dup2(nothing, 1) == 1
        && dup2(errorFile, 2) == 2) {
        execve(binary, argv, envp);
    }
    const int failure = errno;
    (void)!write(failures, &failure, sizeof(failure));
    _exit(127);
}

GameProcess::GameProcess(const std::string& binary, const std::string& folder,
                         const std::vector<std::string>& variables, const std::string& errors)
    : process(-1), reaped(false), status(0), started(std::chrono::steady_clock::now())
{
    std::vector<std::string> environment = environmentWith(variables);
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(&variable[0]);
    }
    envp.push_back(nullptr);
    std::string name = binary;
    char* argv[] = {&name[0], nullptr};
    // Closed by the exec: the end of the file without a word from the child is the sign
    // that the game itself runs, and no signal sent from then on reaches the test binary's
    // copy before it.
    int failures[2];
    if (pipe2(failures, O_CLOEXEC) != 0) {
        startFailure = "no pipe to start the game: " + std::string(std::strerror(errno));
        return;
    }
    process = fork();
    if (process == 0) {
        startGame(binary.c_str(), folder.c_str(), errors.c_str(), argv, envp.data(), failures[1]);
    }
    close(failures[1]);
    if (process < 0) {
        startFailure = "the game could not be started: " + std::string(std::strerror(errno));
        close(failures[0]);
        return;
    }
    int failure = 0;
    ssize_t got = -1;
    while ((got = read(failures[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
    }
    close(failures[0]);
    if (got != 0) {
        startFailure = "the game " + binary + " could not be started in " + folder + ": "
                       + std::strerror(failure);
    }
}

GameProcess::~GameProcess()
{
    kill();
}

bool GameProcess::ended()
{
    if (process <= 0 || reaped) {
        return true;
    }
    siginfo_t info = {};
    int looked = -1;
    while ((looked = waitid(P_PID, process, &info, WEXITED | WNOHANG | WNOWAIT)) < 0
           && errno == EINTR) {
    }
    return looked < 0 || info.si_pid == process;
}

void GameProcess::reap()
{
    if (process > 0 && !reaped) {
        while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
}

void GameProcess::kill()
{
    if (process > 0 && !reaped) {
        ::kill(process, SIGKILL);
    }
    reap();
}

// The wait status in words.
static std::string endOf(const int status)
{
    if (WIFEXITED(status)) {
        return "status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "wait status " + std::to_string(status);
}

testing::AssertionResult GameProcess::waitFor(const std::string& what,
                                              const std::function<bool()>& seen)
{
    if (!startFailure.empty()) {
        return testing::AssertionFailure() << startFailure;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(LIMIT_SECONDS);
    for (;;) {
        // The end and the clock are read before the sign, so that a failure always comes
        // after a look at the sign taken once they were seen: a game that gives its sign and
        // ends while the sign is read is seen to have given it at the next look.
        const bool over = ended();
        const bool late = std::chrono::steady_clock::now() >= limit;
        if (seen()) {
            return testing::AssertionSuccess();
        }
        if (over) {
            reap();
            return testing::AssertionFailure()
                   << "the game ended (" << endOf(status) << ") before " << what;
        }
        if (late) {
            kill();
            return testing::AssertionFailure() << "no sign of " << what << " within "
                                               << LIMIT_SECONDS << " s; the game was killed";
        }
        std::this_thread::sleep_for(POLL);
    }
}

// A field of the process's status in /proc, as a number in that base; 0 when not there.
static unsigned long long statusField(const pid_t process, const std::string& field,
                                      const int base)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    const std::string heading = field + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, heading.size(), heading) == 0) {
            return std::strtoull(line.c_str() + heading.size(), nullptr, base);
        }
    }
    return 0;
}

testing::AssertionResult GameProcess::takesQuitRequests()
{
    const pid_t game = process;
    return waitFor("a handler for SIGINT and a thread for the sound", [game] {
        const bool caught = (statusField(game, "SigCgt", 16) >> (SIGINT - 1)) & 1ULL;
        return caught && statusField(game, "Threads", 10) >= 2;
    });
}

void GameProcess::send(const int signal) const
{
    if (process > 0 && !reaped) {
        ::kill(process, signal);
    }
}

testing::AssertionResult GameProcess::endsWithStatus(const int expected)
{
    const testing::AssertionResult end = waitFor("its end", [this] { return ended(); });
    if (!end) {
        return end;
    }
    reap();
    if (WIFEXITED(status) && WEXITSTATUS(status) == expected) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the game ended with " << endOf(status) << ", not status " << expected;
}

std::chrono::steady_clock::duration GameProcess::running() const
{
    return std::chrono::steady_clock::now() - started;
}
