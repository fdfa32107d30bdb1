/*
 * Sets up the level editor for tests. EditorProbe subclasses LevelEditor to expose its protected
 * fields and to add helpers that find trains and sections by position and drive clicks and box
 * edits. editorImages and writeEditorArt write one 28 by 28 picture per button name under
 * gfx/leveleditor. EditorTest's SetUp gets the test screen, resets game state, prepares the menu's
 * files and writes the editor art, and only then constructs the probe and pushes it on the window
 * manager. TearDown resets the window stack and stops the theme's music.
 */
#ifndef QUENDREL_EDITORFIXTURE_H
#define QUENDREL_EDITORFIXTURE_H

// The level editor on the headless screen, over a tree with the menu's world (the editor
// leaves for the menu), a "default" theme and flat faces for its nineteen buttons.

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>

#include "editor/LevelEditor.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "tests/GameFixture.h"
#include "tests/support/TestSupport.h"
#include "widgets/CheckBox.h"
#include "widgets/TextBox.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSection.h"
#include "world/TrackSpiral.h"

namespace editorfixture {

// Opens the editor's model to the tests.
class EditorProbe : public LevelEditor {
public:
    explicit EditorProbe(SDL_Surface* surface) : LevelEditor(surface) {}

    using LevelEditor::activeColour;
    using LevelEditor::arcEndXBox;
    using LevelEditor::arcEndYBox;
    using LevelEditor::arcFlipBox;
    using LevelEditor::arcPropWindow;
    using LevelEditor::arcRadiusBox;
    using LevelEditor::arcRotationBox;
    using LevelEditor::arcStartXBox;
    using LevelEditor::arcStartYBox;
    using LevelEditor::arcButton;
    using LevelEditor::cannonBulletSpeed;
    using LevelEditor::cannonColourNum;
    using LevelEditor::cannonColourNumBox;
    using LevelEditor::cannonPropWindow;
    using LevelEditor::cannonReloadTime;
    using LevelEditor::cannonReloadTimeBox;
    using LevelEditor::cannonSfxBomb;
    using LevelEditor::cannonSfxBombBox;
    using LevelEditor::cannonSfxColourBomb;
    using LevelEditor::cannonSfxColourBombBox;
    using LevelEditor::cannonSfxRainbow;
    using LevelEditor::cannonSfxRainbowBox;
    using LevelEditor::cannonSfxSpeed;
    using LevelEditor::cannonSfxSpeedBox;
    using LevelEditor::cannonSpeedBox;
    using LevelEditor::canvasColour;
    using LevelEditor::controls;
    using LevelEditor::currentSection;
    using LevelEditor::currentTrain;
    using LevelEditor::fileName;
    using LevelEditor::gridColour;
    using LevelEditor::gridPropWindow;
    using LevelEditor::gridSpacingX;
    using LevelEditor::gridSpacingXBox;
    using LevelEditor::gridSpacingY;
    using LevelEditor::gridSpacingYBox;
    using LevelEditor::lineButton;
    using LevelEditor::lineEndXBox;
    using LevelEditor::lineEndYBox;
    using LevelEditor::linePropWindow;
    using LevelEditor::lineStartXBox;
    using LevelEditor::lineStartYBox;
    using LevelEditor::mainPropWindow;
    using LevelEditor::pendingPoints;
    using LevelEditor::repeatTool;
    using LevelEditor::showGrid;
    using LevelEditor::showGridBox;
    using LevelEditor::spiralButton;
    using LevelEditor::spiralCentreXBox;
    using LevelEditor::spiralCentreYBox;
    using LevelEditor::spiralPropWindow;
    using LevelEditor::spiralRadiusBox;
    using LevelEditor::spiralRotationBox;
    using LevelEditor::spiralStartXBox;
    using LevelEditor::spiralStartYBox;
    using LevelEditor::spiralTurnsBox;
    using LevelEditor::statusLabel;
    using LevelEditor::tool;
    using LevelEditor::trackPropWindow;
    using LevelEditor::trainBlueBox;
    using LevelEditor::trainCarriageNumBox;
    using LevelEditor::trainColourNumBox;
    using LevelEditor::trainGreenBox;
    using LevelEditor::trainPropWindow;
    using LevelEditor::trainRedBox;
    using LevelEditor::trainSfxRainbowBox;
    using LevelEditor::trainSfxSpeedBox;
    using LevelEditor::trainSpeedBox;
    using LevelEditor::trains;

