#ifndef QUENDREL_GAMEEND_H
#define QUENDREL_GAMEEND_H

#include <SDL/SDL.h>

#include "frame/List.h"
#include "frame/Types.h"
#include "widgets/Window.h"

class ExplodingBubble;
class TextExplodingBubble;

// The closing screen of a game whose last level was won: nine messages written in letter
// bubbles, each standing still for a while, then bursting and falling off the screen,
// while a fountain of bubbles plays in the middle. Then the initials entry, when the
// result earns a place in the fastest times, or a new main menu. Any key or click ends the
// messages at once and goes the same way.
class GameEnd : public Window {
public:
    GameEnd(SDL_Surface* target, const char* gameFile, int levelsCompleted, int totalTime);
    ~GameEnd() override;

    void animate() override;
    void draw(SDL_Surface* target) override;
    bool mouseDown(int mx, int my) override;
    bool keyPress(SDLKey key, SDLMod mod, unsigned short unicode) override;

    // Lays the text out as letter bubbles centred on the point, one 12-pixel cell per
    // character, each further line 12 pixels lower; every word gets a colour of its own.
    void writeBubbleText(List<TextExplodingBubble*>* list, const char* text, Point centre);

    static const char* const BACKGROUND;
    static const char* const FIRST_CREDIT;
    static const char* const SECOND_CREDIT;
    static constexpr unsigned int MESSAGE_DELAY = 3000;
    static constexpr int FOUNTAIN_SIZE = 10;
    static constexpr int CELL = 12;
    // The longest game name the second message shows in full; file names are no longer.
    static constexpr int GAME_NAME_LIMIT = 255;

protected:
    void moveLetters(Rect screenTest);
    void runFountain(Rect screenTest);
    void finish();
    void skip();

    char* gameFile;
    int levelsCompleted;
    int totalTime;
    List<const char*> messages;
    DListIterator<const char*> currentMessage;
    List<TextExplodingBubble*> letters;
    List<ExplodingBubble*> fountain;
    unsigned int messageStart;
    unsigned int messageDelay;
    // The two formatted messages; the others are constant texts.
    char* levelMessage;
    char* timeMessage;
};

#endif
