/*
 * Lets the user draw levels: a list of trains, each owning a list of track sections built from
 * lines, arcs and spirals. A tool is armed from its button, each canvas click adds a pending
 * point, and addTrackSection turns the points into a section appended to the current train. Two
 * iterators, currentTrain and currentSection, choose what is edited: the current section is drawn
 * in yellow and its property window is shown, and each move first gives the old section back its
 * train's colour. draw paints the canvas, the grid, the pending points, every train's sections and
 * end markers, and then the child controls.
 */
#include "editor/LevelEditor.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "frame/General.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/MainMenu.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/FileLoadSaveBox.h"
#include "widgets/Label.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSection.h"
#include "world/TrackSpiral.h"

// Used as the sweep of a full circle when the pending points are drawn.
static const double TWO_PI = 6.28318530717958647692;
// Every spiral drawn with the tool gets this many turns, clockwise.
static const double SPIRAL_TURNS = 1.5;
static const int POINT_RADIUS = 3;
static const int MARKER_RADIUS = 3;

// With no surface every colour maps to 0, so colours made before a surface exists all end up the
// same.
static Uint32 mapped(const SDL_Surface* surface, const Uint8 r, const Uint8 g, const Uint8 b)
{
    return surface ? mapRGB(surface->format, r, g, b) : 0;
}

// Widens to long before multiplying, so the product is computed in long.
static long squared(const int value)
{
    return static_cast<long>(value) * value;
}

// Of the pixel values with a single lowest channel bit set, the one that shows nearest to
// the wanted colour.
static Uint32 nearestVisiblePixel(const SDL_PixelFormat* format, const Uint8 red,
                                  const Uint8 green, const Uint8 blue)
{
    // Only the three colour channels are tried, not alpha; a channel whose mask is 0 is skipped.
    const Uint32 masks[3] = {format->Rmask, format->Gmask, format->Bmask};
    Uint32 best = 0;
    // Starting at LONG_MAX lets the first usable channel win; if all three masks are 0 the result
    // is 0.
    long bestDistance = LONG_MAX;
    for (const Uint32 mask : masks) {
        if (mask == 0) {
            continue;
        }
        // Keeps only the lowest set bit of the mask, e.g. 0x00FF0000 & 0xFF010000 gives
        // 0x00010000, the smallest nonzero value of that channel.
        const Uint32 pixel = mask & (~mask + 1u);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        getRGB(pixel, format, &r, &g, &b);
        // Squared distance in RGB between what that pixel shows and the colour wanted.
        const long d = squared(r - red) + squared(g - green) + squared(b - blue);
        if (d < bestDistance) {
            best = pixel;
            bestDistance = d;
        }
    }
    return best;
}

// The default train: 10 carriages, 3 colours, speed 1. Its colour 1,1,1 may round to pixel 0 on a
// format with few bits per channel, which trainPixel handles.
LETrain* LevelEditor::makeTrain()
{
    LETrain* const t = new LETrain;
    t->carriageNum = 10;
    t->colourNum = 3;
    t->speed = 1.0;
    t->sfxRainbowNum = 0;
    t->sfxSpeedNum = 0;
    setTrainColour(t, 1, 1, 1);
    return t;
}

Uint32 LevelEditor::trainPixel(const Uint8 red, const Uint8 green, const Uint8 blue)
{
    // Gives 0 when there is no video surface yet.
    const SDL_Surface* const video = videoSurface();
    if (!video) {
        return 0;
    }
    const Uint32 pixel = mapRGB(video->format, red, green, blue);
    // A pixel of 0 is kept only when black was asked for. Any other colour that rounds to 0 is
    // replaced by the nearest single-bit pixel, so it stays distinct from 0.
    if (pixel != 0 || (red == 0 && green == 0 && blue == 0)) {
        return pixel;
    }
    return nearestVisiblePixel(video->format, red, green, blue);
}

void LevelEditor::setTrainColour(LETrain* t, const Uint8 red, const Uint8 green, const Uint8 blue)
{
    t->red = red;
    t->green = green;
    t->blue = blue;
    t->colour = trainPixel(red, green, blue);
}

// Deletes the sections the train owns and then the train. The caller must already have taken it
// out of any list that still points to it.
static void deleteTrain(LETrain* t)
{
    DListIterator<TrackSection*> it(&t->sections);
    for (it.toFirst(); it.isValid(); it.next()) {
        delete it.current();
    }
    delete t;
}

