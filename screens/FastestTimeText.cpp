/*
 * Builds the initials dialog for a result that qualifies for the fastest times. When its Ok button
 * is clicked, the dialog records the result and replaces itself with the fastest-times screen. The
 * constructor keeps its own copy of the game file name and holds levelsCompleted and totalTime
 * unchanged until addScore passes all three to FastestTime. The Ok button reaches addScore through
 * a Callback0 bound to this window.
 */
#include "screens/FastestTimeText.h"

#include <cstdlib>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/WindowManager.h"
#include "screens/FastestTimeScreen.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/Label.h"
#include "widgets/TextBox.h"
#include "world/FastestTime.h"

const char* const FastestTimeText::NO_NAME = "Anonymous Coward";

FastestTimeText::FastestTimeText(SDL_Surface* target, const char* game, const int levels,
                                 const int time)
    : Window(target), initialsBox(nullptr), levelsCompleted(levels), totalTime(time),
      gameFile(nullptr)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Loading fastest time screen");
    // The stick's directions must reach the box as arrows, not move a pointer.
    GP2X_MouseOff();
    setSize(Rect(85, 75, 235, 165));
    // A null game is stored as an empty string, so gameFile is never null and is always a malloc
    // copy that the destructor frees.
    gameFile = duplicateString(game ? game : "");
    buildControls(target->format);
    setBackgroundColour(mapRGB(target->format, 154, 53, 104));
    setInnerBevel(true);
    setBorderThickness(2);
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Loading fastest time screen END");
}

FastestTimeText::~FastestTimeText()
{
    std::free(gameFile);
}

void FastestTimeText::buildControls(const SDL_PixelFormat* format)
{
    Label* const label = new Label(Point(12, 12), Point(126, 24));
    label->setLabelText("Enter your initials:");
    addControl(label);

    // The box is created before being added so that initialsBox keeps a pointer to it, and
    // addScore later reads the typed text through that pointer.
    initialsBox = new TextBox(Rect(55, 29, 95, 44));
    initialsBox->setText("AAA");
    // NAME_LIMIT caps the entry at three characters, which matches the "AAA" preset.
    initialsBox->setTextLimit(NAME_LIMIT);
    initialsBox->setCursorPos(0);
    initialsBox->setActive(true);
    initialsBox->setBevelType(BEVEL_FLAT);
    initialsBox->setActiveColour(mapRGB(format, 8, 8, 8));
    initialsBox->setInActiveColour(mapRGB(format, 153, 153, 153));
    initialsBox->setBorderColour(mapRGB(format, 240, 240, 240));
    addControl(initialsBox);

    // No access key: keys edit the initials, and only a click presses "Ok".
    Callback0<FastestTimeText> add(this, &FastestTimeText::addScore);
    Button* const ok = new Button(add, "Ok", Rect(60, 56, 90, 76));
    ok->setActiveColour(mapRGB(format, 112, 183, 254));
    addControl(ok);
}

void FastestTimeText::addScore()
{
    Log* const log = Log::Instance();
    log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Adding score Start");
    const char* const typed = initialsBox->getText();
    // An emptied box becomes NO_NAME. Either way the name is duplicated into a buffer this method
    // owns.
    char* const name = duplicateString(typed[0] != '\0' ? typed : NO_NAME);
    FastestTime::Instance()->addHS(name, gameFile, levelsCompleted, totalTime);
    log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "I've added the score");
    // The dialog leaves the stack and the table screen takes its place, built on the current video
    // surface rather than the stored target.
    WindowManager::Instance()->remove(this);
    WindowManager::Instance()->push(new FastestTimeScreen(videoSurface()));
    // The copied name is freed only after addHS has returned.
    std::free(name);
    log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Adding score End");
}
