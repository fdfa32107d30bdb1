#include "tests/support/ScratchFolder.h"

#include <ftw.h>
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

// "" once the folder is there, else the line that says why it is not.
static std::string makeBuildTmpFolder()
{
    const char* const folder = QUENDREL_TEST_TMPDIR;
    struct stat info;
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        return cannotMake(folder, errno);
    }
    if (stat(folder, &info) != 0) {
        return cannotMake(folder, errno);
    }
    return S_ISDIR(info.st_mode) ? "" : cannotMake(folder, ENOTDIR);
}

bool settleInBuildTmpFolder()
{
    const std::string failure = makeBuildTmpFolder();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return false;
    }
    setenv("TMPDIR", QUENDREL_TEST_TMPDIR, 1);
    setenv("TEST_TMPDIR", QUENDREL_TEST_TMPDIR, 1);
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

std::string testProcessFolder()
{
    const char* const folder = std::getenv(PROCESS_FOLDER_VARIABLE);
    return folder ? folder : "";
}

bool makeTestProcessFolder(const std::string& program)
{
    std::string failure;
    const std::string folder = scratchFolder(QUENDREL_TEST_TMPDIR, program, &failure);
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return false;
    }
    setenv(PROCESS_FOLDER_VARIABLE, folder.c_str(), 1);
    return true;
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