LevelEditor::LevelEditor(SDL_Surface* surface)
    : Window(surface, Rect(0.0f, 0.0f, static_cast<float>(surface->w),
                           static_cast<float>(surface->h))),
      fileName(nullptr), statusLabel(nullptr), tool(TOOL_NONE), cannonColourNum(0),
      cannonBulletSpeed(0.0), cannonReloadTime(0), cannonSfxRainbow(0), cannonSfxSpeed(0),
      cannonSfxBomb(0), cannonSfxColourBomb(0), activeColour(0), inActiveColour(0),
      propWindowColour(0), canvasColour(0), currentTrain(&trains), currentSection(),
      linePropWindow(nullptr), lineStartXBox(nullptr), lineStartYBox(nullptr),
      lineEndXBox(nullptr), lineEndYBox(nullptr), arcPropWindow(nullptr),
      arcStartXBox(nullptr), arcStartYBox(nullptr), arcEndXBox(nullptr), arcEndYBox(nullptr),
      arcRadiusBox(nullptr), arcRotationBox(nullptr), arcFlipBox(nullptr),
      spiralPropWindow(nullptr), spiralStartXBox(nullptr), spiralStartYBox(nullptr),
      spiralCentreXBox(nullptr), spiralCentreYBox(nullptr), spiralTurnsBox(nullptr),
      spiralRadiusBox(nullptr), spiralRotationBox(nullptr), cannonPropWindow(nullptr),
      cannonColourNumBox(nullptr), cannonSpeedBox(nullptr), cannonReloadTimeBox(nullptr),
      cannonSfxRainbowBox(nullptr), cannonSfxSpeedBox(nullptr), cannonSfxBombBox(nullptr),
      cannonSfxColourBombBox(nullptr), trainPropWindow(nullptr),
      trainCarriageNumBox(nullptr), trainColourNumBox(nullptr), trainSpeedBox(nullptr),
      trainRedBox(nullptr), trainGreenBox(nullptr), trainBlueBox(nullptr),
      trainSfxRainbowBox(nullptr), trainSfxSpeedBox(nullptr), trackPropWindow(nullptr),
      lineButton(nullptr), arcButton(nullptr), spiralButton(nullptr), repeatTool(false),
      mainPropWindow(nullptr), gridSpacingX(8), gridSpacingY(8), gridColour(0),
      showGrid(true), gridPropWindow(nullptr), gridSpacingXBox(nullptr),
      gridSpacingYBox(nullptr), showGridBox(nullptr)
{
    // Cannon settings are reset before the theme loads; the theme's music is stopped for editing.
    defaultCannon();
    Theme::Instance()->load("", "default");
    Theme::Instance()->stopMusic();

    // Fixed greys for buttons, property windows and canvas, and a reddish grid, each mapped to
    // this surface's format.
    activeColour = mapped(surface, 51, 51, 51);
    inActiveColour = mapped(surface, 153, 153, 153);
    propWindowColour = mapped(surface, 124, 124, 124);
    canvasColour = mapped(surface, 153, 153, 153);
    gridColour = mapped(surface, 153, 102, 102);

    setBackgroundColour(canvasColour);
    setModal(false);
    // The canvas is painted by draw itself, under the tracks.
    setEnabledBackground(false);

    statusLabel = new Label(Point(1.0f, 1.0f), Point(static_cast<float>(surface->w - 2), 10.0f));
    statusLabel->setLabelText("");
    addControl(statusLabel);

    // The property windows are built before clearTrains and newTrack, since newTrack fills the
    // train window.
    intialiseMainPropWindow(surface);
    intialiseTrackPropWindow(surface);
    intialiseTrainPropWindow(surface);
    intialiseCannonPropWindow(surface);
    intialiseLinePropWindow(surface);
    intialiseArcPropWindow(surface);
    intialiseSpiralPropWindow(surface);
    intialiseGridPropWindow(surface);

    // The editor starts with exactly one empty train, current and with no current section.
    clearTrains();
    newTrack();
}

LevelEditor::~LevelEditor()
{
    // Pending points go first, then every train and its sections; fileName is freed with free.
    dropPendingPoints();
    clearTrains();
    std::free(fileName);
}

void LevelEditor::defaultCannon()
{
    cannonColourNum = DEFAULT_CANNON_COLOURS;
    cannonBulletSpeed = 10.0;
    cannonReloadTime = DEFAULT_RELOAD_TIME;
    cannonSfxRainbow = 0;
    cannonSfxSpeed = 0;
    cannonSfxBomb = 0;
    cannonSfxColourBomb = 0;
}

// Null when the iterator is on no node.
LETrain* LevelEditor::train() const
{
    return currentTrain.isValid() ? currentTrain.current() : nullptr;
}

