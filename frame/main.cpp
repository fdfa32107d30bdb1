/*
 * Hands the process to quendrelMain and returns its status.
 */
#include "QuendrelWorld.h"

int main(int, char**)
{
    return quendrelMain();
}
