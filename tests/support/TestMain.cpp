#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "editor/ScreenRoutes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestSupport.h"

static std::string workingFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof(folder)) ? folder : "";
}

// Every test starts from the state the process started in, whatever the tests before it
// left: a theme of the same name kept from a tree since deleted, for one, would point
// the next test at files that are not there. A test that leaves the working folder
// elsewhere fails by name.
class StartEveryTestAfresh : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { folder = workingFolder(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (workingFolder() != folder) {
            ADD_FAILURE() << "the test left the working folder at " << workingFolder()
                          << " instead of " << folder;
            if (chdir(folder.c_str()) != 0) {
                std::abort();
            }
        }
        restoreStartingState();
    }

private:
    std::string folder;
};

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    handDownScreens();
    testing::InitGoogleTest(&argc, argv);
    // Before the tests start, so that googletest's own files and those of whatever a test
    // runs go in the process's folder too, started by hand as under ctest. The child of a
    // death test works in its parent's folder, which its parent removes.
    const bool deathChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (!(deathChild ? settleInParentsFolder()
                     : settleInFolderOfOwn(program_invocation_short_name))) {
        return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new StartEveryTestAfresh);
    // The mixer runs a thread of its own, so death tests start a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int status = RUN_ALL_TESTS();
    if (!deathChild) {
        removeTree(testProcessFolder());
    }
    return status;
}