TrackSection* LevelEditor::section() const
{
    return currentSection.isValid() ? currentSection.current() : nullptr;
}

// The cached surface is dropped together with the colour change, so the section is not left
// showing its old colour.
void LevelEditor::recolour(TrackSection* s, const Uint32 newColour)
{
    s->colour = newColour;
    s->dropCachedSurface();
}

void LevelEditor::dropPendingPoints()
{
    // Removes the points one by one until the list is empty.
    while (pendingPoints.count > 0) {
        pendingPoints.removeHead();
    }
}

// The iterators go onto no node first: they must never be left inside a deleted train.
void LevelEditor::deleteTrains(List<LETrain*>* list)
{
    // Each pass deletes the head train's sections and the train, then unlinks the head node.
    while (list->count > 0) {
        deleteTrain(list->head->data);
        list->removeHead();
    }
}

void LevelEditor::clearTrains()
{
    // The section iterator gets no list at all, and the train iterator is put back on the now
    // empty list, on no node.
    currentSection = DListIterator<TrackSection*>();
    currentTrain = DListIterator<LETrain*>(&trains);
    deleteTrains(&trains);
}

Button* LevelEditor::toolButton(const EditorTool t) const
{
    switch (t) {
    case TOOL_LINE:
        return lineButton;
    case TOOL_ARC:
        return arcButton;
    case TOOL_SPIRAL:
        return spiralButton;
    default:
        return nullptr;
    }
}

void LevelEditor::resetMainButtons()
{
    lineButton->setActive(false);
    arcButton->setActive(false);
    spiralButton->setActive(false);
    repeatTool = false;
    tool = TOOL_NONE;
}

// The same button cycles through three states. The first click arms the tool and drops pending
// points, the second sets repeatTool so the tool stays armed after each section, and the third
// disarms it. Clicking a different tool arms that one from scratch.
void LevelEditor::armTool(const EditorTool t, Button* button)
{
    if (tool == t && !repeatTool) {
        repeatTool = true;
        return;
    }
    if (tool == t) {
        resetMainButtons();
        return;
    }
    resetMainButtons();
    button->setActive(true);
    tool = t;
    dropPendingPoints();
}

void LevelEditor::addLine()
{
    armTool(TOOL_LINE, lineButton);
}

void LevelEditor::addArc()
{
    armTool(TOOL_ARC, arcButton);
}

void LevelEditor::addSpiral()
{
    armTool(TOOL_SPIRAL, spiralButton);
}

// Child controls get the click first. A click that reaches the canvas is always reported handled,
// even with no tool armed.
bool LevelEditor::mouseDown(const int x, const int y)
{
    if (Window::mouseDown(x, y)) {
        return true;
    }
    if (tool == TOOL_NONE) {
        return true;
    }
    // Every canvas click is stored, and a section is built at once if the points now allow one.
    pendingPoints.append(Point(static_cast<float>(x), static_cast<float>(y)));
    addTrackSection();
    return true;
}

// An arc drawn with the tool is the half circle over the segment between its ends.
static double halfChord(const Point& start, const Point& end)
{
    // Half the distance between the ends: (0,0) to (6,8) gives 5; ends that coincide give 0.
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float d2 = dx * dx + dy * dy;
    return d2 > 0.0f ? 0.5 * std::sqrt(static_cast<double>(d2)) : 0.0;
}

TrackSection* LevelEditor::buildSection(const Point& first, const Point& second) const
{
    switch (tool) {
    case TOOL_LINE:
        return new TrackLine(first, second);
    case TOOL_ARC:
        // Tool arcs are always clockwise.
        return new TrackArc(first, second, halfChord(first, second), ROTATION_CLOCKWISE);
    case TOOL_SPIRAL:
        return new TrackSpiral(first, second, SPIRAL_TURNS, ROTATION_CLOCKWISE);
    default:
        return nullptr;
    }
}

void LevelEditor::addTrackSection()
{
    LETrain* const t = train();
    if (!t || tool == TOOL_NONE) {
        return;
    }
    Point first;
    Point second;
    // One point continues the train from its last section's end. On an empty train the point stays
    // pending, and the next click builds from the two clicks.
    if (pendingPoints.count == 1) {
        if (t->sections.count == 0) {
            return;
        }
        first = t->sections.tail->data->endPosition;
        second = pendingPoints.head->data;
    } else if (pendingPoints.count == 2) {
        first = pendingPoints.head->data;
        second = pendingPoints.tail->data;
    } else {
        // Three or more points build nothing. Points are always dropped after a build, so that
        // count is never reached here.
        return;
    }
    TrackSection* const s = buildSection(first, second);
    t->sections.append(s);
    dropPendingPoints();
    // Without repeat the tool disarms after a single section.
    if (!repeatTool) {
        Button* const button = toolButton(tool);
        tool = TOOL_NONE;
        button->setActive(false);
    }
    // The old current section gets its train colour back before the new last section becomes
    // current and is highlighted.
    resetTrackSectionColour();
    currentSection = DListIterator<TrackSection*>(&t->sections);
    currentSection.toLast();
    highlightTrackSection();
}

