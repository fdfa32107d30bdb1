// The editor's floating windows: the main and track tool bars, and the property windows
// whose boxes show the model and write every edit straight back into it.

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/LevelEditor.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/TextBox.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSection.h"
#include "world/TrackSpiral.h"

// The shape of every handler the boxes and buttons call: a member of LevelEditor that takes no
// arguments.
typedef void (LevelEditor::*EditorAction)();

static const Rect SECTION_TITLE(5.0f, 5.0f, 135.0f, 15.0f);
static const Rect WIDE_TITLE(5.0f, 5.0f, 150.0f, 15.0f);
// INT_MAX as a double, 2147483647. readDecimal refuses anything larger in size, and wholePixels
// clamps to it.
static const double MAX_DECIMAL = static_cast<double>(INT_MAX);
// Two points this far out either way still give a line whose drawing can be made.
static const int MAX_TYPED_COORDINATE = TrackSection::MAX_SURFACE_SIDE / 2 - 1;

// ---- Reading the boxes -------------------------------------------------------------------
//
// Whole numbers are read as strtol reads them and decimals as strtod does (blanks, a sign,
// digits; no digits give 0). A number the model cannot hold as a whole int, a decimal that
// is not finite or too large to be a count of pixels, and a coordinate or radius too far
// out for a section's drawing are refused: the value stays as it was. Clamped values go to
// their bound.

static long wholeValue(const TextBox* box)
{
    // errno is cleared so that an ERANGE seen afterwards comes from this strtol alone.
    errno = 0;
    // Without an end pointer, trailing text is ignored. "12ab" reads as 12; "" and "ab" read as 0.
    return std::strtol(box->getText(), nullptr, 10);
}

