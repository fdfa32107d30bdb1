/*
 * Runs one play-through of a game file. load reads the XML file into a list of LevelDetails and
 * loads the first entry into the single Level; gameProcessEvents then replays, advances or ends as
 * each level is lost or won. A key or click first passes the handedOver and pause checks, then
 * gameProcessEvents, and reaches the Level itself only while a level is being played. draw builds
 * a message from the current state when none exists, and each processed event deletes it, so a
 * message stays up until the player acts. endGame chooses the next screen: the end sequence, the
 * initials entry or the main menu.
 */
#include "screens/Game.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Options.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/FastestTimeText.h"
#include "screens/GameEnd.h"
#include "screens/MainMenu.h"
#include "widgets/MessageBox.h"
#include "world/FastestTime.h"
#include "world/Level.h"
#include "world/LevelTimer.h"

Game::Game(SDL_Surface* screen)
    : surface(screen), gameFile(nullptr), levelDir(nullptr), currentLevel(&levels),
      level(nullptr), showFps(false), fps(0), lives(0), totalTime(0), message(nullptr)
{
    messageText[0] = '\0';
    Theme::Instance()->initialise(surface);
    // newGame creates the Level, which pause, draw and the event handlers all dereference, so it
    // must exist before the widget is used.
    newGame();
    // Lives come from the credits option; -1 stands for infinite lives, which are never
    // decremented and are drawn as "Infinite".
    lives = Options::Instance()->getCredits();
    active = true;
    visible = true;
}

Game::~Game()
{
    delete level;
    deleteLevels();
    std::free(gameFile);
    std::free(levelDir);
    delete message;
}

void Game::deleteLevels()
{
    // The strings and structs that the nodes point to are freed first; only then are the nodes
    // themselves removed from the list.
    DListIterator<LevelDetails*> it(&levels);
    for (it.toFirst(); it.isValid(); it.next()) {
        std::free(it.current()->src);
        std::free(it.current()->theme);
        delete it.current();
    }
    while (levels.count > 0) {
        levels.removeHead();
    }
    // The iterator is reset so that it no longer refers to a removed node.
    currentLevel = DListIterator<LevelDetails*>(&levels);
}

void Game::newGame()
{
    deleteLevels();
    totalTime = 0;
    delete level;
    level = new Level(surface);
}

const LevelDetails* Game::getCurrentLevel() const
{
    // Returns null when no level is loaded or the iterator has run past the end of the list.
    return currentLevel.isValid() ? currentLevel.current() : nullptr;
}

void Game::overrideActive(const bool value)
{
    active = value;
    level->setActive(value);
}

void Game::load(const char* dir, const char* file)
{
    // The old strings are freed before new ones replace them, so calling load again does not leak
    // them. Null arguments are stored as empty strings.
    std::free(gameFile);
    std::free(levelDir);
    gameFile = duplicateString(file ? file : "");
    levelDir = duplicateString(dir ? dir : "");
    // A path too long for the buffer is refused whole and fails like a missing file.
    char path[PATH_SIZE];
    mergeFilename(levelDir, gameFile, path, sizeof(path));
    XMLFileRead read;
    const xmlDocPtr doc = loadXMLDocument(path, &read, false);
    // A FIFO or a device is said to be one, not taken for an empty document.
    if (read.notRegularFile || !checkRootNode(doc, "game")) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Game load failed loading file %s [%s]", gameFile,
                             read.notRegularFile ? NOT_A_REGULAR_FILE : "root node not game");
    }
    load(doc, xmlDocGetRootElement(doc));
    // The document can be freed here because every LevelDetails holds its own duplicated strings.
    xmlFreeDoc(doc);
}

// The attribute's text as a malloc copy, or null when it is missing or empty.
static char* readAttribute(const xmlNodePtr node, const char* name)
{
    xmlChar* const text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    char* copy = nullptr;
    // An empty attribute counts as missing, so src="" is treated the same as having no src at all.
    if (text && text[0] != '\0') {
        copy = duplicateString(reinterpret_cast<const char*>(text));
    }
    xmlFree(text);
    return copy;
}

