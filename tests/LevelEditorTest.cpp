/*
 * Exercises the level editor screen through gtest: EditorTest supplies the editor, its surface, a
 * work file tree and the window manager, and EditorProbe exposes the editor's boxes, windows,
 * trains and tool state. The helpers in the anonymous namespace flatten box texts and window
 * visibility into short strings, so each test compares one value. Most tests drive the editor as a
 * user would, through tool presses, mouseDown clicks, typed text via EditorProbe::type and
 * navigation calls. They then check the model (trains, sections, pending points), the box texts,
 * the highlight colour and drawn pixels. The last tests go through the window manager and run
 * frames so stack changes take effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/General.h"
#include "screens/MainMenu.h"
#include "tests/EditorFixture.h"
#include "widgets/Button.h"
#include "widgets/FileLoadSaveBox.h"
#include "widgets/Label.h"

using editorfixture::EditorProbe;
using editorfixture::EditorTest;

namespace {

// Used only for the spiral's expected end point, where std::exp needs the half turns counted in
// radians, that is in multiples of PI.
const double PI = 3.14159265358979323846;

// Joins the texts of the first count boxes with one space between them and none at either end,
// e.g. boxes reading 10, 3 and 1.00 give "10 3 1.00". Every pointer up to count is dereferenced,
// so count must not exceed the array.
std::string texts(TextBox* const* boxes, int count)
{
    std::string all;
    for (int i = 0; i < count; i++) {
        all += std::string(i ? " " : "") + boxes[i]->getText();
    }
    return all;
}

// The order here (carriages, colours, speed, red, green, blue, rainbow, speed bubbles) is the
// order of the values in every expected train string below.
std::string trainTexts(EditorProbe* e)
{
    TextBox* const boxes[] = {e->trainCarriageNumBox, e->trainColourNumBox, e->trainSpeedBox,
                              e->trainRedBox,         e->trainGreenBox,     e->trainBlueBox,
                              e->trainSfxRainbowBox,  e->trainSfxSpeedBox};
    // The count has to match the array length above, so adding a box means changing both.
    return texts(boxes, 8);
}

std::string cannonTexts(EditorProbe* e)
{
    TextBox* const boxes[] = {e->cannonColourNumBox,  e->cannonSpeedBox,
                              e->cannonReloadTimeBox, e->cannonSfxRainbowBox,
                              e->cannonSfxSpeedBox,   e->cannonSfxBombBox,
                              e->cannonSfxColourBombBox};
    // Seven cannon boxes in the order colours, speed, reload, rainbow, speed bubbles, bombs,
    // colour bombs, which the expected cannon strings follow.
    return texts(boxes, 7);
}

// Which of the three section windows show: "l", "a", "s" or "".
std::string sectionWindows(EditorProbe* e)
{
    // The letters are always appended in the order l, a, s, so two windows shown together would
    // read "la", never "al"; the tests expect at most one.
    std::string shown;
    shown += e->linePropWindow->getVisible() ? "l" : "";
    shown += e->arcPropWindow->getVisible() ? "a" : "";
    shown += e->spiralPropWindow->getVisible() ? "s" : "";
    return shown;
}

// Section points are floats built by arithmetic, so they are compared within a tolerance. The
// default 0.01 suits integer clicks, and a wider one is passed for the spiral's exponential end.
void expectPoint(Point actual, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

} // namespace

// A fresh editor holds one train with no sections and no current section, no armed tool, no file
// name and no status text, and the boxes show their defaults.
TEST_F(EditorTest, NewEditorHoldsOneEmptyTrainAndShowsItsDefaults)
{
    ASSERT_EQ(editor->trains.count, 1);
    EXPECT_EQ(editor->currentTrainIndex(), 0);
    EXPECT_EQ(editor->current()->sections.count, 0);
    EXPECT_FALSE(editor->currentSection.isValid());
    EXPECT_EQ(editor->tool, TOOL_NONE);
    EXPECT_FALSE(editor->repeatTool);
    EXPECT_EQ(editor->fileName, nullptr);
    EXPECT_STREQ(editor->statusLabel->getLabelText(), "");
    EXPECT_EQ(sectionWindows(editor), "");
    // Speed is shown with two decimals ("1.00") and the colour components as whole numbers; the
    // cannon string likewise shows speed as "10.00" and reload as "600".
    EXPECT_EQ(trainTexts(editor), "10 3 1.00 1 1 1 0 0");
    EXPECT_EQ(cannonTexts(editor), "3 10.00 600 0 0 0 0");
    EXPECT_TRUE(editor->showGridBox->getChecked());
    EXPECT_STREQ(editor->gridSpacingXBox->getText(), "8");
    EXPECT_STREQ(editor->gridSpacingYBox->getText(), "8");
    EXPECT_FALSE(editor->getModal());
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
    // The status line first, then the eight windows in building order, which is also the
    // order they are drawn and offered clicks.
    ASSERT_EQ(editor->getControlCount(), 9);
    // controls is a linked list whose head is the status label; the loop below walks the rest,
    // starting at head->next.
    EXPECT_EQ(editor->controls.head->data, editor->statusLabel);
    const struct {
        Window* window;
        bool shown;
    } windows[] = {{editor->mainPropWindow, true},   {editor->trackPropWindow, true},
                   {editor->trainPropWindow, true},  {editor->cannonPropWindow, true},
                   {editor->linePropWindow, false},  {editor->arcPropWindow, false},
                   {editor->spiralPropWindow, false}, {editor->gridPropWindow, false}};
    // ASSERT_NE before each dereference stops the loop at once if the list holds fewer windows
    // than the table.
    ListNode<IWidget*>* node = editor->controls.head->next;
    for (const auto& row : windows) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->data, row.window);
        EXPECT_EQ(row.window->getVisible(), row.shown);
        node = node->next;
    }
    // On 320x240 the tool bar runs on to x 615 and the cannon window to y 310: only the first
    // five tools (and 5 pixels of the sixth) and the upper rows of the cannon window show.
    EXPECT_EQ(editor->trackPropWindow->getSize().x2, 615);
    EXPECT_EQ(editor->cannonPropWindow->getSize().y2, 310);
}

// Each row: a box and the window it sits in. With that window alone shown, a click on the
// box's corner, on the 320x240 screen, makes it the active control.
TEST_F(EditorTest, EveryBoxIsReachedOnTheScreenThroughItsOwnWindow)
{
    Window* const train = editor->trainPropWindow;
    Window* const cannon = editor->cannonPropWindow;
    Window* const line = editor->linePropWindow;
    Window* const arc = editor->arcPropWindow;
    Window* const spiral = editor->spiralPropWindow;
    Window* const grid = editor->gridPropWindow;
    const struct {
        const char* name;
        IWidget* box;
        Window* window;
    } cases[] = {
        {"train carriages", editor->trainCarriageNumBox, train},
        {"train colours", editor->trainColourNumBox, train},
        {"train speed", editor->trainSpeedBox, train},
        {"train red", editor->trainRedBox, train},
        {"train green", editor->trainGreenBox, train},
        {"train blue", editor->trainBlueBox, train},
        {"train rainbow", editor->trainSfxRainbowBox, train},
        {"train speed bubbles", editor->trainSfxSpeedBox, train},
        {"cannon colours", editor->cannonColourNumBox, cannon},
        {"cannon speed", editor->cannonSpeedBox, cannon},
        {"cannon reload", editor->cannonReloadTimeBox, cannon},
        {"cannon rainbow", editor->cannonSfxRainbowBox, cannon},
        {"cannon speed bubbles", editor->cannonSfxSpeedBox, cannon},
        {"cannon bombs", editor->cannonSfxBombBox, cannon},
        {"cannon colour bombs", editor->cannonSfxColourBombBox, cannon},
        {"line start x", editor->lineStartXBox, line},
        {"line start y", editor->lineStartYBox, line},
        {"line end x", editor->lineEndXBox, line},
        {"line end y", editor->lineEndYBox, line},
        {"arc start x", editor->arcStartXBox, arc},
        {"arc start y", editor->arcStartYBox, arc},
        {"arc end x", editor->arcEndXBox, arc},
        {"arc end y", editor->arcEndYBox, arc},
        {"arc radius", editor->arcRadiusBox, arc},
        {"arc rotation", editor->arcRotationBox, arc},
        {"arc flip", editor->arcFlipBox, arc},
        {"spiral start x", editor->spiralStartXBox, spiral},
        {"spiral start y", editor->spiralStartYBox, spiral},
        {"spiral centre x", editor->spiralCentreXBox, spiral},
        {"spiral centre y", editor->spiralCentreYBox, spiral},
        {"spiral radius", editor->spiralRadiusBox, spiral},
        {"spiral turns", editor->spiralTurnsBox, spiral},
        {"spiral rotation", editor->spiralRotationBox, spiral},
        {"grid shown", editor->showGridBox, grid},
        {"grid x", editor->gridSpacingXBox, grid},
        {"grid y", editor->gridSpacingYBox, grid},
    };
    // Each row hides every window except the box's own, so the click cannot land on another window
    // that lies over it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Starting at head->next leaves the status label as it was; only the eight windows are
        // shown or hidden.
        for (ListNode<IWidget*>* n = editor->controls.head->next; n; n = n->next) {
            n->data->setVisible(n->data == row.window);
        }
        // A box's position is relative to its window, so adding the window's position gives screen
        // coordinates; the +1 moves the click just inside the box's corner, and the EXPECT_LT
        // checks keep it on the 320x240 screen.
        const int x = static_cast<int>(row.window->position.x + row.box->position.x) + 1;
        const int y = static_cast<int>(row.window->position.y + row.box->position.y) + 1;
        EXPECT_LT(x, 320);
        EXPECT_LT(y, 240);
        editor->mouseDown(x, y);
        EXPECT_TRUE(row.box->getActive());
        // A click beside the window leaves it for the next row, whose box may share its spot.
        editor->mouseDown(row.window->position.x > 100 ? 5 : 300, 150);
        EXPECT_FALSE(row.box->getActive());
    }
}

// Rows: the tool buttons pressed in turn (l, a, s), then the armed tool, the repeat flag and
// which buttons show their active face.
TEST_F(EditorTest, ToolButtonsArmRepeatAndDisarm)
{
    // Each string is replayed from a reset: l calls addLine, a calls addArc, any other letter
    // addSpiral. The rows trace one cycle per button: the first press arms, the second sets
    // repeat, the third disarms and a fourth arms again. A press of another button arms that tool
    // without repeat, so "lla" ends on TOOL_ARC with repeat false.
    const struct {
        const char* presses;
        EditorTool tool;
        bool repeat;
        const char* activeButtons;
    } cases[] = {
        {"l", TOOL_LINE, false, "l"},   {"ll", TOOL_LINE, true, "l"},
        {"lll", TOOL_NONE, false, ""},  {"llll", TOOL_LINE, false, "l"},
        {"la", TOOL_ARC, false, "a"},   {"lla", TOOL_ARC, false, "a"},
        {"s", TOOL_SPIRAL, false, "s"}, {"ssa", TOOL_ARC, false, "a"},
        {"aas", TOOL_SPIRAL, false, "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        // Each row starts with resetMainButtons, so presses from the row before do not carry into
        // this one.
        editor->resetMainButtons();
        for (const char* p = c.presses; *p; p++) {
            if (*p == 'l') {
                editor->addLine();
            } else if (*p == 'a') {
                editor->addArc();
            } else {
                editor->addSpiral();
            }
        }
        EXPECT_EQ(editor->tool, c.tool);
        EXPECT_EQ(editor->repeatTool, c.repeat);
        // The letters of the buttons showing their active face, in the fixed order l, a, s.
        std::string active;
        active += editor->lineButton->getActive() ? "l" : "";
        active += editor->arcButton->getActive() ? "a" : "";
        active += editor->spiralButton->getActive() ? "s" : "";
        EXPECT_EQ(active, c.activeButtons);
    }
}

// Disarming by pressing the armed button again keeps the one pending click, while arming a
// different tool discards it.
TEST_F(EditorTest, ArmingDropsPendingPointsAndDisarmingKeepsThem)
{
    editor->addLine();
    editor->mouseDown(10, 20);
    ASSERT_EQ(editor->pendingPoints.count, 1);
    // The second press sets repeat and the third disarms; the point from the first click survives
    // both presses.
    editor->addLine();
    editor->addLine();
    EXPECT_EQ(editor->tool, TOOL_NONE);
    EXPECT_EQ(editor->pendingPoints.count, 1);
    // With no tool the canvas ignores clicks, though it reports them handled.
    EXPECT_TRUE(editor->mouseDown(50, 50));
    EXPECT_EQ(editor->pendingPoints.count, 1);
    // Arming arc from no tool clears the pending list, so the count goes from 1 to 0.
    editor->addArc();
    EXPECT_EQ(editor->pendingPoints.count, 0);
}

TEST_F(EditorTest, ToolButtonClickedOnTheToolBarArmsItsTool)
{
    // The line button lies at (5,5) in the tool bar, which starts at (115,202).
    EXPECT_TRUE(editor->mouseDown(115 + 15, 202 + 15));
    EXPECT_EQ(editor->tool, TOOL_LINE);
    EXPECT_TRUE(editor->lineButton->getActive());
    EXPECT_EQ(editor->pendingPoints.count, 0);
    // A click outside the tool bar makes its buttons inactive; the tool stays armed.
    editor->mouseDown(10, 20);
    EXPECT_FALSE(editor->lineButton->getActive());
    EXPECT_EQ(editor->tool, TOOL_LINE);
    // The click at (10,20) lands on the canvas, so the armed line tool records it as the first
    // pending point.
    EXPECT_EQ(editor->pendingPoints.count, 1);
}

// Builds one train in three steps: a two-click line, then a one-click arc and a one-click spiral,
// each new section starting at the end of the one before.
TEST_F(EditorTest, SectionsFromOneOrTwoClicksWithEachTool)
{
    LETrain* const t = editor->current();
    // Line from two clicks on an empty train: the first click only leaves a point.
    editor->addLine();
    editor->mouseDown(10, 20);
    EXPECT_EQ(t->sections.count, 0);
    EXPECT_EQ(editor->pendingPoints.count, 1);
    editor->mouseDown(100, 20);
    ASSERT_EQ(t->sections.count, 1);
    TrackSection* const line = EditorProbe::sectionAt(t, 0);
    EXPECT_EQ(line->sectionType, SECTION_LINE);
    expectPoint(line->startPosition, 10, 20);
    expectPoint(line->endPosition, 100, 20);
    EXPECT_EQ(editor->tool, TOOL_NONE);
    EXPECT_FALSE(editor->lineButton->getActive());
    EXPECT_EQ(editor->pendingPoints.count, 0);
    EXPECT_EQ(sectionWindows(editor), "l");
    // The line window is filled from the new section, and its end x shows 100 as a whole number.
    EXPECT_STREQ(editor->lineEndXBox->getText(), "100");

    // One click with the arc tool joins a half circle to the line's end, clockwise.
    editor->addArc();
    editor->mouseDown(140, 20);
    ASSERT_EQ(t->sections.count, 2);
    TrackArc* const joined = static_cast<TrackArc*>(EditorProbe::sectionAt(t, 1));
    EXPECT_EQ(joined->sectionType, SECTION_ARC);
    expectPoint(joined->startPosition, 100, 20);
    expectPoint(joined->endPosition, 140, 20);
    // The centre is the midpoint of (100,20) and (140,20), and the radius is half their 40-pixel
    // distance.
    expectPoint(joined->getCentrePosition(), 120, 20);
    EXPECT_NEAR(joined->getRadius(), 20.0, 1e-6);
    EXPECT_EQ(joined->getRotation(), ROTATION_CLOCKWISE);
    EXPECT_EQ(sectionWindows(editor), "a");

    // One click with the spiral tool: the click is the centre of 1.5 clockwise turns.
    editor->addSpiral();
    editor->mouseDown(140, 60);
    ASSERT_EQ(t->sections.count, 3);
    TrackSpiral* const spiral = static_cast<TrackSpiral*>(EditorProbe::sectionAt(t, 2));
    EXPECT_EQ(spiral->sectionType, SECTION_SPIRAL);
    // The spiral starts at the arc's end (140,20) and winds about the click (140,60), 40 pixels
    // below that start.
    expectPoint(spiral->startPosition, 140, 20);
    expectPoint(spiral->getCentrePosition(), 140, 60);
    EXPECT_NEAR(spiral->getNumberOfTurns(), 1.5, 1e-6);
    EXPECT_EQ(spiral->getRotation(), ROTATION_CLOCKWISE);
    // Turns are shown with two decimals, and the newest section becomes current at index 2 of 3.
    EXPECT_STREQ(editor->spiralTurnsBox->getText(), "1.50");
    EXPECT_EQ(editor->currentSectionIndex(), 2);
}

// Each row starts a new train with newTrack and gives two clicks to its tool, so trains 1, 2 and 3
// each hold one section made only from those clicks, while train 0 stays empty.
TEST_F(EditorTest, TwoClickArcsAndSpiralsOnATrainOfTheirOwn)
{
    const struct {
        // arm holds the tool's member function, which press applies to the editor.
        void (LevelEditor::*arm)();
        Point first;
        Point second;
    } cases[] = {
        {&LevelEditor::addArc, Point(20, 100), Point(60, 100)},
        {&LevelEditor::addSpiral, Point(80, 60), Point(80, 100)},
        {&LevelEditor::addArc, Point(30, 30), Point(30, 30)},
    };
    for (const auto& c : cases) {
        editor->newTrack();
        press(c.arm);
        const Point points[] = {c.first, c.second};
        editor->clickAt(points, 2);
        ASSERT_EQ(editor->current()->sections.count, 1);
    }
    TrackArc* const arc = static_cast<TrackArc*>(EditorProbe::sectionAt(editor->trainAt(1), 0));
    // For a two-click arc the first click is the start and the second the end, which puts the
    // centre at their midpoint (40,100) with radius 20.
    expectPoint(arc->startPosition, 20, 100);
    expectPoint(arc->endPosition, 60, 100);
    expectPoint(arc->getCentrePosition(), 40, 100);
    EXPECT_NEAR(arc->getRadius(), 20.0, 1e-6);
    EXPECT_EQ(arc->getRotation(), ROTATION_CLOCKWISE);

    TrackSpiral* const spiral =
        static_cast<TrackSpiral*>(EditorProbe::sectionAt(editor->trainAt(2), 0));
    // For a two-click spiral the first click is the start and the second the centre, 40 pixels
    // below it.
    expectPoint(spiral->startPosition, 80, 60);
    expectPoint(spiral->getCentrePosition(), 80, 100);
    EXPECT_NEAR(spiral->getNumberOfTurns(), 1.5, 1e-6);
    EXPECT_EQ(spiral->getRotation(), ROTATION_CLOCKWISE);
    // Three half turns wind in by e^(-0.1 * 3 pi) and end straight below the centre.
    expectPoint(spiral->endPosition, 80.0f,
                static_cast<float>(100.0 + 40.0 * std::exp(-0.3 * PI)), 0.05f);

    TrackArc* const dot = static_cast<TrackArc*>(EditorProbe::sectionAt(editor->trainAt(3), 0));
    // EXPECT_EQ rather than EXPECT_NEAR: two equal points must give a radius of exactly 0.
    EXPECT_EQ(dot->getRadius(), 0.0);
}

TEST_F(EditorTest, RepeatedToolJoinsEveryClickAndClicksAreNotSnapped)
{
    // On a 50-pixel grid every one of these points would move if clicks were snapped, so matching
    // them exactly shows they are not.
    editor->gridSpacingX = 50;
    editor->addLine();
    // The second press sets repeat, so every click after the first adds a line from the previous
    // point: 4 clicks give 3 lines.
    editor->addLine();
    const Point points[] = {Point(10, 20), Point(33, 47), Point(61, 13), Point(97, 99)};
    editor->clickAt(points, 4);
    LETrain* const t = editor->current();
    ASSERT_EQ(t->sections.count, 3);
    // Section i runs from click i to click i + 1, so consecutive sections share their ends.
    for (int i = 0; i < 3; i++) {
        TrackSection* const s = EditorProbe::sectionAt(t, i);
        expectPoint(s->startPosition, points[i].x, points[i].y);
        expectPoint(s->endPosition, points[i + 1].x, points[i + 1].y);
    }
    EXPECT_EQ(editor->tool, TOOL_LINE);
    EXPECT_TRUE(editor->repeatTool);
    // A third press disarms the tool even in repeat mode.
    editor->addLine();
    EXPECT_EQ(editor->tool, TOOL_NONE);
}

TEST_F(EditorTest, ClicksOnPropertyWindowsWorkControlsElseAddPoints)
{
    editor->addLine();
    // The train window's carriage box at (120,20) inside the window at (159,0).
    editor->mouseDown(159 + 125, 25);
    EXPECT_TRUE(editor->trainCarriageNumBox->getActive());
    EXPECT_EQ(editor->pendingPoints.count, 0);
    // Its title row holds no control: the point goes under the window.
    editor->mouseDown(159 + 60, 3);
    // The point is kept in screen coordinates, (219,3), not relative to the window.
    ASSERT_EQ(editor->pendingPoints.count, 1);
    expectPoint(editor->pendingPoints.head->data, 219, 3);
}

TEST_F(EditorTest, CurrentSectionIsHighlightedAndTheOthersWearTheirTrainColour)
{
    drawLine(Point(10, 20), Point(100, 20));
    extendWith(&LevelEditor::addLine, Point(100, 80));
    LETrain* const t = editor->current();
    TrackSection* const first = EditorProbe::sectionAt(t, 0);
    TrackSection* const second = EditorProbe::sectionAt(t, 1);
    // After the two sections are built the second is current, so it takes the highlight while the
    // first wears its train's colour.
    EXPECT_EQ(second->colour, highlight());
    EXPECT_EQ(first->colour, t->colour);
    // Drawing caches the section; recolouring drops the cache.
    editor->draw(surface);
    // ASSERT, because the later nullptr check only means something once a cached drawing exists.
    ASSERT_NE(first->cachedSurface, nullptr);
    // Stepping back moves the highlight to the first section, and its recolouring clears its
    // cached drawing so the next draw repaints it.
    editor->previousTrackSection();
    EXPECT_EQ(first->colour, highlight());
    EXPECT_EQ(first->cachedSurface, nullptr);
    EXPECT_EQ(second->colour, t->colour);
}

TEST_F(EditorTest, NavigationAcrossSectionsAndTrains)
{
    drawLine(Point(10, 20), Point(50, 20));
    extendWith(&LevelEditor::addArc, Point(90, 20));
    extendWith(&LevelEditor::addSpiral, Point(90, 60));
    editor->newTrack();
    editor->newTrack();
    drawLine(Point(10, 150), Point(60, 150));
    // Trains: 0 (line, arc, spiral), 1 (none), 2 (line); train 2 is current.
    const struct {
        void (LevelEditor::*step)();
        int train;
        int section;
        const char* windows;
        const char* carriages;
    } steps[] = {
        {&LevelEditor::nextTrack, 2, 0, "l", "10"},
        {&LevelEditor::previousTrack, 1, -1, "", "10"},
        {&LevelEditor::previousTrack, 0, 0, "l", "7"},
        {&LevelEditor::previousTrack, 0, 0, "l", "7"},
        {&LevelEditor::nextTrackSection, 0, 1, "a", "7"},
        {&LevelEditor::nextTrackSection, 0, 2, "s", "7"},
        {&LevelEditor::nextTrackSection, 0, 2, "s", "7"},
        {&LevelEditor::previousTrackSection, 0, 1, "a", "7"},
        {&LevelEditor::previousTrackSection, 0, 0, "l", "7"},
        {&LevelEditor::previousTrackSection, 0, 0, "l", "7"},
        {&LevelEditor::nextTrack, 1, -1, "", "10"},
        {&LevelEditor::nextTrackSection, 1, -1, "", "10"},
        {&LevelEditor::previousTrackSection, 1, -1, "", "10"},
    };
    // The table starts from train 2, but first goes to train 0 and types 7 into its carriage box,
    // so the box text shows whether switching trains refills it.
    editor->previousTrack();
    editor->previousTrack();
    EditorProbe::type(editor->trainCarriageNumBox, "7");
    editor->nextTrack();
    editor->nextTrack();
    int row = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(row++);
        press(s.step);
        EXPECT_EQ(editor->currentTrainIndex(), s.train);
        EXPECT_EQ(editor->currentSectionIndex(), s.section);
        EXPECT_EQ(sectionWindows(editor), s.windows);
        EXPECT_STREQ(editor->trainCarriageNumBox->getText(), s.carriages);
        // Exactly the current section carries the highlight.
        int highlighted = 0;
        for (int t = 0; t < editor->trains.count; t++) {
            LETrain* const train = editor->trainAt(t);
            for (ListNode<TrackSection*>* n = train->sections.head; n; n = n->next) {
                const bool isCurrent = n->data == editor->currentSectionPtr();
                EXPECT_EQ(n->data->colour, isCurrent ? highlight() : train->colour);
                highlighted += n->data->colour == highlight() ? 1 : 0;
            }
        }
        // A train with no current section must carry no highlight at all.
        EXPECT_EQ(highlighted, s.section >= 0 ? 1 : 0);
    }
}

TEST_F(EditorTest, RemovingSectionsTakesTheLastWhicheverIsCurrent)
{
    drawLine(Point(10, 20), Point(50, 20));
    extendWith(&LevelEditor::addLine, Point(90, 20));
    extendWith(&LevelEditor::addLine, Point(90, 60));
    LETrain* const t = editor->current();
    // Two steps back make the first of the three lines current, yet removal still takes the third.
    editor->previousTrackSection();
    editor->previousTrackSection();
    editor->removeTrackSection();
    ASSERT_EQ(t->sections.count, 2);
    EXPECT_EQ(editor->currentSectionIndex(), 1);
    // The remaining last section becomes current and takes the highlight.
    EXPECT_EQ(EditorProbe::sectionAt(t, 1)->colour, highlight());
    EXPECT_EQ(EditorProbe::sectionAt(t, 0)->colour, t->colour);
    // The kept second line still ends at (90,20), which shows that the removed section was the
    // last one, not the current one.
    expectPoint(EditorProbe::sectionAt(t, 1)->endPosition, 90, 20);
    editor->removeTrackSection();
    editor->removeTrackSection();
    EXPECT_EQ(t->sections.count, 0);
    EXPECT_FALSE(editor->currentSection.isValid());
    EXPECT_EQ(sectionWindows(editor), "");
    // Removing from a train with no sections changes nothing.
    editor->removeTrackSection();
    EXPECT_EQ(t->sections.count, 0);
}

// The section and its drawing go with the train: nothing may still point at them
// (AddressSanitizer watches the recolouring that follows).
TEST_F(EditorTest, RemovingTheOnlyTrainLeavesANewEmptyOne)
{
    drawLine(Point(10, 20), Point(100, 20));
    // The draw gives the section a cached drawing, which goes together with the train on removal.
    editor->draw(surface);
    EditorProbe::type(editor->trainCarriageNumBox, "42");
    // Removing the only train leaves a new default train, and the boxes are refilled with the
    // defaults instead of keeping 42.
    editor->removeTrack();
    ASSERT_EQ(editor->trains.count, 1);
    EXPECT_EQ(editor->current()->sections.count, 0);
    EXPECT_FALSE(editor->currentSection.isValid());
    EXPECT_EQ(trainTexts(editor), "10 3 1.00 1 1 1 0 0");
    EXPECT_EQ(sectionWindows(editor), "");
    // Removing the new empty train replaces it too: the settings typed into it go.
    EditorProbe::type(editor->trainCarriageNumBox, "42");
    const LETrain* const emptied = editor->current();
    // The ASSERT confirms that the typed text reached the model first, so the later 10 proves a
    // replacement rather than a box that was never applied.
    ASSERT_EQ(emptied->carriageNum, 42);
    editor->removeTrack();
    // Navigation and drawing after the removal touch sections and colours again; these are the
    // accesses AddressSanitizer watches.
    editor->nextTrackSection();
    editor->draw(surface);
    ASSERT_EQ(editor->trains.count, 1);
    EXPECT_EQ(editor->current()->carriageNum, 10);
    EXPECT_EQ(trainTexts(editor), "10 3 1.00 1 1 1 0 0");
}

TEST_F(EditorTest, RemovingTheLastOfSeveralTrainsMakesTheFirstCurrent)
{
    drawLine(Point(10, 20), Point(100, 20));
    editor->newTrack();
    drawLine(Point(10, 60), Point(100, 60));
    // With two trains and the second current, removal leaves one train and moves to train 0 with
    // its first section selected and highlighted.
    editor->removeTrack();
    ASSERT_EQ(editor->trains.count, 1);
    EXPECT_EQ(editor->currentTrainIndex(), 0);
    EXPECT_EQ(editor->currentSectionIndex(), 0);
    EXPECT_EQ(editor->currentSectionPtr()->colour, highlight());
    EXPECT_EQ(sectionWindows(editor), "l");
    // Removing a middle train makes the one after it current.
    editor->newTrack();
    editor->newTrack();
    editor->previousTrack();
    editor->removeTrack();
    EXPECT_EQ(editor->trains.count, 2);
    EXPECT_EQ(editor->currentTrainIndex(), 1);
}

// Rows: the box, the typed text, and what the model then holds.
TEST_F(EditorTest, CannonGridAndTrainHandlersClampWhatIsTyped)
{
    // Exactly one of decimal and whole points at the model field. The colour count is clamped to
    // 2..5, with empty text giving 2 and a number too large for int giving 5. Bullet speed is
    // clamped to 1..50, yet 0 stays 0; INF gives 50, and -INF and NAN give 1. Reload time and
    // bombs stop at 0, and the grid spacing is kept in 1..200. Trailing junk, a leading space and
    // a plus sign are read as the number they carry.
    const struct {
        TextBox* box;
        const char* text;
        const double* decimal;
        const int* whole;
        double expected;
    } cases[] = {
        {editor->cannonColourNumBox, "7", nullptr, &editor->cannonColourNum, 5},
        {editor->cannonColourNumBox, "1", nullptr, &editor->cannonColourNum, 2},
        {editor->cannonColourNumBox, "", nullptr, &editor->cannonColourNum, 2},
        {editor->cannonColourNumBox, "4", nullptr, &editor->cannonColourNum, 4},
        {editor->cannonColourNumBox, "99999999999999999999", nullptr, &editor->cannonColourNum, 5},
        {editor->cannonSpeedBox, "-3", &editor->cannonBulletSpeed, nullptr, 1.0},
        {editor->cannonSpeedBox, "75", &editor->cannonBulletSpeed, nullptr, 50.0},
        {editor->cannonSpeedBox, "0", &editor->cannonBulletSpeed, nullptr, 0.0},
        {editor->cannonSpeedBox, "12.5", &editor->cannonBulletSpeed, nullptr, 12.5},
        {editor->cannonSpeedBox, "9E99", &editor->cannonBulletSpeed, nullptr, 50.0},
        {editor->cannonSpeedBox, "INF", &editor->cannonBulletSpeed, nullptr, 50.0},
        {editor->cannonSpeedBox, "-INF", &editor->cannonBulletSpeed, nullptr, 1.0},
        {editor->cannonSpeedBox, "NAN", &editor->cannonBulletSpeed, nullptr, 1.0},
        {editor->cannonReloadTimeBox, "-5", nullptr, &editor->cannonReloadTime, 0},
        {editor->cannonReloadTimeBox, "9999", nullptr, &editor->cannonReloadTime, 9999},
        {editor->cannonSfxBombBox, "-1", nullptr, &editor->cannonSfxBomb, 0},
        {editor->cannonSfxBombBox, "12", nullptr, &editor->cannonSfxBomb, 12},
        {editor->cannonSfxColourBombBox, "3X", nullptr, &editor->cannonSfxColourBomb, 3},
        {editor->cannonSfxRainbowBox, " 2", nullptr, &editor->cannonSfxRainbow, 2},
        {editor->cannonSfxSpeedBox, "+6", nullptr, &editor->cannonSfxSpeed, 6},
        {editor->gridSpacingXBox, "0", nullptr, &editor->gridSpacingX, 1},
        {editor->gridSpacingXBox, "999", nullptr, &editor->gridSpacingX, 200},
        {editor->gridSpacingYBox, "", nullptr, &editor->gridSpacingY, 1},
        {editor->gridSpacingYBox, "-40", nullptr, &editor->gridSpacingY, 1},
        {editor->gridSpacingYBox, "25", nullptr, &editor->gridSpacingY, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EditorProbe::type(c.box, c.text);
        if (c.decimal) {
            // Exact comparison of doubles holds here because 1.0, 50.0, 12.5 and 0.0 are all
            // represented exactly.
            EXPECT_EQ(*c.decimal, c.expected);
        } else {
            EXPECT_EQ(*c.whole, static_cast<int>(c.expected));
        }
        // The box keeps what was typed.
        EXPECT_STREQ(c.box->getText(), c.text);
    }
    // Any one box applies its whole window.
    editor->cannonSpeedBox->setText("20");
    editor->cannonSfxBombBox->setText("4");
    EditorProbe::type(editor->cannonColourNumBox, "3");
    EXPECT_EQ(editor->cannonBulletSpeed, 20.0);
    EXPECT_EQ(editor->cannonSfxBomb, 4);
    // tick sets the grid checkbox as a user would, and clearing it turns showGrid off.
    EditorProbe::tick(editor->showGridBox, false);
    EXPECT_FALSE(editor->showGrid);
}

TEST_F(EditorTest, TrainHandlersTakeCountsSpeedAndAClampedColour)
{
    LETrain* const t = editor->current();
    // Unlike the cannon boxes, the carriage and colour counts are taken unclamped, even negative.
    // An int overflow in the carriage box, or a huge or non-finite speed, is refused and keeps the
    // value from the row before (-4, 1.5), while empty speed text gives 0. Colour components are
    // clamped to 1..255, so a number too large for int in the blue box gives 255 rather than being
    // refused.
    const struct {
        TextBox* box;
        const char* text;
        const char* field;
        double expected;
    } cases[] = {
        {editor->trainCarriageNumBox, "25", "carriages", 25},
        {editor->trainCarriageNumBox, "-4", "carriages", -4},
        {editor->trainCarriageNumBox, "92147483648", "carriages", -4},
        {editor->trainColourNumBox, "4", "colours", 4},
        {editor->trainSpeedBox, "2.25", "speed", 2.25},
        {editor->trainSpeedBox, "", "speed", 0.0},
        {editor->trainSpeedBox, "1.5", "speed", 1.5},
        {editor->trainSpeedBox, "9E99", "speed", 1.5},
        {editor->trainSpeedBox, "INF", "speed", 1.5},
        {editor->trainSpeedBox, "NAN", "speed", 1.5},
        {editor->trainSfxRainbowBox, "2", "rainbow", 2},
        {editor->trainSfxSpeedBox, "3", "speedbubbles", 3},
        {editor->trainRedBox, "0", "red", 1},
        {editor->trainRedBox, "300", "red", 255},
        {editor->trainGreenBox, "-7", "green", 1},
        {editor->trainBlueBox, "128", "blue", 128},
        {editor->trainBlueBox, "99999999999999999999", "blue", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        EditorProbe::type(c.box, c.text);
        // field names the model member to read, and the final else covers blue.
        const std::string field = c.field;
        double actual = 0;
        if (field == "carriages") {
            actual = t->carriageNum;
        } else if (field == "colours") {
            actual = t->colourNum;
        } else if (field == "speed") {
            actual = t->speed;
        } else if (field == "rainbow") {
            actual = t->sfxRainbowNum;
        } else if (field == "speedbubbles") {
            actual = t->sfxSpeedNum;
        } else if (field == "red") {
            actual = t->red;
        } else if (field == "green") {
            actual = t->green;
        } else {
            actual = t->blue;
        }
        // All rows share one train, so their order matters: a refused value is checked against
        // what the row before left.
        EXPECT_EQ(actual, c.expected);
        EXPECT_STREQ(c.box->getText(), c.text);
    }
}

// With the middle section current, a new colour reaches the train and every other section,
// clearing their caches; the current section keeps the highlight until navigation leaves it.
TEST_F(EditorTest, NewColourRecoloursEverySectionButTheCurrentOne)
{
    drawLine(Point(10, 20), Point(50, 20));
    extendWith(&LevelEditor::addLine, Point(90, 20));
    extendWith(&LevelEditor::addLine, Point(90, 60));
    editor->previousTrackSection();
    LETrain* const t = editor->current();
    // The draw gives each section a cached drawing, so the nullptr checks below show which caches
    // were cleared.
    editor->draw(surface);
    editor->trainRedBox->setText("0");
    editor->trainGreenBox->setText("128");
    // Only the blue box is typed, but the whole train window is applied, so the red and green
    // texts set by setText are taken too: 0 clamps to 1 and 300 to 255.
    EditorProbe::type(editor->trainBlueBox, "300");
    EXPECT_EQ(t->red, 1);
    EXPECT_EQ(t->green, 128);
    EXPECT_EQ(t->blue, 255);
    EXPECT_EQ(t->colour, rgb(1, 128, 255));
    for (int i = 0; i < 3; i++) {
        TrackSection* const s = EditorProbe::sectionAt(t, i);
        EXPECT_EQ(s->colour, i == 1 ? highlight() : t->colour);
        if (i != 1) {
            EXPECT_EQ(s->cachedSurface, nullptr);
        }
    }
    editor->nextTrackSection();
    // Leaving the section gives it the new train colour in place of the highlight.
    EXPECT_EQ(EditorProbe::sectionAt(t, 1)->colour, t->colour);
}

// Edits made through a section's window move the joined ends of its neighbours, so the track stays
// continuous.
TEST_F(EditorTest, SectionEditsKeepTheTrackJoined)
{
    drawLine(Point(10, 20), Point(50, 20));
    extendWith(&LevelEditor::addSpiral, Point(50, 60));
    extendWith(&LevelEditor::addLine, Point(200, 200));
    LETrain* const t = editor->current();
    TrackSection* const line = EditorProbe::sectionAt(t, 0);
    TrackSpiral* const spiral = static_cast<TrackSpiral*>(EditorProbe::sectionAt(t, 1));
    TrackSection* const tail = EditorProbe::sectionAt(t, 2);

    // The first line's end moves the spiral's start; its start moves nothing else.
    editor->previousTrackSection();
    editor->previousTrackSection();
    // The x text is only stored by setText and is read when the y box's handler applies the
    // window.
    editor->lineEndXBox->setText("60");
    EditorProbe::type(editor->lineEndYBox, "25");
    expectPoint(line->endPosition, 60, 25);
    expectPoint(spiral->startPosition, 60, 25);
    EditorProbe::type(editor->lineStartXBox, "5");
    expectPoint(line->startPosition, 5, 20);
    // A point too far out for the line's drawing, or one no int can hold, is refused; each
    // row fills both boxes, so no row passes on what the one before left in a box.
    const char* const refused[][2] = {{"2048", "20"}, {"5", "99999999999"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row[0]);
        // Both boxes are refilled on every row, so the start must stay at (5,20) after each row.
        editor->lineStartXBox->setText(row[0]);
        EditorProbe::type(editor->lineStartYBox, row[1]);
        expectPoint(line->startPosition, 5, 20);
    }
    editor->lineStartYBox->setText("20");
    EditorProbe::type(editor->lineStartXBox, "-2047");
    expectPoint(line->startPosition, -2047, 20);
    // Drawing right after the far start is accepted checks that the section still renders.
    editor->draw(surface);
    editor->lineStartXBox->setText("5");
    EditorProbe::type(editor->lineStartYBox, "");
    // Empty y text is taken as 0, unlike a refused value, which leaves the point unchanged.
    expectPoint(line->startPosition, 5, 0);

    // The spiral's turns and centre move the next section's start to its new end.
    editor->nextTrackSection();
    // After the turns change, the tail's start matches the spiral's new end.
    EditorProbe::type(editor->spiralTurnsBox, "2.5");
    EXPECT_NEAR(spiral->getNumberOfTurns(), 2.5, 1e-6);
    expectPoint(tail->startPosition, spiral->endPosition.x, spiral->endPosition.y);
    // INF turns are refused and the count stays at 2.5.
    EditorProbe::type(editor->spiralTurnsBox, "INF");
    EXPECT_NEAR(spiral->getNumberOfTurns(), 2.5, 1e-6);
    editor->spiralCentreXBox->setText("70");
    EditorProbe::type(editor->spiralCentreYBox, "70");
    expectPoint(spiral->getCentrePosition(), 70, 70);
    expectPoint(tail->startPosition, spiral->endPosition.x, spiral->endPosition.y);
    // The start moves the line before it; the rotation moves no neighbour.
    const Point tailStart = tail->startPosition;
    EditorProbe::type(editor->spiralStartXBox, "62");
    // The spiral's start x of 62 moves the line's end to (62,25); y keeps the 25 from the earlier
    // edit.
    expectPoint(line->endPosition, 62, 25);
    EditorProbe::tick(editor->spiralRotationBox, false);
    EXPECT_EQ(spiral->getRotation(), ROTATION_ANTICLOCKWISE);
    expectPoint(line->endPosition, 62, 25);
    // tailStart, saved before the tick, shows that the rotation leaves the next section's start
    // where it was.
    expectPoint(tail->startPosition, tailStart.x, tailStart.y);
    // The radius box is shown but not read.
    const double radius = spiral->getRadius();
    EditorProbe::type(editor->spiralRadiusBox, "5");
    EXPECT_EQ(spiral->getRadius(), radius);
    // The section keeps its highlight through every edit.
    EXPECT_EQ(spiral->colour, highlight());
}

// The ends of every section of the train, in order.
static std::string trackPoints(LETrain* t)
{
    // Each section adds "sx,sy ex,ey " formatted with %g, so whole coordinates print without
    // decimals, e.g. "8000,10 8100,10 ". Comparing the whole string catches a moved end anywhere
    // on the train.
    std::string all;
    for (int i = 0; i < t->sections.count; i++) {
        const TrackSection* const s = EditorProbe::sectionAt(t, i);
        // 128 bytes comfortably hold four %g values, and snprintf cuts off rather than write past
        // the buffer.
        char text[128];
        std::snprintf(text, sizeof(text), "%g,%g %g,%g ", static_cast<double>(s->startPosition.x),
                      static_cast<double>(s->startPosition.y),
                      static_cast<double>(s->endPosition.x),
                      static_cast<double>(s->endPosition.y));
        all += text;
    }
    return all;
}

// Rows of edits that would leave a section, or the neighbour the edit moves, without a
// drawing the game can make: each is refused and the track stays as it was.
TEST_F(EditorTest, EditsThatWouldLeaveASectionUndrawableAreRefused)
{
    // Sections 0 and 1 are lines near x 8000, sections 2 to 4 lead to x 4100 and end in a spiral
    // there, and section 5 is an arc near the origin with radius 20. Section 2 is loaded starting
    // at 8000,10, away from section 1's end, and the rows edit sections 0, 3, 4 and 5.
    tree.write("work/far.xml",
               "<level><trainstations><train><track>"
               "<line startpos=\"8000,10\" endpos=\"8100,10\"/>"
               "<line startpos=\"8100,10\" endpos=\"8100,50\"/>"
               "<line startpos=\"8000,10\" endpos=\"4100,10\"/>"
               "<line startpos=\"4100,10\" endpos=\"4100,50\"/>"
               "<spiral startpos=\"4100,50\" endpos=\"4100,50\" centre=\"4100,90\" "
               "rotation=\"clockwise\"/>"
               "<arc startpos=\"100,100\" endpos=\"140,100\" centre=\"120,100\" "
               "rotation=\"clockwise\"/>"
               "</track></train></trainstations></level>");
    const struct {
        const char* name;
        int section;
        // x and y are pointers to the probe's box members; the radius row has no y and types into
        // x alone.
        TextBox* EditorProbe::*x;
        TextBox* EditorProbe::*y;
        const char* typedX;
        const char* typedY;
    } cases[] = {
        {"line start far from its end", 0, &EditorProbe::lineStartXBox,
         &EditorProbe::lineStartYBox, "-99", "10"},
        {"line start that moves the line before too far", 3, &EditorProbe::lineStartXBox,
         &EditorProbe::lineStartYBox, "10", "10"},
        {"spiral centre far from its start", 4, &EditorProbe::spiralCentreXBox,
         &EditorProbe::spiralCentreYBox, "2047", "2047"},
        {"arc radius too large to draw", 5, &EditorProbe::arcRadiusBox, nullptr, "2047",
         nullptr},
    };
    editor->loadLevel("far.xml");
    LETrain* const t = editor->current();
    ASSERT_EQ(t->sections.count, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Navigate from wherever the previous row left off to this row's section.
        while (editor->currentSectionIndex() > c.section) {
            editor->previousTrackSection();
        }
        while (editor->currentSectionIndex() < c.section) {
            editor->nextTrackSection();
        }
        // Snapshot every section's ends and the arc's radius, because a refused edit must leave
        // the whole train unchanged, not only the edited section.
        const std::string before = trackPoints(t);
        const TrackArc* const arc = static_cast<TrackArc*>(EditorProbe::sectionAt(t, 5));
        const double radius = arc->getRadius();
        if (c.y) {
            (editor->*c.x)->setText(c.typedX);
            EditorProbe::type(editor->*c.y, c.typedY);
        } else {
            EditorProbe::type(editor->*c.x, c.typedX);
        }
        EXPECT_EQ(trackPoints(t), before);
        EXPECT_EQ(arc->getRadius(), radius);
        // Drawing after each refused edit checks that the kept track still renders.
        editor->draw(surface);
    }
}

TEST_F(EditorTest, ArcEditsRadiusRotationAndFlip)
{
    // Builds a line, an arc and a line, then steps back so the arc is current and its window
    // filled.
    drawLine(Point(10, 100), Point(50, 100));
    extendWith(&LevelEditor::addArc, Point(90, 100));
    extendWith(&LevelEditor::addLine, Point(90, 150));
    editor->previousTrackSection();
    LETrain* const t = editor->current();
    TrackArc* const arc = static_cast<TrackArc*>(EditorProbe::sectionAt(t, 1));
    // Radius 20 comes from the 40-pixel chord; the ticked rotation box stands for clockwise and
    // flip starts unticked.
    EXPECT_STREQ(editor->arcRadiusBox->getText(), "20");
    EXPECT_TRUE(editor->arcRotationBox->getChecked());
    EXPECT_FALSE(editor->arcFlipBox->getChecked());

    EditorProbe::type(editor->arcRadiusBox, "30");
    EXPECT_NEAR(arc->getRadius(), 30.0, 1e-6);
    // After the radius change the ends stay at (50,100) and (90,100), still joined to both
    // neighbours.
    expectPoint(arc->startPosition, 50, 100);
    expectPoint(arc->endPosition, 90, 100);
    // The rotation refills no box and moves no neighbour.
    editor->arcRadiusBox->setText("typed");
    EditorProbe::tick(editor->arcRotationBox, false);
    EXPECT_EQ(arc->getRotation(), ROTATION_ANTICLOCKWISE);
    EXPECT_STREQ(editor->arcRadiusBox->getText(), "typed");
    expectPoint(EditorProbe::sectionAt(t, 0)->endPosition, 50, 100);
    expectPoint(EditorProbe::sectionAt(t, 2)->startPosition, 90, 100);
    editor->arcRadiusBox->setText("typed");
    EditorProbe::tick(editor->arcFlipBox, true);
    EXPECT_TRUE(arc->getFlip());
    // Flip, unlike rotation, refills the radius box with the arc's radius as a whole number.
    EXPECT_EQ(std::string(editor->arcRadiusBox->getText()),
              std::to_string(static_cast<int>(arc->getRadius())));
    // End edits move the next section's start, start edits the previous section's end.
    editor->arcEndXBox->setText("95");
    EditorProbe::type(editor->arcEndYBox, "105");
    expectPoint(EditorProbe::sectionAt(t, 2)->startPosition, 95, 105);
    editor->arcStartXBox->setText("45");
    EditorProbe::type(editor->arcStartYBox, "95");
    expectPoint(EditorProbe::sectionAt(t, 0)->endPosition, 45, 95);
    // Handlers of another kind's window leave the arc alone.
    EditorProbe::type(editor->lineStartXBox, "1");
    EditorProbe::type(editor->spiralTurnsBox, "3");
    // The arc's start stays at (45,95) after typing into the line and spiral boxes.
    expectPoint(arc->startPosition, 45, 95);
}

TEST_F(EditorTest, FillersShowLargeCoordinatesInFull)
{
    drawLine(Point(10, 20), Point(100, 20));
    EditorProbe::type(editor->lineEndXBox, "1234");
    EditorProbe::type(editor->lineStartYBox, "-150");
    // With a single section, nextTrackSection keeps it current, and the refilled boxes read back
    // 1234 and -150 in full.
    editor->nextTrackSection();
    EXPECT_STREQ(editor->lineEndXBox->getText(), "1234");
    EXPECT_STREQ(editor->lineStartYBox->getText(), "-150");
}

TEST_F(EditorTest, TogglesShowAndHideTheirWindowsKeepingTheirTexts)
{
    EditorProbe::type(editor->trainSpeedBox, "3.5");
    editor->toggleTrainProps();
    EXPECT_FALSE(editor->trainPropWindow->getVisible());
    // Hiding and showing a window leaves the typed text in its boxes.
    editor->toggleTrainProps();
    EXPECT_TRUE(editor->trainPropWindow->getVisible());
    EXPECT_STREQ(editor->trainSpeedBox->getText(), "3.5");
    editor->toggleCannonProps();
    EXPECT_FALSE(editor->cannonPropWindow->getVisible());
    // The grid window starts hidden, so one toggle shows it.
    editor->toggleGridProps();
    EXPECT_TRUE(editor->gridPropWindow->getVisible());
}

TEST_F(EditorTest, DrawsCanvasGridPointsTracksAndMarkers)
{
    // The train and cannon windows are hidden so the canvas under them can be sampled.
    editor->toggleTrainProps();
    editor->toggleCannonProps();
    drawLine(Point(20, 50), Point(100, 50));
    editor->newTrack();
    drawLine(Point(20, 120), Point(100, 120));
    // The pending point is appended directly, without arming a tool.
    editor->pendingPoints.append(Point(150, 150));
    editor->draw(surface);
    // With spacing 8, (3,3) lies between grid lines while (8,3) and (3,16) lie on them, which is
    // where the second colour is expected.
    EXPECT_EQ(getPixel(surface, 3, 3), rgb(153, 153, 153));
    EXPECT_EQ(getPixel(surface, 8, 3), rgb(153, 102, 102));
    EXPECT_EQ(getPixel(surface, 3, 16), rgb(153, 102, 102));
    // The pending point's circle, open in the middle.
    EXPECT_EQ(getPixel(surface, 153, 150), rgb(51, 51, 51));
    EXPECT_NE(getPixel(surface, 150, 150), rgb(51, 51, 51));
    // The current train's markers are discs, the other train's are outlines.
    EXPECT_EQ(getPixel(surface, 21, 121), rgb(0, 255, 0));
    EXPECT_EQ(getPixel(surface, 99, 121), rgb(255, 0, 0));
    // On the other train green shows 3 pixels from the start at (23,50) but not 1 pixel from it at
    // (21,51), which is the outline.
    EXPECT_EQ(getPixel(surface, 23, 50), rgb(0, 255, 0));
    EXPECT_NE(getPixel(surface, 21, 51), rgb(0, 255, 0));
    // The current section in the highlight colour, the first train's line in its own.
    EXPECT_EQ(getPixel(surface, 60, 120), highlight());
    EXPECT_NE(getPixel(surface, 60, 50), rgb(153, 153, 153));
    EXPECT_NE(getPixel(surface, 60, 50), rgb(153, 102, 102));
    // Without the grid the canvas shows plain.
    EditorProbe::tick(editor->showGridBox, false);
    editor->draw(surface);
    EXPECT_EQ(getPixel(surface, 8, 3), rgb(153, 153, 153));
}

// (1,1,1) maps to pixel 0 on the 16-bit screen, the see-through key of every window
// surface: the train's colour takes the nearest value that shows.
TEST_F(EditorTest, DarkTrainColoursStayVisible)
{
    // This ASSERT stops the test if (1,1,1) does not map to 0 on this surface, since the rest of
    // the test depends on that.
    ASSERT_EQ(SDL_MapRGB(surface->format, 1, 1, 1), 0u);
    LETrain* const t = editor->current();
    // The default train colour (1,1,1) is moved off pixel 0 but stays near black, with components
    // summing to at most 12.
    EXPECT_NE(t->colour, 0u);
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    SDL_GetRGB(t->colour, surface->format, &r, &g, &b);
    EXPECT_LE(r + g + b, 12);
    editor->toggleTrainProps();
    editor->toggleCannonProps();
    drawLine(Point(20, 50), Point(100, 50));
    // newTrack makes train 0 no longer current, so its line is drawn in its train colour instead
    // of the highlight.
    editor->newTrack();
    // Filling white first means a line that was not drawn would leave white at (60,50).
    SDL_FillRect(surface, nullptr, rgb(255, 255, 255));
    editor->draw(surface);
    EXPECT_EQ(getPixel(surface, 60, 50), t->colour);
    // Black is black: only a colour that is not black is moved.
    EXPECT_EQ(LevelEditor::trainPixel(0, 0, 0), 0u);
    // A colour that does not map to 0 passes through unchanged.
    EXPECT_EQ(LevelEditor::trainPixel(200, 10, 10), rgb(200, 10, 10));
}

TEST_F(EditorTest, LoadAndSaveOpenTheFileBox)
{
    // Save and load each push a FileLoadSaveBox over the editor, and the box's load call serves as
    // Ok for both.
    drawLine(Point(10, 20), Point(100, 20));
    editor->save();
    FileLoadSaveBox* box = dynamic_cast<FileLoadSaveBox*>(winman->getTop());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), FILE_SAVE);
    // Two windows on the stack: the editor and the box.
    EXPECT_EQ(winman->getCount(), 2);
    // Ok in the box hands the path to the editor, which saves there.
    box->getFileNameBox()->setText("drawn.xml");
    box->load();
    // The stack is counted only after one frame runs, and by then the box is gone and the file
    // written.
    runFrames(1);
    EXPECT_EQ(winman->getCount(), 1);
    EXPECT_TRUE(fileExists("drawn.xml"));
    ASSERT_NE(editor->fileName, nullptr);
    const std::string remembered = editor->fileName;
    // The editor keeps the full path under the work folder, while the next save box shows only the
    // file name.
    EXPECT_EQ(remembered, tree.work() + "/drawn.xml");
    editor->save();
    box = dynamic_cast<FileLoadSaveBox*>(winman->getTop());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->getFileNameBox()->getText(), "drawn.xml");
    box->cancel();
    runFrames(1);
    editor->load();
    box = dynamic_cast<FileLoadSaveBox*>(winman->getTop());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), FILE_LOAD);
    // The load box starts empty even though a file name is remembered.
    EXPECT_STREQ(box->getFileNameBox()->getText(), "");
}

TEST_F(EditorTest, QuitLeavesForANewMainMenu)
{
    // After one frame the whole stack is replaced by a single new MainMenu.
    editor->quit();
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_NE(dynamic_cast<MainMenu*>(winman->getTop()), nullptr);
}

TEST_F(EditorTest, TheMenusEditorActionReplacesTheStackByTheEditor)
{
    // reset empties the stack so that the menu is the only window before its editor action.
    winman->reset();
    MainMenu* const menu = new MainMenu(surface);
    winman->push(menu);
    menu->levelEditor();
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    LevelEditor* const opened = dynamic_cast<LevelEditor*>(winman->getTop());
    ASSERT_NE(opened, nullptr);
    // Opening the editor leaves no playing file name set.
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
}

// Like the menu's other ways out, the editor action hands over once a frame: a second call
// before the clear takes effect stacks no second editor.
TEST_F(EditorTest, TwoEditorActionsInOneFrameOpenOneEditor)
{
    winman->reset();
    MainMenu* const menu = new MainMenu(surface);
    winman->push(menu);
    menu->levelEditor();
    // The second call comes in the same frame as the first, and one editor is still expected.
    menu->levelEditor();
    runFrames(1);
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_NE(dynamic_cast<LevelEditor*>(winman->getTop()), nullptr);
}

// A desktop's media keys arrive without a symbol, and none of the editor's buttons has an
// access key: such a key must press none of them, Quit and the tools included.
TEST_F(EditorTest, AKeyWithoutASymbolPressesNoToolButton)
{
    // A frame runs first, then the release of a key with SDLK_UNKNOWN is queued, and two frames
    // handle it.
    runFrames(1);
    gamefixture::queueKeyRelease(SDLK_UNKNOWN);
    runFrames(2);
    // Each check stands for one kind of button: Quit would change the stack, a tool button the
    // tool, a new-train action the count, and the toggles the windows.
    ASSERT_EQ(winman->getCount(), 1);
    EXPECT_EQ(winman->getTop(), editor);
    EXPECT_EQ(editor->tool, TOOL_NONE);
    EXPECT_EQ(editor->trains.count, 1);
    EXPECT_TRUE(editor->trainPropWindow->getVisible());
    EXPECT_TRUE(editor->cannonPropWindow->getVisible());
}