// The range test matters where long is wider than int: "3000000000" fits a 64-bit long but is
// above INT_MAX, so it is refused. Where long and int match, ERANGE catches it instead.
static bool readWhole(const TextBox* box, int* out)
{
    const long value = wholeValue(box);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

// Out-of-range text needs no errno check: strtol's LONG_MAX or LONG_MIN clamps to the bound like
// any other large value. With bounds 1 and 255, "-7" gives 1 and "300" gives 255.
static int readClamped(const TextBox* box, const int low, const int high)
{
    const long value = wholeValue(box);
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return static_cast<int>(value);
}

// "inf" and "nan" are refused by the finiteness test, and "3e9" by the size test. A refused value
// leaves out untouched.
static bool readDecimal(const TextBox* box, double* out)
{
    const double value = std::strtod(box->getText(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > MAX_DECIMAL) {
        return false;
    }
    *out = value;
    return true;
}

// Read as a whole number, so "12.7" gives 12. Anything beyond MAX_TYPED_COORDINATE either way is
// refused, not clamped.
static bool readCoordinate(const TextBox* box, float* out)
{
    int value = 0;
    if (!readWhole(box, &value)) {
        return false;
    }
    if (value < -MAX_TYPED_COORDINATE || value > MAX_TYPED_COORDINATE) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

// Both coordinates are read before out is written, so a bad y leaves the whole point unchanged,
// including its x.
static bool readPoint(const TextBox* xBox, const TextBox* yBox, Point* out)
{
    Point p;
    if (!readCoordinate(xBox, &p.x) || !readCoordinate(yBox, &p.y)) {
        return false;
    }
    *out = p;
    return true;
}

// field changes only when readWhole accepts the text; otherwise it keeps its old value.
static void assignWhole(const TextBox* box, int* field)
{
    int value = 0;
    if (readWhole(box, &value)) {
        *field = value;
    }
}

// ---- Filling the boxes -------------------------------------------------------------------

// Truncated toward zero; held within int so that no value is cast out of range.
static int wholePixels(const double value)
{
    // NaN shows as 0, 1e10 as INT_MAX, and -3.9 as -3, because the cast truncates toward zero.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= MAX_DECIMAL) {
        return INT_MAX;
    }
    if (value <= -MAX_DECIMAL) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// 32 characters hold any int with its sign.
static void showInt(TextBox* box, const int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    box->setText(text);
}

static void showWhole(TextBox* box, const double value)
{
    showInt(box, wholePixels(value));
}

// Two places, so a speed of 2.5 shows as "2.50". snprintf cuts a longer text to
// TextBox::TEXT_SIZE.
static void showDecimal(TextBox* box, const double value)
{
    char text[TextBox::TEXT_SIZE];
    std::snprintf(text, sizeof(text), "%.2f", value);
    box->setText(text);
}

// Each coordinate is truncated toward zero through wholePixels, so 10.9 shows as 10.
static void showPoint(TextBox* xBox, TextBox* yBox, const Point p)
{
    showWhole(xBox, p.x);
    showWhole(yBox, p.y);
}

// ---- Building the windows ----------------------------------------------------------------

Window* LevelEditor::newPropWindow(SDL_Surface* surface, const Rect r, const bool shown)
{
    // Every property window is non-modal, inner-bevelled and in propWindowColour. The caller still
    // adds it to the editor with addControl.
    Window* const window = new Window(surface, r);
    window->setModal(false);
    window->setBackgroundColour(propWindowColour);
    window->setInnerBevel(true);
    window->setVisible(shown);
    return window;
}

static void addLabel(Window* window, const Rect r, const char* text)
{
    // The label spans the rectangle's two corners.
    Label* const label = new Label(Point(r.x1, r.y1), Point(r.x2, r.y2));
    label->setLabelText(text);
    window->addControl(label);
}

TextBox* LevelEditor::addTextBox(Window* window, const Rect r, const int limit,
                                 const EditorAction change)
{
    // The box starts empty; its handler, bound to this editor, is registered as its change event.
    // The caller fills the text afterwards through a populate method.
    TextBox* const box = new TextBox(r);
    box->setText("");
    box->setTextLimit(limit);
    Callback0<LevelEditor> changed(this, change);
    box->addChangeEvent(changed);
    box->setActiveColour(activeColour);
    box->setInActiveColour(inActiveColour);
    window->addControl(box);
    return box;
}

CheckBox* LevelEditor::addCheckBox(Window* window, const Point p, const EditorAction change)
{
    // Check boxes share the text boxes' active and inactive colours and use a lowered bevel.
    CheckBox* const box = new CheckBox(p);
    Callback0<LevelEditor> changed(this, change);
    box->addChangeEvent(changed);
    box->setActiveColour(activeColour);
    box->setInActiveColour(inActiveColour);
    box->setBevelType(BEVEL_LOWERED);
    window->addControl(box);
    return box;
}

Button* LevelEditor::addPictureButton(Window* window, const Rect r, const char* image,
                                      const EditorAction click)
{
    // The button has no caption; its picture is loaded as the background image.
    Callback0<LevelEditor> clicked(this, click);
    Button* const button = new Button(clicked, "", r);
    button->loadBackgroundImage(image);
    window->addControl(button);
    return button;
}

// A button of the tool bars: 28 pixels square, its left edge at x.
static Rect buttonRect(const float x)
{
    // For example, x = 40 gives 40..68 across and 5..33 down. Buttons set 35 apart leave a 7-pixel
    // gap.
    return Rect(x, 5.0f, x + 28.0f, 33.0f);
}

void LevelEditor::intialiseMainPropWindow(SDL_Surface* surface)
{
    const float h = static_cast<float>(surface->h);
    // This is the bottom-left bar, 110 wide and 38 tall, with load, save and quit at x 5, 40 and
    // 75.
    mainPropWindow = newPropWindow(surface, Rect(0.0f, h - 38.0f, 110.0f, h), true);
    addPictureButton(mainPropWindow, buttonRect(5.0f), "../gfx/leveleditor/load.png",
                     &LevelEditor::load);
    addPictureButton(mainPropWindow, buttonRect(40.0f), "../gfx/leveleditor/save.png",
                     &LevelEditor::save);
    addPictureButton(mainPropWindow, buttonRect(75.0f), "../gfx/leveleditor/quit.png",
                     &LevelEditor::quit);
    addControl(mainPropWindow);
}

void LevelEditor::intialiseTrackPropWindow(SDL_Surface* surface)
{
    const float h = static_cast<float>(surface->h);
    // The track bar starts at 115, 5 pixels right of the main bar's end at 110, and runs to 615
    // along the bottom.
    trackPropWindow =
        newPropWindow(surface, Rect(115.0f, h - 38.0f, 615.0f, h), true);
    Window* const bar = trackPropWindow;
    // Only the three tool buttons are kept in fields and given an active image; the other buttons
    // are not referenced after they are made.
    lineButton = addPictureButton(bar, buttonRect(5.0f), "../gfx/leveleditor/line.png",
                                  &LevelEditor::addLine);
    lineButton->loadActiveBackgroundImage("../gfx/leveleditor/line-a.png");
    arcButton = addPictureButton(bar, buttonRect(40.0f), "../gfx/leveleditor/arc.png",
                                 &LevelEditor::addArc);
    arcButton->loadActiveBackgroundImage("../gfx/leveleditor/arc-a.png");
    spiralButton = addPictureButton(bar, buttonRect(75.0f), "../gfx/leveleditor/spiral.png",
                                    &LevelEditor::addSpiral);
    spiralButton->loadActiveBackgroundImage("../gfx/leveleditor/spiral-a.png");
    // Wider steps of 45 between some x values (120, 165, 245, 395) split the bar into groups:
    // section, track, and the three window toggles.
    const struct {
        float x;
        const char* image;
        EditorAction click;
    } others[] = {
        {120.0f, "../gfx/leveleditor/removetracksection.png", &LevelEditor::removeTrackSection},
        {165.0f, "../gfx/leveleditor/previoustracksection.png",
         &LevelEditor::previousTrackSection},
        {200.0f, "../gfx/leveleditor/nexttracksection.png", &LevelEditor::nextTrackSection},
        {245.0f, "../gfx/leveleditor/newtrack.png", &LevelEditor::newTrack},
        {280.0f, "../gfx/leveleditor/removetrack.png", &LevelEditor::removeTrack},
        {315.0f, "../gfx/leveleditor/previoustrack.png", &LevelEditor::previousTrack},
        {350.0f, "../gfx/leveleditor/nexttrack.png", &LevelEditor::nextTrack},
        {395.0f, "../gfx/leveleditor/trainprops.png", &LevelEditor::toggleTrainProps},
        {430.0f, "../gfx/leveleditor/cannonprops.png", &LevelEditor::toggleCannonProps},
        {465.0f, "../gfx/leveleditor/gridprops.png", &LevelEditor::toggleGridProps},
    };
    for (const auto& other : others) {
        addPictureButton(bar, buttonRect(other.x), other.image, other.click);
    }
    addControl(trackPropWindow);
}

void LevelEditor::intialiseTrainPropWindow(SDL_Surface* surface)
{
    const float w = static_cast<float>(surface->w);
    Window* const window =
        newPropWindow(surface, Rect(w - 161.0f, 0.0f, w - 1.0f, 190.0f), true);
    trainPropWindow = window;
    addLabel(window, WIDE_TITLE, "TRAIN PROPERTIES");
    const EditorAction props = &LevelEditor::updateTrainProps;
    const EditorAction colour = &LevelEditor::updateTrainColour;
    addLabel(window, Rect(5, 20, 120, 30), "Carriage Num:");
    trainCarriageNumBox = addTextBox(window, Rect(120, 20, 155, 34), 3, props);
    addLabel(window, Rect(5, 35, 120, 45), "Num of Colours:");
    trainColourNumBox = addTextBox(window, Rect(120, 35, 155, 49), 3, props);
    addLabel(window, Rect(5, 50, 120, 60), "Speed:");
    trainSpeedBox = addTextBox(window, Rect(120, 50, 155, 64), 5, props);
    addLabel(window, Rect(5, 65, 120, 75), "Colour (R,G,B):");
    // The three colour boxes share one row below their label: red at 44, green at 82 and blue at
    // 120. Each calls updateTrainColour rather than updateTrainProps.
    trainBlueBox = addTextBox(window, Rect(120, 80, 155, 94), 5, colour);
    trainGreenBox = addTextBox(window, Rect(82, 80, 117, 94), 5, colour);
    trainRedBox = addTextBox(window, Rect(44, 80, 79, 94), 5, colour);
    addLabel(window, Rect(5, 95, 120, 105), "SFX Rainbow:");
    trainSfxRainbowBox = addTextBox(window, Rect(120, 95, 155, 109), 3, props);
    addLabel(window, Rect(5, 110, 120, 120), "SFX Speed:");
    trainSfxSpeedBox = addTextBox(window, Rect(120, 110, 155, 124), 3, props);
    addControl(window);
}

void LevelEditor::intialiseCannonPropWindow(SDL_Surface* surface)
{
    const float w = static_cast<float>(surface->w);
    Window* const window =
        newPropWindow(surface, Rect(w - 161.0f, 120.0f, w - 1.0f, 310.0f), true);
    cannonPropWindow = window;
    addLabel(window, WIDE_TITLE, "CANNON PROPERTIES");
    const EditorAction props = &LevelEditor::updateCannonProps;
    addLabel(window, Rect(5, 20, 120, 30), "Num of Colours:");
    cannonColourNumBox = addTextBox(window, Rect(120, 20, 155, 34), 3, props);
    addLabel(window, Rect(5, 35, 120, 45), "Speed:");
    cannonSpeedBox = addTextBox(window, Rect(120, 35, 155, 49), 5, props);
    addLabel(window, Rect(5, 50, 120, 60), "Refresh Rate(ms):");
    cannonReloadTimeBox = addTextBox(window, Rect(120, 50, 155, 64), 4, props);
    addLabel(window, Rect(5, 65, 120, 75), "SFX Rainbow:");
    cannonSfxRainbowBox = addTextBox(window, Rect(120, 65, 155, 79), 3, props);
    addLabel(window, Rect(5, 80, 120, 90), "SFX Speed:");
    cannonSfxSpeedBox = addTextBox(window, Rect(120, 80, 155, 94), 3, props);
    addLabel(window, Rect(5, 95, 120, 105), "SFX Bomb:");
    cannonSfxBombBox = addTextBox(window, Rect(120, 95, 155, 109), 3, props);
    addLabel(window, Rect(5, 110, 120, 120), "SFX Colour Bomb:");
    cannonSfxColourBombBox = addTextBox(window, Rect(120, 110, 155, 124), 3, props);
    // This fills the boxes at creation from the cannon fields, so they do not start empty.
    populateCannonPropWindow();
    addControl(window);
}

// Anchored to the bottom-right corner, 145 wide. For example, height 81 on an 800x600 surface
// gives 654..799 across and 519..599 down.
static Rect sectionWindowRect(const SDL_Surface* surface, const float height)
{
    const float w = static_cast<float>(surface->w);
    const float h = static_cast<float>(surface->h);
    return Rect(w - 146.0f, h - height, w - 1.0f, h - 1.0f);
}

void LevelEditor::intialiseLinePropWindow(SDL_Surface* surface)
{
    // The three section windows are created hidden; nothing here shows one.
    Window* const window = newPropWindow(surface, sectionWindowRect(surface, 81.0f), false);
    linePropWindow = window;
    addLabel(window, SECTION_TITLE, "LINE");
    addLabel(window, Rect(5, 20, 70, 30), "Start X,Y:");
    // A limit of 3 characters allows at most "999" or "-99" to be typed, well inside
    // MAX_TYPED_COORDINATE.
    lineStartXBox = addTextBox(window, Rect(70, 20, 98, 34), 3, &LevelEditor::updateLineStartPos);
    lineStartYBox =
        addTextBox(window, Rect(105, 20, 133, 34), 3, &LevelEditor::updateLineStartPos);
    addLabel(window, Rect(5, 35, 70, 45), "End X,Y:");
    lineEndXBox = addTextBox(window, Rect(70, 35, 98, 49), 3, &LevelEditor::updateLineEndPos);
    lineEndYBox = addTextBox(window, Rect(105, 35, 133, 49), 3, &LevelEditor::updateLineEndPos);
    addControl(window);
}

void LevelEditor::intialiseArcPropWindow(SDL_Surface* surface)
{
    Window* const window = newPropWindow(surface, sectionWindowRect(surface, 136.0f), false);
    arcPropWindow = window;
    addLabel(window, SECTION_TITLE, "ARC");
    addLabel(window, Rect(5, 20, 70, 30), "Start X,Y:");
    arcStartXBox = addTextBox(window, Rect(70, 20, 98, 34), 3, &LevelEditor::updateArcStartPos);
    arcStartYBox = addTextBox(window, Rect(105, 20, 133, 34), 3, &LevelEditor::updateArcStartPos);
    addLabel(window, Rect(5, 35, 70, 45), "End X,Y:");
    arcEndXBox = addTextBox(window, Rect(70, 35, 98, 49), 3, &LevelEditor::updateArcEndPos);
    arcEndYBox = addTextBox(window, Rect(105, 35, 133, 49), 3, &LevelEditor::updateArcEndPos);
    addLabel(window, Rect(5, 50, 70, 60), "Radius:");
    arcRadiusBox = addTextBox(window, Rect(70, 50, 98, 64), 3, &LevelEditor::updateArcRadius);
    addLabel(window, Rect(5, 65, 100, 75), "Rotation (CW):");
    arcRotationBox = addCheckBox(window, Point(100, 65), &LevelEditor::updateArcRotation);
    addLabel(window, Rect(5, 80, 100, 90), "Flip:");
    arcFlipBox = addCheckBox(window, Point(100, 80), &LevelEditor::updateArcFlip);
    addControl(window);
}

void LevelEditor::intialiseSpiralPropWindow(SDL_Surface* surface)
{
    Window* const window = newPropWindow(surface, sectionWindowRect(surface, 136.0f), false);
    spiralPropWindow = window;
    addLabel(window, SECTION_TITLE, "SPIRAL");
    const EditorAction start = &LevelEditor::updateSpiralStartPos;
    const EditorAction centre = &LevelEditor::updateSpiralCentrePos;
    addLabel(window, Rect(5, 20, 70, 30), "Start X,Y:");
    spiralStartXBox = addTextBox(window, Rect(70, 20, 98, 34), 3, start);
    spiralStartYBox = addTextBox(window, Rect(105, 20, 133, 34), 3, start);
    addLabel(window, Rect(5, 35, 70, 45), "Centre X,Y:");
    spiralCentreXBox = addTextBox(window, Rect(70, 35, 98, 49), 3, centre);
    spiralCentreYBox = addTextBox(window, Rect(105, 35, 133, 49), 3, centre);
    addLabel(window, Rect(5, 50, 70, 60), "Turns:");
    // The turns box is wider and takes 5 characters, enough for a decimal such as "12.50".
    spiralTurnsBox =
        addTextBox(window, Rect(70, 50, 126, 64), 5, &LevelEditor::updateSpiralNumOfTurns);
    addLabel(window, Rect(5, 65, 70, 75), "Radius:");
    spiralRadiusBox =
        addTextBox(window, Rect(70, 65, 98, 79), 3, &LevelEditor::updateSpiralRadius);
    addLabel(window, Rect(5, 80, 100, 90), "Rotation (CW):");
    spiralRotationBox = addCheckBox(window, Point(100, 80), &LevelEditor::updateSpiralRotation);
    addControl(window);
}

void LevelEditor::intialiseGridPropWindow(SDL_Surface* surface)
{
    // The grid window sits at the top-left, 160 by 95, and starts hidden until toggleGridProps
    // shows it.
    Window* const window =
        newPropWindow(surface, Rect(0.0f, 0.0f, 160.0f, 95.0f), false);
    gridPropWindow = window;
    addLabel(window, WIDE_TITLE, "GRID PROPERTIES");
    const EditorAction grid = &LevelEditor::updateGrid;
    addLabel(window, Rect(5, 20, 120, 30), "Display Grid:");
    showGridBox = addCheckBox(window, Point(120, 20), grid);
    addLabel(window, Rect(5, 35, 120, 45), "X Spacing:");
    gridSpacingXBox = addTextBox(window, Rect(120, 35, 155, 49), 5, grid);
    addLabel(window, Rect(5, 50, 120, 60), "Y Spacing:");
    gridSpacingYBox = addTextBox(window, Rect(120, 50, 155, 64), 5, grid);
    populateGridPropWindow();
    addControl(window);
}

// ---- Fillers -----------------------------------------------------------------------------

static TrackArc* asArc(TrackSection* s)
{
    // Null when there is no current section or it is of another kind. Each handler then returns
    // without touching a section of the wrong type.
    return s && s->sectionType == SECTION_ARC ? static_cast<TrackArc*>(s) : nullptr;
}

static TrackSpiral* asSpiral(TrackSection* s)
{
    return s && s->sectionType == SECTION_SPIRAL ? static_cast<TrackSpiral*>(s) : nullptr;
}

static TrackLine* asLine(TrackSection* s)
{
    return s && s->sectionType == SECTION_LINE ? static_cast<TrackLine*>(s) : nullptr;
}

// ---- Keeping every section drawable -------------------------------------------------------
//
// An edit is made first on copies of the section and of the neighbour it moves. A value
// that would leave either without a drawing the game can make and read back is refused as
// a bad number is: the model keeps its last good value.

// A copy with the shape of the section, for trying an edit on; the caller deletes it.
static TrackSection* trialCopy(const TrackSection* s)
{
    // The arc copy takes start, end, centre and rotation, then its flip. The spiral copy takes
    // start, centre, turns and rotation, then the original's end. Any other kind is copied as a
    // line from its two ends.
    if (s->sectionType == SECTION_ARC) {
        const TrackArc* const arc = static_cast<const TrackArc*>(s);
        TrackArc* const copy =
            new TrackArc(arc->startPosition, arc->endPosition, arc->centre, arc->rotation);
        copy->flip = arc->flip;
        return copy;
    }
    if (s->sectionType == SECTION_SPIRAL) {
        const TrackSpiral* const spiral = static_cast<const TrackSpiral*>(s);
        TrackSpiral* const copy = new TrackSpiral(spiral->startPosition, spiral->centre,
                                                  spiral->numberOfTurns, spiral->rotation);
        copy->setEndPosition(spiral->endPosition);
        return copy;
    }
    return new TrackLine(s->startPosition, s->endPosition);
}

// Whether the neighbour stays drawable with its start (or end) on the point.
static bool neighbourFits(const DListIterator<TrackSection*>& neighbour, const bool start,
                          const Point p)
{
    // A missing neighbour, before the first section or after the last, cannot be spoiled, so it
    // fits.
    if (!neighbour.isValid()) {
        return true;
    }
    TrackSection* const trial = trialCopy(neighbour.current());
    if (start) {
        trial->setStartPosition(p);
    } else {
        trial->setEndPosition(p);
    }
    const bool fits = trial->drawable();
    delete trial;
    return fits;
}

// Whether the edited copy of the current section, and the neighbours it moves, can be
// drawn; frees the copy.
bool LevelEditor::editFits(TrackSection* trial, const bool movesPrevious, const bool movesNext)
{
    // The edited copy must be drawable on its own. Then, only as the flags ask, the previous
    // neighbour is tried with its end on the copy's start, and the next one with its start on the
    // copy's end.
    bool fits = trial->drawable();
    if (fits && movesPrevious) {
        // Copies of the iterator are moved, so currentSection itself stays where it is.
        DListIterator<TrackSection*> before = currentSection;
        before.previous();
        fits = neighbourFits(before, false, trial->startPosition);
    }
    if (fits && movesNext) {
        DListIterator<TrackSection*> after = currentSection;
        after.next();
        fits = neighbourFits(after, true, trial->endPosition);
    }
    // The copy is deleted on every path, so callers must not use it after this call.
    delete trial;
    return fits;
}

// Moving the start also moves the previous section's end, so only that neighbour is tried.
bool LevelEditor::startFits(const Point p)
{
    TrackSection* const trial = trialCopy(section());
    trial->setStartPosition(p);
    return editFits(trial, true, false);
}

// Moving the end also moves the next section's start, so only that neighbour is tried.
bool LevelEditor::endFits(const Point p)
{
    TrackSection* const trial = trialCopy(section());
    trial->setEndPosition(p);
    return editFits(trial, false, true);
}

void LevelEditor::populateTrainPropWindow()
{
    const LETrain* const t = train();
    // With no current train, the boxes keep whatever they showed before.
    if (!t) {
        return;
    }
    showInt(trainCarriageNumBox, t->carriageNum);
    showInt(trainColourNumBox, t->colourNum);
    showDecimal(trainSpeedBox, t->speed);
    showInt(trainRedBox, t->red);
    showInt(trainGreenBox, t->green);
    showInt(trainBlueBox, t->blue);
    showInt(trainSfxRainbowBox, t->sfxRainbowNum);
    showInt(trainSfxSpeedBox, t->sfxSpeedNum);
}

void LevelEditor::populateCannonPropWindow()
{
    showInt(cannonColourNumBox, cannonColourNum);
    showDecimal(cannonSpeedBox, cannonBulletSpeed);
    showInt(cannonReloadTimeBox, cannonReloadTime);
    showInt(cannonSfxRainbowBox, cannonSfxRainbow);
    showInt(cannonSfxSpeedBox, cannonSfxSpeed);
    showInt(cannonSfxBombBox, cannonSfxBomb);
    showInt(cannonSfxColourBombBox, cannonSfxColourBomb);
}

void LevelEditor::populateLinePropWindow()
{
    // If the current section is not a line, the line boxes are left as they were.
    const TrackLine* const line = asLine(section());
    if (!line) {
        return;
    }
    showPoint(lineStartXBox, lineStartYBox, line->startPosition);
    showPoint(lineEndXBox, lineEndYBox, line->endPosition);
}

void LevelEditor::populateArcPropWindow()
{
    const TrackArc* const arc = asArc(section());
    if (!arc) {
        return;
    }
    showPoint(arcStartXBox, arcStartYBox, arc->startPosition);
    showPoint(arcEndXBox, arcEndYBox, arc->endPosition);
    // The radius is shown truncated toward zero, so 39.8 shows as 39.
    showWhole(arcRadiusBox, arc->getRadius());
    arcRotationBox->setChecked(arc->getRotation() == ROTATION_CLOCKWISE);
    arcFlipBox->setChecked(arc->getFlip());
}

void LevelEditor::populateSpiralPropWindow()
{
    const TrackSpiral* const spiral = asSpiral(section());
    if (!spiral) {
        return;
    }
    showPoint(spiralStartXBox, spiralStartYBox, spiral->startPosition);
    showPoint(spiralCentreXBox, spiralCentreYBox, spiral->getCentrePosition());
    showDecimal(spiralTurnsBox, spiral->getNumberOfTurns());
    showWhole(spiralRadiusBox, spiral->getRadius());
    spiralRotationBox->setChecked(spiral->getRotation() == ROTATION_CLOCKWISE);
}

void LevelEditor::populateGridPropWindow()
{
    showGridBox->setChecked(showGrid);
    showInt(gridSpacingXBox, gridSpacingX);
    showInt(gridSpacingYBox, gridSpacingY);
}

// ---- Handlers ----------------------------------------------------------------------------

void LevelEditor::updateTrainProps()
{
    // Each field is read on its own: a bad text in one box leaves just that field as it was. Speed
    // takes any finite decimal within MAX_DECIMAL, unclamped.
    LETrain* const t = train();
    if (!t) {
        return;
    }
    assignWhole(trainCarriageNumBox, &t->carriageNum);
    assignWhole(trainColourNumBox, &t->colourNum);
    readDecimal(trainSpeedBox, &t->speed);
    assignWhole(trainSfxRainbowBox, &t->sfxRainbowNum);
    assignWhole(trainSfxSpeedBox, &t->sfxSpeedNum);
}

// The current section keeps its highlight; it takes the new colour when it stops being
// current.
void LevelEditor::updateTrainColour()
{
    LETrain* const t = train();
    if (!t) {
        return;
    }
    // Each channel is clamped to 1..255, so "0,0,0" gives 1,1,1 and this handler never makes a
    // train black. The boxes keep the typed text.
    const Uint8 red = static_cast<Uint8>(readClamped(trainRedBox, 1, 255));
    const Uint8 green = static_cast<Uint8>(readClamped(trainGreenBox, 1, 255));
    const Uint8 blue = static_cast<Uint8>(readClamped(trainBlueBox, 1, 255));
    setTrainColour(t, red, green, blue);
    // Sections are compared by pointer, so only the current section keeps its highlight colour.
    const TrackSection* const current = section();
    DListIterator<TrackSection*> it(&t->sections);
    for (it.toFirst(); it.isValid(); it.next()) {
        if (it.current() != current) {
            recolour(it.current(), t->colour);
        }
    }
}

// Below 0 the speed becomes 1.0, not 0; a text that is no number at all (NaN) is refused.
static void assignBulletSpeed(const TextBox* box, double* speed)
{
    // For example, "-3" gives 1.0, "80" and "inf" give 50.0, and "nan" leaves the speed as it was.
    const double value = std::strtod(box->getText(), nullptr);
    if (std::isnan(value)) {
        return;
    }
    if (value < 0.0) {
        *speed = 1.0;
    } else if (value > 50.0) {
        *speed = 50.0;
    } else {
        *speed = value;
    }
}

void LevelEditor::updateCannonProps()
{
    // The colour count is held to 2..5, so "7" gives 5. The other counts are held at 0 or above,
    // so "-5" gives 0.
    cannonColourNum = readClamped(cannonColourNumBox, 2, 5);
    assignBulletSpeed(cannonSpeedBox, &cannonBulletSpeed);
    cannonReloadTime = readClamped(cannonReloadTimeBox, 0, INT_MAX);
    cannonSfxRainbow = readClamped(cannonSfxRainbowBox, 0, INT_MAX);
    cannonSfxSpeed = readClamped(cannonSfxSpeedBox, 0, INT_MAX);
    cannonSfxBomb = readClamped(cannonSfxBombBox, 0, INT_MAX);
    cannonSfxColourBomb = readClamped(cannonSfxColourBombBox, 0, INT_MAX);
}

void LevelEditor::updateGrid()
{
    // Spacing is held to 1..200, so a typed 0 gives 1 and the grid never gets a spacing of 0 from
    // these boxes.
    showGrid = showGridBox->getChecked();
    gridSpacingX = readClamped(gridSpacingXBox, 1, 200);
    gridSpacingY = readClamped(gridSpacingYBox, 1, 200);
}

void LevelEditor::updateLineStartPos()
{
    TrackLine* const line = asLine(section());
    Point p;
    // Type, text and fit are checked in that order; any failure leaves the section and its
    // neighbour as they were. Once accepted, the previous section's end follows the new start.
    if (!line || !readPoint(lineStartXBox, lineStartYBox, &p) || !startFits(p)) {
        return;
    }
    line->setStartPosition(p);
    updatePreviousEndPos(p);
}

void LevelEditor::updateLineEndPos()
{
    TrackLine* const line = asLine(section());
    Point p;
    if (!line || !readPoint(lineEndXBox, lineEndYBox, &p) || !endFits(p)) {
        return;
    }
    // The next section's start follows the new end, so the track stays joined.
    line->setEndPosition(p);
    updateNextStartPos(p);
}

void LevelEditor::updateArcStartPos()
{
    TrackArc* const arc = asArc(section());
    Point p;
    if (!arc || !readPoint(arcStartXBox, arcStartYBox, &p) || !startFits(p)) {
        return;
    }
    arc->setStartPosition(p);
    updatePreviousEndPos(p);
}

void LevelEditor::updateArcEndPos()
{
    TrackArc* const arc = asArc(section());
    Point p;
    if (!arc || !readPoint(arcEndXBox, arcEndYBox, &p) || !endFits(p)) {
        return;
    }
    arc->setEndPosition(p);
    updateNextStartPos(p);
}

// The radius is held to the same bound as a typed coordinate. The trial is made with both flags
// false, so neighbours are not checked for a radius edit.
void LevelEditor::updateArcRadius()
{
    TrackArc* const arc = asArc(section());
    int radius = 0;
    if (!arc || !readWhole(arcRadiusBox, &radius)) {
        return;
    }
    if (radius < -MAX_TYPED_COORDINATE || radius > MAX_TYPED_COORDINATE) {
        return;
    }
    TrackArc* const trial = static_cast<TrackArc*>(trialCopy(arc));
    trial->setRadius(static_cast<double>(radius));
    if (!editFits(trial, false, false)) {
        return;
    }
    arc->setRadius(static_cast<double>(radius));
}

void LevelEditor::updateArcRotation()
{
    TrackArc* const arc = asArc(section());
    if (!arc) {
        return;
    }
    // Rotation is applied directly, without a trial copy or a drawability check.
    arc->setRotation(arcRotationBox->getChecked() ? ROTATION_CLOCKWISE : ROTATION_ANTICLOCKWISE);
}

void LevelEditor::updateArcFlip()
{
    TrackArc* const arc = asArc(section());
    if (!arc) {
        return;
    }
    // The flip is tried on a copy first; a refused flip leaves the arc as it was.
    TrackArc* const trial = static_cast<TrackArc*>(trialCopy(arc));
    trial->setFlip(arcFlipBox->getChecked());
    if (editFits(trial, false, false)) {
        arc->setFlip(arcFlipBox->getChecked());
    }
    // The radius box is refreshed whether or not the flip was taken, and shows the arc's radius as
    // it now stands.
    showWhole(arcRadiusBox, arc->getRadius());
}

void LevelEditor::updateSpiralStartPos()
{
    TrackSpiral* const spiral = asSpiral(section());
    Point p;
    if (!spiral || !readPoint(spiralStartXBox, spiralStartYBox, &p) || !startFits(p)) {
        return;
    }
    spiral->setStartPosition(p);
    updatePreviousEndPos(p);
}

void LevelEditor::updateSpiralCentrePos()
{
    TrackSpiral* const spiral = asSpiral(section());
    Point p;
    if (!spiral || !readPoint(spiralCentreXBox, spiralCentreYBox, &p)) {
        return;
    }
    // A new centre can move where the spiral ends, so the trial also tries the next section's
    // start on that end, and the next section then follows the spiral's new end.
    TrackSpiral* const trial = static_cast<TrackSpiral*>(trialCopy(spiral));
    trial->setCentrePosition(p);
    if (!editFits(trial, false, true)) {
        return;
    }
    spiral->setCentrePosition(p);
    updateNextStartPos(spiral->endPosition);
}

void LevelEditor::updateSpiralNumOfTurns()
{
    TrackSpiral* const spiral = asSpiral(section());
    double turns = 0.0;
    if (!spiral || !readDecimal(spiralTurnsBox, &turns)) {
        return;
    }
    TrackSpiral* const trial = static_cast<TrackSpiral*>(trialCopy(spiral));
    // A change in turns moves the end just as the centre does, so the same next-neighbour check
    // and update follow.
    trial->setNumberOfTurns(turns);
    if (!editFits(trial, false, true)) {
        return;
    }
    spiral->setNumberOfTurns(turns);
    updateNextStartPos(spiral->endPosition);
}

// The radius box only shows the spiral's radius; it follows from the start and centre.
void LevelEditor::updateSpiralRadius() {}

void LevelEditor::updateSpiralRotation()
{
    TrackSpiral* const spiral = asSpiral(section());
    if (!spiral) {
        return;
    }
    // Rotation, as for arcs, is set without a trial.
    spiral->setRotation(spiralRotationBox->getChecked() ? ROTATION_CLOCKWISE
                                                        : ROTATION_ANTICLOCKWISE);
}

static void toggle(Window* window)
{
    // Each toggle flips the window's visibility, so a second press hides what the first showed.
    window->setVisible(!window->getVisible());
}

void LevelEditor::toggleTrainProps()
{
    toggle(trainPropWindow);
}

void LevelEditor::toggleCannonProps()
{
    toggle(cannonPropWindow);
}

void LevelEditor::toggleGridProps()
{
    toggle(gridPropWindow);
}