static bool isLevelElement(const xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE
           && std::strcmp(reinterpret_cast<const char*>(node->name), "level") == 0;
}

void Game::load(xmlDocPtr, xmlNodePtr root)
{
    // Only <level> elements count; text, whitespace and comment nodes are skipped. A null root
    // yields no levels and so hits the check below.
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
        if (!isLevelElement(node)) {
            continue;
        }
        char* const src = readAttribute(node, "src");
        if (!src) {
            Log::Instance()->die(1, SEVERITY_ERROR, "Game::load failed level src not found");
        }
        char* theme = readAttribute(node, "theme");
        if (!theme) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                                 "Game::load theme not found, using default");
            theme = duplicateString("default");
        }
        LevelDetails* const details = new LevelDetails;
        details->src = src;
        details->theme = theme;
        // num is the 1-based position in the file, so the third <level> element gets num 3.
        details->num = levels.count + 1;
        levels.append(details);
    }
    // Nothing to play would leave the game on no level at all.
    if (levels.count == 0) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "Game load failed loading file %s [no level found]",
                             gameFile ? gameFile : "");
    }
    currentLevel.toFirst();
    // levelDir may be null when this overload is called directly, so it falls back to an empty
    // folder.
    loadLevel(levelDir ? levelDir : "", currentLevel.current());
}

void Game::loadLevel(const char* dir, LevelDetails* details)
{
    // Recreates the Level if none exists, so that loading a level never dereferences null.
    if (!level) {
        level = new Level(surface);
    }
    Theme::Instance()->load(dir, details->theme);
    level->load(dir, details->src);
    level->setNum(details->num);
}

void Game::deleteMessage()
{
    delete message;
    message = nullptr;
    messageText[0] = '\0';
}

void Game::showMessage(SDL_Surface* target, const char* text)
{
    // The text is truncated to fit the 64-byte buffer. It is passed to MessageBox as a "%s"
    // argument, so a '%' inside it is never read as a format.
    std::snprintf(messageText, sizeof(messageText), "%s", text);
    message = new MessageBox(target, "%s", messageText);
}

void Game::replayLevel()
{
    if (currentLevel.isValid()) {
        loadLevel(levelDir, currentLevel.current());
    }
}

bool Game::gameProcessEvents()
{
    // Every processed event drops the current message, so the next draw builds one that matches
    // the new state.
    deleteMessage();
    switch (level->getState()) {
    case LEVEL_READY:
        // The first key or click on a ready level starts it and hides the pointer. That event is
        // consumed and does not reach the level.
        level->startLevel();
        GP2X_MouseOff();
        return true;
    case LEVEL_PLAYING:
        // False lets the caller forward the event to the Level.
        return false;
    case LEVEL_LOST:
        // Losing with one life left ends the game. Otherwise one life is taken, unless lives are
        // infinite (-1), and the same level reloads; for example, 3 lives become 2.
        if (lives == 1) {
            endGame();
        } else {
            if (lives != -1) {
                lives--;
            }
            replayLevel();
        }
        return true;
    case LEVEL_WON:
        // The won level's time is added to the total before the timer resets. If a next node
        // exists the game moves on to it; after the last level it ends.
        totalTime += static_cast<int>(LevelTimer::Instance()->getTime());
        LevelTimer::Instance()->reset();
        if (currentLevel.isValid() && currentLevel.node->next) {
            currentLevel.next();
            loadLevel(levelDir, currentLevel.current());
        } else {
            endGame();
        }
        return true;
    }
    // Reached only for a state outside the four listed, which is then treated as not acted on.
    return false;
}

void Game::pause(const bool paused)
{
    // active is the inverse of paused, and the Level is told the same thing.
    active = !paused;
    level->setActive(!paused);
}

// Resuming from a pause drops the "Paused" message, so the next one is the situation's own.
void Game::resume()
{
    if (!active) {
        deleteMessage();
    }
    pause(false);
}

// Once the game has asked for its next screen it stays on the stack until the next frame;
// a second key or click in that frame must not start, replay or end it again.
bool Game::handedOver() const
{
    return WindowManager::Instance()->isLeaving(this);
}

