/*
 * Calls handDownScreens before quendrelMain and returns quendrelMain's result as the exit status.
 */
#include "editor/ScreenRoutes.h"
#include "frame/QuendrelWorld.h"

int main(int, char**)
{
    handDownScreens();
    return quendrelMain();
}