void LevelEditor::highlightTrackSection()
{
    // All three section windows are hidden first, so at most one shows, and none when there is no
    // current section.
    linePropWindow->setVisible(false);
    arcPropWindow->setVisible(false);
    spiralPropWindow->setVisible(false);
    TrackSection* const s = section();
    if (!s) {
        return;
    }
    // The current section is marked in yellow (204,204,0).
    recolour(s, mapped(screenSurface, 204, 204, 0));
    switch (s->sectionType) {
    case SECTION_LINE:
        populateLinePropWindow();
        linePropWindow->setVisible(true);
        break;
    case SECTION_ARC:
        populateArcPropWindow();
        arcPropWindow->setVisible(true);
        break;
    case SECTION_SPIRAL:
        populateSpiralPropWindow();
        spiralPropWindow->setVisible(true);
        break;
    default:
        break;
    }
}

void LevelEditor::resetTrackSectionColour()
{
    TrackSection* const s = section();
    LETrain* const t = train();
    if (s && t) {
        recolour(s, t->colour);
    }
}

void LevelEditor::nextTrackSection()
{
    resetTrackSectionColour();
    // Stops at the last section instead of wrapping around.
    currentSection.next();
    if (!currentSection.isValid()) {
        currentSection.toLast();
    }
    highlightTrackSection();
}

void LevelEditor::previousTrackSection()
{
    resetTrackSectionColour();
    currentSection.previous();
    if (!currentSection.isValid()) {
        currentSection.toFirst();
    }
    highlightTrackSection();
}

// Always removes the train's last section, not the current one, and the new last section becomes
// current.
void LevelEditor::removeTrackSection()
{
    resetTrackSectionColour();
    LETrain* const t = train();
    if (t && t->sections.count > 0) {
        DListIterator<TrackSection*> last(&t->sections);
        last.toLast();
        // The section is deleted through the iterator before its node is unlinked.
        delete last.current();
        t->sections.remove(last);
        currentSection = DListIterator<TrackSection*>(&t->sections);
        currentSection.toLast();
    }
    highlightTrackSection();
}

// The current train's first section becomes current (none when it has none).
void LevelEditor::showCurrentTrain()
{
    // With no current train the iterator has no list, so no section is current.
    LETrain* const t = train();
    currentSection = t ? DListIterator<TrackSection*>(&t->sections)
                       : DListIterator<TrackSection*>();
    currentSection.toFirst();
}

// The new default train is appended and made current. Its section iterator is on its empty list at
// no node, so nothing is highlighted.
void LevelEditor::newTrack()
{
    resetTrackSectionColour();
    LETrain* const t = makeTrain();
    trains.append(t);
    currentTrain = DListIterator<LETrain*>(&trains);
    currentTrain.toLast();
    currentSection = DListIterator<TrackSection*>(&t->sections);
    highlightTrackSection();
    populateTrainPropWindow();
}

void LevelEditor::removeTrack()
{
    LETrain* const t = train();
    if (!t) {
        return;
    }
    // The section iterator is detached before the train and its sections are deleted.
    currentSection = DListIterator<TrackSection*>();
    trains.remove(currentTrain);
    deleteTrain(t);
    // Removing the last train at once makes a fresh one, so the editor never has zero trains.
    if (trains.count == 0) {
        currentTrain = DListIterator<LETrain*>(&trains);
        newTrack();
        return;
    }
    // If the removal leaves the iterator off the list, the first train becomes current.
    if (!currentTrain.isValid()) {
        currentTrain.toFirst();
    }
    showCurrentTrain();
    highlightTrackSection();
    populateTrainPropWindow();
}

void LevelEditor::nextTrack()
{
    resetTrackSectionColour();
    // Stops at the last train rather than wrapping; the new train's first section becomes current.
    currentTrain.next();
    if (!currentTrain.isValid()) {
        currentTrain.toLast();
    }
    populateTrainPropWindow();
    showCurrentTrain();
    highlightTrackSection();
    populateTrainPropWindow();
}