bool Game::mouseDown(const int x, const int y)
{
    if (handedOver()) {
        return true;
    }
    if (!active) {
        resume();
        return true;
    }
    if (gameProcessEvents()) {
        return true;
    }
    // Reached only during play, so the click goes to the Level.
    return level->mouseDown(x, y);
}

// A paused game steps to the level before or after the current one; the ends stay put.
void Game::moveToLevel(const bool forward)
{
    ListNode<LevelDetails*>* const here = currentLevel.node;
    // With no current node, or at either end of the list, target is null and the level stays as it
    // is.
    ListNode<LevelDetails*>* const target = here ? (forward ? here->next : here->prev) : nullptr;
    if (target) {
        currentLevel.node = target;
        loadLevel(levelDir, currentLevel.current());
    }
    // The message is dropped even when the level stays put, so the next draw rebuilds it; while
    // paused, that is "Paused" again.
    deleteMessage();
}

void Game::changeVolume(const int step)
{
    Options* const options = Options::Instance();
    const int music = options->getMusicVolume();
    // Each volume is stepped only while it stays within 0..MAX_VOLUME. For example, music at 128
    // with a step of +1 stays at 128.
    if ((step > 0 && music < MAX_VOLUME) || (step < 0 && music > 0)) {
        options->setMusicVolume(static_cast<unsigned char>(music + step));
    }
    // Sent even at the limits, so that the mixer always ends up at the stored volume.
    Theme::Instance()->setMusicVolume(options->getMusicVolume());
    const int effects = options->getEffectVolume();
    if ((step > 0 && effects < MAX_VOLUME) || (step < 0 && effects > 0)) {
        options->setEffectVolume(static_cast<unsigned char>(effects + step));
    }
}

void Game::takeScreenshot()
{
    char name[SCREENSHOT_NAME_SIZE];
    // The file is named from the tick count, for example "123456.bmp".
    std::snprintf(name, sizeof(name), "%u.bmp", static_cast<unsigned int>(getTicks()));
    if (!saveScreenshot(name)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Game: unable to write screenshot %s", name);
    }
}

bool Game::keyPress(const SDLKey key, const SDLMod mod, const unsigned short unicode)
{
    if (handedOver()) {
        return true;
    }
    switch (key) {
    case SDLK_RETURN:
        // Return toggles the FPS box that drawHud paints in the top-left corner.
        showFps = !showFps;
        return true;
    case SDLK_ESCAPE:
        // Escape pauses only a level that is being played and is active. In every other case it
        // resumes, which also clears the "Paused" message.
        if (level->getState() == LEVEL_PLAYING && active) {
            pause(true);
        } else {
            resume();
        }
        return true;
    case SDLK_SPACE:
        // Space ends the run at once, and endGame decides where it leads as if the game had
        // finished.
        endGame();
        return true;
    case SDLK_PLUS:
        changeVolume(1);
        return true;
    case SDLK_MINUS:
        changeVolume(-1);
        return true;
    case SDLK_l:
    case SDLK_r:
        // L steps back and R steps forward, but only while paused. Either key is consumed even
        // when the game is not paused.
        if (!active) {
            moveToLevel(key == SDLK_r);
        }
        return true;
    case SDLK_u:
        takeScreenshot();
        return true;
    default:
        break;
    }
    // Every other key first acts on the level state; only during play does it reach the Level.
    if (gameProcessEvents()) {
        return true;
    }
    return level->keyPress(key, mod, unicode);
}

void Game::setActive(const bool value)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Game::setActive %d", value ? 1 : 0);
    // Losing activation during play pauses the game. Regaining it does nothing, so the player has
    // to resume with a key or click.
    if (level->getState() == LEVEL_PLAYING && !value) {
        pause(true);
    }
}

bool Game::pollKeyStates()
{
    // Held keys are polled only while a level is being played.
    if (level->getState() != LEVEL_PLAYING) {
        return false;
    }
    return level->pollKeyStates();
}

void Game::animate()
{
    level->animate();
    // These statics are shared by every Game and last across games. fps takes the frame count once
    // more than 1000 ms have passed since the last update; for example, 60 calls spread over 1001
    // ms give 60.
    static int Frames = 0;
    static Uint32 Ticks = 0;
    Frames++;
    if (getTicks() - Ticks > 1000) {
        fps = Frames;
        Frames = 0;
        Ticks = getTicks();
    }
}

