/*
 * Plays the end-of-game sequence. Nine messages are spelled out one at a time in letter bubbles at
 * the centre of the screen, while a fountain of bubbles runs behind them. Each message's letters
 * hold still for messageDelay, then fly off; once none are left, the next message is written.
 * After the last message, finish hands over to the initials entry or the main menu. A key or click
 * jumps straight to finish, and the isLeaving checks keep either path from acting twice in one
 * frame.
 */
#include "screens/GameEnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Clock.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/FastestTimeText.h"
#include "screens/MainMenu.h"
#include "world/Bubble.h"
#include "world/FastestTime.h"

const char* const GameEnd::BACKGROUND = "../gfx/endgame.png";
const char* const GameEnd::FIRST_CREDIT = "The Quendrel\nTeam";
const char* const GameEnd::SECOND_CREDIT = "Everyone who\nplayed and tested";

static const int LETTER_COLOURS = 5;
// The fountain is never orange.
static const int FOUNTAIN_COLOURS = 4;

static Colour randomColour(const int colours)
{
    // rand() % colours gives 0..colours-1, so FOUNTAIN_COLOURS leaves out the last of the five
    // letter colours.
    return static_cast<Colour>(std::rand() % colours);
}

// Formatted once, into room for the longest name a folder can hold.
static char* levelText(const char* name)
{
    char text[GameEnd::GAME_NAME_LIMIT + 32];
    // %.*s cuts the name at GAME_NAME_LIMIT characters; the fixed text plus its terminator takes
    // 17 bytes, which fits within the 32 spare.
    std::snprintf(text, sizeof(text), "Level\n%.*s\nCompleted", GameEnd::GAME_NAME_LIMIT,
                  name);
    // Returns a malloc copy, which the destructor frees.
    return duplicateString(text);
}

static char* timeText(const int time)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Total Time %d", time);
    return duplicateString(text);
}

static Rect wholeScreen()
{
    const SDL_Surface* const video = videoSurface();
    return Rect(0, 0, static_cast<float>(video->w), static_cast<float>(video->h));
}

GameEnd::GameEnd(SDL_Surface* target, const char* game, const int levels, const int time)
    : Window(target, Rect(0, 0, static_cast<float>(target->w), static_cast<float>(target->h))),
      gameFile(nullptr), levelsCompleted(levels), totalTime(time), currentMessage(&messages),
      messageStart(0), messageDelay(MESSAGE_DELAY), levelMessage(nullptr),
      timeMessage(nullptr)
{
    // The bubbles and letters are the default theme's, whatever the last level used.
    Theme::Instance()->load("", "default");
    loadBackgroundImage(BACKGROUND);
    gameFile = duplicateString(game ? game : "");
    levelMessage = levelText(gameFile);
    timeMessage = timeText(totalTime);
    // The list stores these pointers without copying the strings, so levelMessage and timeMessage
    // must live as long as the window; the destructor frees them.
    const char* const texts[] = {"Congratulations",
                                 levelMessage,
                                 "Your\nGood",
                                 timeMessage,
                                 "Brought to you\nby",
                                 FIRST_CREDIT,
                                 "and",
                                 SECOND_CREDIT,
                                 "Thank you for playing\nQuendrel"};
    for (const char* text : texts) {
        messages.append(text);
    }
    currentMessage.toFirst();
    messageStart = getTicks();
}

template <class T> static void deleteAll(List<T*>& list)
{
    DListIterator<T*> it(&list);
    for (it.toFirst(); it.isValid(); it.next()) {
        delete it.current();
    }
}

GameEnd::~GameEnd()
{
    std::free(gameFile);
    std::free(levelMessage);
    std::free(timeMessage);
    deleteAll(letters);
    deleteAll(fountain);
}

static int lineLength(const char* text)
{
    const char* const end = std::strchr(text, '\n');
    return end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
}

static float lineStart(const Point centre, const int characters)
{
    // This centres a line of letters one CELL apart. With an even CELL and 3 characters, the first
    // letter sits at centre.x - CELL, so the three letters land at centre.x - CELL, centre.x and
    // centre.x + CELL.
    return centre.x - static_cast<float>(GameEnd::CELL / 2 * characters) + GameEnd::CELL / 2;
}

