/*
 * Supplies the two screen makers, each building its widget on the given surface, and registers
 * them with the frame and the main menu.
 */
#include "editor/ScreenRoutes.h"

#include "editor/LevelEditor.h"
#include "frame/QuendrelWorld.h"
#include "screens/MainMenu.h"
#include "screens/SplashScreen.h"

static IWidget* makeSplashScreen(SDL_Surface* const target)
{
    return new SplashScreen(target);
}

static IWidget* makeLevelEditor(SDL_Surface* const target)
{
    return new LevelEditor(target);
}

void handDownScreens()
{
    setFirstScreen(makeSplashScreen);
    MainMenu::setLevelEditorMaker(makeLevelEditor);
}
