#ifndef QUENDREL_GAME_H
#define QUENDREL_GAME_H

#include <SDL/SDL.h>
#include <libxml/tree.h>

#include "frame/IWidget.h"
#include "frame/List.h"
#include "world/ILoadSave.h"

class Level;
class MessageBox;

// One level entry of a game file.
struct LevelDetails {
    char* src;
    char* theme;
    int num;
};

// One run of play over the levels of a game file: the widget the screen stack holds while
// the player plays. It loads each level file into its one Level in turn, keeps the lives
// and the total time, and turns the player's keys and clicks into starting, pausing,
// retrying and advancing. The level and the outcome message are stepped and drawn here,
// never put on the stack. The active flag is the pause flag.
class Game : public IWidget, public ILoadSave {
public:
    explicit Game(SDL_Surface* screen);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void setActive(bool value) override;
    void animate() override;
    bool pollKeyStates() override;
    void draw(SDL_Surface* target) override;
    bool mouseDown(int x, int y) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    void load(xmlDocPtr doc, xmlNodePtr root) override;
    // dir is the levels folder with its trailing separator ("../levels/").
    void load(const char* dir, const char* file) override;
    void save(xmlDocPtr, xmlNodePtr) override {}
    void save(const char*, const char*) override {}

    void newGame();
    void deletePlayers() {}
    void deleteLevels();
    void loadLevel(const char* dir, LevelDetails* details);
    // The player's key or click outside play; true when it acted.
    bool gameProcessEvents();
    // Leaves for the end-of-game sequence, the initials entry or the main menu.
    void endGame();
    void overrideActive(bool value);

    Level* getLevel() const { return level; }
    int getLives() const { return lives; }
    int getTotalTime() const { return totalTime; }
    bool getShowFps() const { return showFps; }
    int getLevelCount() const { return levels.count; }
    const LevelDetails* getCurrentLevel() const;
    // The text of the message shown now, or null.
    const char* getMessageText() const { return message ? messageText : nullptr; }

    static const int PATH_SIZE = 512;
    static const int SCREENSHOT_NAME_SIZE = 100;
    static const int MAX_VOLUME = 128;

private:
    bool handedOver() const;
    void deleteMessage();
    void showMessage(SDL_Surface* target, const char* text);
    void buildMessage(SDL_Surface* target);
    void replayLevel();
    void pause(bool paused);
    void resume();
    void moveToLevel(bool forward);
    void changeVolume(int step);
    void takeScreenshot();
    void drawHud(SDL_Surface* target);
    int levelsCompleted() const;
    void showGameEnd(int completed);
    void showInitialsEntry(int completed);
    void showMainMenu();

    SDL_Surface* surface;
    char* gameFile;
    char* levelDir;
    List<LevelDetails*> levels;
    DListIterator<LevelDetails*> currentLevel;
    Level* level;
    bool showFps;
    int fps;
    int lives;
    int totalTime;
    MessageBox* message;
    char messageText[64];
};

#endif
