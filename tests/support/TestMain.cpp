#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/ScreenRoutes.h"

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    handDownScreens();
    testing::InitGoogleTest(&argc, argv);
    // The mixer runs a thread of its own, so death tests start a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
