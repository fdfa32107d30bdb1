/*
 * Builds the full-screen main menu: it reloads the default theme, starts the menu music and makes
 * one button per ENTRIES row, all sharing the menu font and button graphic. newGame, FastestTime,
 * options and aboutUs push a screen above the menu and leave the menu below. quit and levelEditor
 * clear the stack instead. The level editor is built through a static function pointer that other
 * code must supply first.
 */
#include "screens/MainMenu.h"

#include "frame/Log.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/AboutUs.h"
#include "screens/FastestTimeScreen.h"
#include "screens/GameSelect.h"
#include "screens/OptionsScreen.h"
#include "widgets/Button.h"

const char* const MainMenu::MUSIC_FILE = "../snd/mainmenu.ogg";
// Null until setLevelEditorMaker stores a maker; levelEditor ends the process while it stays null.
ScreenMaker MainMenu::levelEditorMaker = nullptr;

// One row per menu button: its caption, its place, its access key and the member its click runs.
struct MenuEntry {
    const char* caption;
    Rect rect;
    SDLKey accessKey;
    void (MainMenu::*action)();
};

// "About Us" stands apart from the first three; START gives Escape and A gives a.
static const MenuEntry ENTRIES[] = {
    {"New Game", Rect(32, 40, 136, 66), SDLK_ESCAPE, &MainMenu::newGame},
    {"Fastest Times", Rect(32, 68, 136, 94), SDLK_h, &MainMenu::FastestTime},
    {"Options", Rect(32, 96, 136, 122), SDLK_o, &MainMenu::options},
    {"About Us", Rect(32, 152, 136, 178), SDLK_a, &MainMenu::aboutUs},
    {"Quit", Rect(32, 180, 136, 206), SDLK_q, &MainMenu::quit},
};

MainMenu::MainMenu(SDL_Surface* target)
    : Window(target, Rect(0, 0, static_cast<float>(target->w), static_cast<float>(target->h)))
{
    // A game may have left another theme's fonts behind.
    Theme::Instance()->load("", "default");
    Theme::Instance()->playMusic(MUSIC_FILE);
    loadBackgroundImage("../gfx/menu.png");
    // Buttons are added in table order, one per row.
    for (const MenuEntry& entry : ENTRIES) {
        Callback0<MainMenu> action(this, entry.action);
        Button* const button = new Button(action, entry.caption, entry.rect);
        button->loadTransparentBackgroundImage("../gfx/menubutton.png");
        button->setAccessKey(entry.accessKey);
        button->setFont(FONT_MENU);
        addControl(button);
    }
}

void MainMenu::newGame()
{
    WindowManager::Instance()->push(new GameSelect(screenSurface));
}

void MainMenu::FastestTime()
{
    WindowManager::Instance()->push(new FastestTimeScreen(screenSurface));
}

void MainMenu::options()
{
    WindowManager::Instance()->push(new OptionsScreen(screenSurface));
}

void MainMenu::aboutUs()
{
    WindowManager::Instance()->push(new AboutUs(screenSurface));
}

void MainMenu::quit()
{
    WindowManager::Instance()->clear();
    Log::Instance()->die(0, SEVERITY_INFO, "Quitting nicely");
}

// No button leads here, so the window's own guard on keys and clicks does not cover it: a
// menu already handing over opens nothing more.
void MainMenu::levelEditor()
{
    if (WindowManager::Instance()->isLeaving(this)) {
        return;
    }
    // die is expected not to return here, since the next lines would otherwise call a null maker.
    if (!levelEditorMaker) {
        Log::Instance()->die(1, SEVERITY_FATAL,
                             "MainMenu: no level editor was handed down (handDownScreens)");
    }
    // Clearing before the push makes the editor the only screen on the stack, with the menu gone.
    WindowManager::Instance()->clear();
    WindowManager::Instance()->push(levelEditorMaker(screenSurface));
}

void MainMenu::setLevelEditorMaker(const ScreenMaker maker)
{
    levelEditorMaker = maker;
}