    // Returns nullptr when the iterator points at no train, so tests can check for "no current
    // train" without dereferencing anything.
    LETrain* current() const { return currentTrain.isValid() ? currentTrain.current() : nullptr; }
    TrackSection* currentSectionPtr() const
    {
        return currentSection.isValid() ? currentSection.current() : nullptr;
    }
    // Steps from the head index times. With two trains, trainAt(1) is the second and trainAt(2) is
    // nullptr. A negative index skips the loop and gives the first train.
    LETrain* trainAt(int index)
    {
        DListIterator<LETrain*> it(&trains);
        it.toFirst();
        for (int i = 0; i < index && it.isValid(); i++) {
            it.next();
        }
        return it.isValid() ? it.current() : nullptr;
    }
    // Compares list nodes rather than the pointers they hold, so the position is exact even if two
    // nodes hold the same train. It returns -1 when the iterator's node is not in the list, for
    // example when there is no current train.
    int currentTrainIndex()
    {
        int i = 0;
        for (ListNode<LETrain*>* n = trains.head; n; n = n->next, i++) {
            if (n == currentTrain.node) {
                return i;
            }
        }
        return -1;
    }
    // Counts only within the current train's sections. It returns -1 when there is no current
    // train or the section node is not among its sections.
    int currentSectionIndex()
    {
        LETrain* const t = current();
        int i = 0;
        for (ListNode<TrackSection*>* n = t ? t->sections.head : nullptr; n; n = n->next, i++) {
            if (n == currentSection.node) {
                return i;
            }
        }
        return -1;
    }
    // The caller must pass a non-null train. An index at or past the section count gives nullptr.
    static TrackSection* sectionAt(LETrain* t, int index)
    {
        ListNode<TrackSection*>* n = t->sections.head;
        for (int i = 0; i < index && n; i++) {
            n = n->next;
        }
        return n ? n->data : nullptr;
    }
    // Clicks at each point in turn.
    void clickAt(const Point* points, int count)
    {
        // The casts truncate toward zero, so a point at 10.7 clicks at pixel 10.
        for (int i = 0; i < count; i++) {
            mouseDown(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
        }
    }
    // Types the text into a box the way the player's edit ends: the box fires its change.
    static void type(TextBox* box, const char* text)
    {
        box->setText(text);
        box->fireChangeEvent();
    }
    static void tick(CheckBox* box, bool on)
    {
        // The change is fired even when the box already had that state, so the handler runs on
        // every call.
        box->setChecked(on);
        box->fireChangeEvent();
    }
};

inline const char* const* editorImages()
{
    // The list is null-terminated so writeEditorArt can walk it without a count. It holds nineteen
    // names before the terminator.
    static const char* const names[] = {
        "load", "save", "quit", "line", "line-a", "arc", "arc-a", "spiral", "spiral-a",
        "removetracksection", "previoustracksection", "nexttracksection", "newtrack",
        "removetrack", "previoustrack", "nexttrack", "trainprops", "cannonprops", "gridprops",
        nullptr};
    return names;
}

// Faces of 28 by 28; the active faces are bright so that a drawn button shows which it is.
inline void writeEditorArt(const TempTree& tree)
{
    tree.write("gfx/leveleditor/.folder", "");
    for (const char* const* name = editorImages(); *name; name++) {
        // Any name containing "-a" counts as active. line-a, arc-a and spiral-a get the colour
        // (250, 250, 60), and every other name gets (60, 60, 60).
        const bool activeFace = std::string(*name).find("-a") != std::string::npos;
        gamefixture::writePicture(tree.path(std::string("gfx/leveleditor/") + *name + ".png"),
                                  28, 28, activeFace ? 250 : 60, activeFace ? 250 : 60, 60);
    }
}

class EditorTest : public testing::Test {
protected:
    // The art is written before the probe is constructed, and the probe is pushed only after the
    // tree is complete.
    void SetUp() override
    {
        surface = testScreen();
        resetGameState();
        gamefixture::prepareScreens(tree);
        writeEditorArt(tree);
        editor = new EditorProbe(surface);
        winman->push(editor);
    }
    void TearDown() override
    {
        // Clearing the stack and the music here means the next test starts with neither.
        winman->reset();
        Theme::Instance()->stopMusic();
    }

    // The colour is mapped through the test surface's own format, so the value compares directly
    // with pixels read from that surface. highlight is (204, 204, 0) mapped the same way.
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(surface->format, r, g, b); }
    Uint32 highlight() const { return rgb(204, 204, 0); }

    // A train of sections drawn with the tools: each row arms the tool once and clicks.
    void drawLine(Point a, Point b)
    {
        // Arms the line tool once and then clicks both ends, giving the two points a line takes.
        editor->addLine();
        const Point points[] = {a, b};
        editor->clickAt(points, 2);
    }
    // The arm member is called on the probe, followed by one click at p. For example,
    // extendWith(&LevelEditor::addLine, p) arms the line tool and clicks p alone.
    void extendWith(void (LevelEditor::*arm)(), Point p)
    {
        press(arm);
        editor->clickAt(&p, 1);
    }
    void press(void (LevelEditor::*action)()) { (editor->*action)(); }

    TempTree tree;
    SDL_Surface* surface = nullptr;
    EditorProbe* editor = nullptr;
};

} // namespace editorfixture

#endif