void LevelEditor::previousTrack()
{
    resetTrackSectionColour();
    currentTrain.previous();
    if (!currentTrain.isValid()) {
        currentTrain.toFirst();
    }
    populateTrainPropWindow();
    showCurrentTrain();
    highlightTrackSection();
    populateTrainPropWindow();
}

// Moves the start of the section after the current one to p. Nothing happens when no section is
// current or it is the last.
void LevelEditor::updateNextStartPos(const Point p)
{
    DListIterator<TrackSection*> following = currentSection;
    if (!following.isValid()) {
        return;
    }
    following.next();
    if (following.isValid()) {
        following.current()->setStartPosition(p);
    }
}

void LevelEditor::updatePreviousEndPos(const Point p)
{
    // Moves the end of the section before the current one to p. Nothing happens when no section is
    // current or it is the first.
    DListIterator<TrackSection*> preceding = currentSection;
    if (!preceding.isValid()) {
        return;
    }
    preceding.previous();
    if (preceding.isValid()) {
        preceding.current()->setEndPosition(p);
    }
}

void LevelEditor::drawGrid(SDL_Surface* surface)
{
    Theme* const theme = Theme::Instance();
    const int w = surface->w;
    const int h = surface->h;
    // Lines run at every multiple of the spacing, from the spacing itself up to the last one
    // inside the surface, and stop one pixel short of each edge.
    for (int x = gridSpacingX; x < w; x += gridSpacingX) {
        theme->drawLine(surface, gridColour, x, 1, x, h - 1);
    }
    for (int y = gridSpacingY; y < h; y += gridSpacingY) {
        theme->drawLine(surface, gridColour, 1, y, w - 1, y);
    }
}

// The first section's start in green, the last section's end in red; filled for the
// current train.
static void drawMarkers(SDL_Surface* surface, const SDL_Surface* target, const LETrain* t,
                        const bool current)
{
    // A train with no sections has no markers.
    if (t->sections.count == 0) {
        return;
    }
    Theme* const theme = Theme::Instance();
    const Point start = t->sections.head->data->startPosition;
    const Point end = t->sections.tail->data->endPosition;
    const Uint32 green = mapped(target, 0, 255, 0);
    const Uint32 red = mapped(target, 255, 0, 0);
    if (current) {
        theme->drawDisc(surface, green, start, MARKER_RADIUS);
        theme->drawDisc(surface, red, end, MARKER_RADIUS);
    } else {
        theme->drawCircle(surface, green, start, MARKER_RADIUS);
        theme->drawCircle(surface, red, end, MARKER_RADIUS);
    }
}

void LevelEditor::draw(SDL_Surface* target)
{
    // Everything is painted into the window's own surface; target is used only to map the marker
    // colours and for the child controls.
    SDL_Surface* const surface = windowSurface;
    SDL_FillRect(surface, nullptr, getBackgroundColour());
    if (showGrid) {
        drawGrid(surface);
    }
    Theme* const theme = Theme::Instance();
    DListIterator<Point> point(&pendingPoints);
    for (point.toFirst(); point.isValid(); point.next()) {
        // Each pending point is drawn as a small full circle.
        theme->drawArc(surface, activeColour, point.current(), TWO_PI, 0.0, POINT_RADIUS,
                       ROTATION_CLOCKWISE);
    }
    DListIterator<LETrain*> it(&trains);
    for (it.toFirst(); it.isValid(); it.next()) {
        DListIterator<TrackSection*> s(&it.current()->sections);
        for (s.toFirst(); s.isValid(); s.next()) {
            s.current()->draw(surface);
        }
        // The current train is found by node identity, so only it gets filled markers.
        drawMarkers(surface, target, it.current(), it.node == currentTrain.node);
    }
    Window::draw(target);
}

void LevelEditor::save()
{
    // The file box calls saveLevel with the chosen name and offers the current fileName as the
    // default.
    Callback1<const char*, LevelEditor> chosen(this, &LevelEditor::saveLevel);
    WindowManager::Instance()->push(
        new FileLoadSaveBox(videoSurface(), chosen, FILE_SAVE, fileName));
}

void LevelEditor::load()
{
    Callback1<const char*, LevelEditor> chosen(this, &LevelEditor::loadLevel);
    WindowManager::Instance()->push(
        new FileLoadSaveBox(videoSurface(), chosen, FILE_LOAD, nullptr));
}

void LevelEditor::quit()
{
    // Every window, this editor included, leaves the stack before the main menu is pushed.
    WindowManager::Instance()->clear();
    WindowManager::Instance()->push(new MainMenu(videoSurface()));
}
