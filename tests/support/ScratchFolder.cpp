#include "tests/support/ScratchFolder.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static const char* const PROCESS_FOLDER_VARIABLE = "QUENDREL_TEST_PROCESS_FOLDER";

std::string cannotMake(const std::string& path, const int error)
{
    return "cannot make " + path + ": " + std::strerror(error);
}

void endForLackOfFolder(const std::string& line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::_Exit(1);
}

// What tools/lock.sh's writers_only_umask gives, taken from the umask: a class of users
// without the write bit loses read and search too. mkdir gives it at once, so the folder is
// never open to more, even for a moment.
static mode_t writersOnlyMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0777 & ~mask;
    if (!(mode & S_IWGRP)) {
        mode &= ~(S_IRGRP | S_IXGRP);
    }
    if (!(mode & S_IWOTH)) {
        mode &= ~(S_IROTH | S_IXOTH);
    }
    return mode;
}

std::string makeTmpFolder(const std::string& folder)
{
    struct stat info;
    if (mkdir(folder.c_str(), writersOnlyMode()) != 0 && errno != EEXIST) {
        return cannotMake(folder, errno);
    }
    if (stat(folder.c_str(), &info) != 0) {
        return cannotMake(folder, errno);
    }
    return S_ISDIR(info.st_mode) ? "" : cannotMake(folder, ENOTDIR);
}

static std::string makeBuildTmpFolder()
{
    return makeTmpFolder(QUENDREL_TEST_TMPDIR);
}

// The lock taken, however often a signal interrupts the wait for it.
static int lockFolder(const int folder, const int operation)
{
    int result;
    do {
        result = flock(folder, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Opens the folder and holds it under a shared lock until the process ends: the descriptor is
// never closed, and not closed on exec, so that what the process starts holds it too. "" once
// held, else the line that says why not.
static std::string holdFolder(const std::string& folder)
{
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Not waited for: no emptier holds the folder exclusively while its maker holds the folder
    // above it, nor while the parent process that it belongs to holds it.
    if (held < 0 || lockFolder(held, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        if (held >= 0) {
            close(held);
        }
        return "cannot hold " + folder + ": " + std::strerror(error);
    }
    return "";
}

static void settleIn(const std::string& folder)
{
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("TEST_TMPDIR", folder.c_str(), 1);
    setenv(PROCESS_FOLDER_VARIABLE, folder.c_str(), 1);
}

bool settleInFolderOfOwn(const std::string& program)
{
    std::string failure = makeBuildTmpFolder();
    const std::string folder =
        failure.empty() ? heldFolder(QUENDREL_TEST_TMPDIR, program, &failure) : "";
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return false;
    }
    settleIn(folder);
    return true;
}

bool settleInParentsFolder()
{
    const std::string folder = testProcessFolder();
    const std::string failure =
        folder.empty() ? std::string("a death test's child has no folder of its parent's: ")
                             + PROCESS_FOLDER_VARIABLE + " is not set"
                       : holdFolder(folder);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return false;
    }
    settleIn(folder);
    return true;
}

std::string scratchParent()
{
    const char* const tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0]) {
        return tmp;
    }
    // Should it not be made, the mkdtemp in it fails and says why.
    makeBuildTmpFolder();
    return QUENDREL_TEST_TMPDIR;
}

std::string scratchFolder(const std::string& parent, const std::string& what,
                          std::string* failure)
{
    std::string pattern = parent + "/" + what + "-XXXXXX";
    // A relative folder would move with the working folder, which the trees' users change.
    if (parent.empty() || parent[0] != '/') {
        *failure = "cannot make " + pattern + ": its folder is not an absolute path";
        return "";
    }
    std::string folder = pattern;
    if (!mkdtemp(&folder[0])) {
        *failure = cannotMake(pattern, errno);
        return "";
    }
    return folder;
}

std::string heldFolder(const std::string& parent, const std::string& what,
                       std::string* failure)
{
    if (parent.empty() || parent[0] != '/') {
        return scratchFolder(parent, what, failure);
    }
    // Held while the folder is made and locked: the emptier, which holds parent exclusively
    // as it looks at each folder, would take one between its making and its lock for a folder
    // that no one holds.
    const int tmp = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tmp < 0 || lockFolder(tmp, LOCK_SH) != 0) {
        const int error = errno;
        if (tmp >= 0) {
            close(tmp);
        }
        *failure = cannotMake(parent + "/" + what + "-XXXXXX", error);
        return "";
    }
    std::string folder = scratchFolder(parent, what, failure);
    if (!folder.empty()) {
        *failure = holdFolder(folder);
        if (!failure->empty()) {
            rmdir(folder.c_str());
            folder = "";
        }
    }
    // Lets go of parent: the folder is held now.
    close(tmp);
    return folder;
}

std::string testProcessFolder()
{
    const char* const folder = std::getenv(PROCESS_FOLDER_VARIABLE);
    return folder ? folder : "";
}

static dev_t treeDevice = 0;
static std::vector<std::string>* treeEntries = nullptr;

static int noteEntry(const char* path, const struct stat* info, const int type, FTW*)
{
    // A folder of another file system, one mounted in the tree, is left whole. Only folders
    // are compared: on overlayfs a file gives the device of the layer that holds it.
    if (type == FTW_D && info->st_dev != treeDevice) {
        return FTW_SKIP_SUBTREE;
    }
    treeEntries->push_back(path);
    return FTW_CONTINUE;
}

bool removeTree(const std::string& path)
{
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0) {
        return path.empty() || errno == ENOENT;
    }
    std::vector<std::string> entries;
    treeDevice = info.st_dev;
    treeEntries = &entries;
    nftw(path.c_str(), noteEntry, 16, FTW_PHYS | FTW_ACTIONRETVAL);
    treeEntries = nullptr;
    // Every folder comes before what it holds: the other way round, each is empty when its
    // turn comes. What cannot be removed stays, and so do the folders that hold it.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        remove(entry->c_str());
    }
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}