void Game::buildMessage(SDL_Surface* target)
{
    char text[sizeof(messageText)];
    // While paused, the "Paused" message takes the place of the state's own message.
    if (!active) {
        showMessage(target, "Paused");
        return;
    }
    switch (level->getState()) {
    case LEVEL_READY:
        std::snprintf(text, sizeof(text), "Level %d", level->getNum());
        break;
    case LEVEL_LOST:
        std::snprintf(text, sizeof(text), "%s", lives == 1 ? "Game Over" : "You lose - Try again");
        break;
    case LEVEL_WON:
        std::snprintf(text, sizeof(text), "Cool - Time %u", LevelTimer::Instance()->getTime());
        break;
    // No message is shown during play.
    case LEVEL_PLAYING:
    default:
        return;
    }
    showMessage(target, text);
}

void Game::drawHud(SDL_Surface* target)
{
    Theme* const theme = Theme::Instance();
    theme->drawText(target, FONT_SCORE, Rect(71, 230, 130, 237), VALIGN_CENTRE, HALIGN_LEFT,
                    "Sum %d", totalTime);
    if (lives == -1) {
        theme->drawText(target, FONT_SCORE, Rect(262, 230, 314, 237), VALIGN_CENTRE, HALIGN_LEFT,
                        "Infinite");
    } else {
        theme->drawText(target, FONT_SCORE, Rect(262, 230, 314, 237), VALIGN_CENTRE, HALIGN_LEFT,
                        "Lives %d", lives);
    }
    if (showFps) {
        // A grey box is painted behind the FPS text so that it stays readable over the level.
        SDL_Rect box = {0, 0, 70, 12};
        SDL_FillRect(target, &box, mapRGB(target->format, 128, 128, 128));
        theme->drawText(target, FONT_SCORE, Rect(1, 1, 68, 10), VALIGN_CENTRE, HALIGN_LEFT,
                        "%d FPS", fps);
    }
}

void Game::draw(SDL_Surface* target)
{
    level->draw(target);
    drawHud(target);
    // A message is built only when none exists; the second check then draws either the one just
    // built or the one kept from earlier frames.
    if (!message) {
        buildMessage(target);
    }
    if (message) {
        message->draw(target);
    }
}

int Game::levelsCompleted() const
{
    const int number = currentLevel.isValid() ? currentLevel.current()->num : 0;
    // The current level counts as completed only once it has been won. For example, losing on
    // level 3 gives 2, while winning level 5 gives 5.
    return level->getState() == LEVEL_WON ? number : number - 1;
}

void Game::endGame()
{
    // The pointer comes back because every screen that follows is worked with clicks.
    GP2X_MouseOn();
    const int completed = levelsCompleted();
    // Completing every level leads to the end sequence whatever the time. Otherwise the initials
    // entry is offered only for a positive total that checkAddHS accepts.
    if (completed == levels.count) {
        showGameEnd(completed);
    } else if (totalTime > 0
               && FastestTime::Instance()->checkAddHS(gameFile, completed, totalTime)) {
        showInitialsEntry(completed);
    } else {
        showMainMenu();
    }
}

void Game::showGameEnd(const int completed)
{
    WindowManager* const stack = WindowManager::Instance();
    // clear takes the game off the stack as well, so the end sequence stands alone.
    stack->clear();
    stack->push(new GameEnd(videoSurface(), gameFile, completed, totalTime));
}

// The entry goes over the game, which stays below it, still drawn, until a later screen
// clears the stack.
void Game::showInitialsEntry(const int completed)
{
    // The level is deactivated so that it stops reacting while the game stays under the dialog.
    level->setActive(false);
    WindowManager::Instance()->push(
        new FastestTimeText(videoSurface(), gameFile, completed, totalTime));
}

void Game::showMainMenu()
{
    WindowManager* const stack = WindowManager::Instance();
    stack->clear();
    stack->push(new MainMenu(videoSurface()));
}
