#include "tests/support/ScratchFolder.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::string cannotMake(const std::string& path, const int error)
{
    return "cannot make " + path + ": " + std::strerror(error);
}

bool settleInBuildTmpFolder()
{
    const char* const folder = QUENDREL_TEST_TMPDIR;
    struct stat info;
    std::string failure;
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        failure = cannotMake(folder, errno);
    } else if (stat(folder, &info) != 0) {
        failure = cannotMake(folder, errno);
    } else if (!S_ISDIR(info.st_mode)) {
        failure = cannotMake(folder, ENOTDIR);
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return false;
    }
    setenv("TMPDIR", folder, 1);
    setenv("TEST_TMPDIR", folder, 1);
    return true;
}

std::string scratchTreePrefix()
{
    return "quendrel-test-" + std::to_string(static_cast<long>(getuid())) + "-";
}

std::string scratchFolder(const std::string& what)
{
    std::string pattern = "/tmp/" + scratchTreePrefix()
                          + std::to_string(static_cast<long>(getpid())) + "-" + what + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

// The number of the process that made this user's scratch tree of the name: the digits
// after the prefix, up to the next "-". Zero for any other name.
static pid_t scratchTreeProcess(const std::string& name)
{
    const std::string prefix = scratchTreePrefix();
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const char* const digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long process = std::strtol(digits, &end, 10);
    const bool number = end != digits && std::isdigit(static_cast<unsigned char>(digits[0]));
    if (!number || *end != '-' || errno != 0 || process <= 0
        || process != static_cast<pid_t>(process)) {
        return 0;
    }
    return static_cast<pid_t>(process);
}

static int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    // Another test process starting at the same moment may clear the same tree: an entry it
    // removed first is no fault, and nothing here is worth stopping a test run for.
    remove(path);
    return 0;
}

void removeTree(const std::string& path)
{
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void clearDeadScratchTrees(const std::string& folder)
{
    DIR* const trees = opendir(folder.c_str());
    if (!trees) {
        return;
    }
    while (const dirent* const entry = readdir(trees)) {
        const pid_t process = scratchTreeProcess(entry->d_name);
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        // The tree itself, never where a link of that name leads; a live process's trees,
        // and those of a number that another user's process now has, are not ours to take.
        if (process == 0 || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != getuid() || kill(process, 0) == 0 || errno != ESRCH) {
            continue;
        }
        removeTree(path);
    }
    closedir(trees);
}