void GameEnd::writeBubbleText(List<TextExplodingBubble*>* list, const char* text,
                              const Point centre)
{
    float x = lineStart(centre, lineLength(text));
    float y = centre.y;
    Colour colour = randomColour(LETTER_COLOURS);
    for (int i = 0; text[i] != '\0'; i++) {
        const char c = text[i];
        // A newline re-centres the next line one CELL lower. Both a newline and a space pick a new
        // colour, so each word comes out in a single colour.
        if (c == '\n') {
            x = lineStart(centre, lineLength(text + i + 1));
            y += CELL;
            colour = randomColour(LETTER_COLOURS);
        } else if (c == ' ') {
            x += CELL;
            colour = randomColour(LETTER_COLOURS);
        } else {
            TextExplodingBubble* const letter = new TextExplodingBubble(colour, Point(x, y));
            char one[2];
            // Each letter bubble receives a one-character, nul-terminated string.
            std::snprintf(one, sizeof(one), "%c", c);
            letter->setText(one);
            list->append(letter);
            x += CELL;
        }
    }
}

// A message stands still for its delay; after that its letters fly, and each one that has
// left the screen goes.
void GameEnd::moveLetters(const Rect screenTest)
{
    if (getTicks() - messageStart <= messageDelay) {
        return;
    }
    DListIterator<TextExplodingBubble*> it(&letters);
    it.toFirst();
    while (it.isValid()) {
        TextExplodingBubble* const letter = it.current();
        letter->animate();
        if (letter->onScreen(screenTest, false)) {
            it.next();
        } else {
            delete letter;
            letters.remove(it);
        }
    }
}

void GameEnd::runFountain(const Rect screenTest)
{
    const SDL_Surface* const video = videoSurface();
    const Point source(static_cast<float>(video->w / 2), static_cast<float>(video->h / 2));
    // The fountain is topped back up to FOUNTAIN_SIZE bubbles at the screen centre each frame, so
    // every bubble that leaves the screen is replaced on the next frame.
    while (fountain.count < FOUNTAIN_SIZE) {
        fountain.append(new ExplodingBubble(randomColour(FOUNTAIN_COLOURS), source));
    }
    DListIterator<ExplodingBubble*> it(&fountain);
    it.toFirst();
    while (it.isValid()) {
        ExplodingBubble* const bubble = it.current();
        bubble->animate();
        if (bubble->onScreen(screenTest, false)) {
            it.next();
        } else {
            delete bubble;
            fountain.remove(it);
        }
    }
}

void GameEnd::animate()
{
    // Once the window has asked to leave, nothing moves and finish cannot run a second time.
    if (WindowManager::Instance()->isLeaving(this)) {
        return;
    }
    const Rect screenTest = wholeScreen();
    moveLetters(screenTest);
    if (letters.count == 0) {
        // An invalid iterator means all nine messages have been shown and cleared.
        if (!currentMessage.isValid()) {
            finish();
            return;
        }
        const Point centre(screenTest.x2 * 0.5f, screenTest.y2 * 0.5f);
        writeBubbleText(&letters, currentMessage.current(), centre);
        // The iterator is advanced and the clock restarted, so the new message gets its full still
        // delay.
        currentMessage.next();
        messageStart = getTicks();
    }
    runFountain(screenTest);
}

// Unlike the game's own test, a total time of 0 may enter the table here.
void GameEnd::finish()
{
    WindowManager* const stack = WindowManager::Instance();
    if (FastestTime::Instance()->checkAddHS(gameFile, levelsCompleted, totalTime)) {
        Log::Instance()->log("GameEnd::Displaying fastest time name entry box");
        // Only this window is removed, and the entry dialog takes its place.
        stack->remove(this);
        stack->push(new FastestTimeText(videoSurface(), gameFile, levelsCompleted,
                                        totalTime));
        return;
    }
    Log::Instance()->log("GameEnd::Your rubbish displaying the main menu");
    stack->clear();
    stack->push(new MainMenu(videoSurface()));
}

// A player who skips the sequence skips only the messages: the result still goes where the
// last message would have led.
void GameEnd::skip()
{
    if (WindowManager::Instance()->isLeaving(this)) {
        return;
    }
    finish();
}

void GameEnd::draw(SDL_Surface* target)
{
    // The background is drawn first, then the fountain, with the letters on top.
    Window::draw(target);
    DListIterator<ExplodingBubble*> drop(&fountain);
    for (drop.toFirst(); drop.isValid(); drop.next()) {
        // The call is qualified, so it always uses Bubble's own draw, never an override that
        // ExplodingBubble might have.
        drop.current()->Bubble::draw(target);
    }
    DListIterator<TextExplodingBubble*> letter(&letters);
    for (letter.toFirst(); letter.isValid(); letter.next()) {
        letter.current()->draw(target);
    }
}

bool GameEnd::mouseDown(int, int)
{
    skip();
    return true;
}

bool GameEnd::keyPress(SDLKey, SDLMod, unsigned short)
{
    skip();
    return true;
}
