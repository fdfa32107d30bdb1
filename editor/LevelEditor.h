#ifndef QUENDREL_LEVELEDITOR_H
#define QUENDREL_LEVELEDITOR_H

#include <SDL/SDL.h>
#include <libxml/tree.h>

#include "frame/List.h"
#include "frame/Log.h"
#include "frame/Types.h"
#include "widgets/Window.h"

class Button;
class CheckBox;
class Label;
class ReadFailure;
class TextBox;
class TrackSection;

// One train being edited. A plain record: whoever makes one fills every field
// (LevelEditor::makeTrain gives the values of a new train).
struct LETrain {
    // In track order, each section's start on the previous one's end; owned.
    List<TrackSection*> sections;
    int carriageNum;
    int colourNum;
    double speed;
    int sfxRainbowNum;
    int sfxSpeedNum;
    Uint8 red;
    Uint8 green;
    Uint8 blue;
    // The pixel value every section of the train but the current one is drawn in.
    Uint32 colour;
};

enum EditorTool {
    TOOL_NONE = 0,
    TOOL_LINE = 1,
    TOOL_ARC = 2,
    TOOL_SPIRAL = 3
};

// The level editor: a full-screen window over which the tracks of a level are drawn
// section by section with the pointer, with floating property windows for the current
// section, the current train, the one cannon and the grid, and load and save through the
// file box. Its model is its own list of trains, independent of the game's level.
class LevelEditor : public Window {
public:
    explicit LevelEditor(SDL_Surface* surface);
    ~LevelEditor() override;

    void draw(SDL_Surface* target) override;
    // Always handled: a click that no property window uses goes to the armed tool.
    bool mouseDown(int x, int y) override;

    // Tool buttons: a first press arms the tool for one section, a second keeps it armed,
    // a third disarms it.
    void addLine();
    void addArc();
    void addSpiral();
    void resetMainButtons();
    void addTrackSection();
    void highlightTrackSection();
    void resetTrackSectionColour();
    void nextTrackSection();
    void previousTrackSection();
    // Removes the train's last section, whichever is current.
    void removeTrackSection();
    void newTrack();
    void removeTrack();
    void nextTrack();
    void previousTrack();
    // Keep the track joined after the current section's ends move.
    void updateNextStartPos(Point p);
    void updatePreviousEndPos(Point p);
    void save();
    void load();
    void quit();
    void drawGrid(SDL_Surface* surface);
    void clearTrains();

    // Property windows.
    void intialiseMainPropWindow(SDL_Surface* surface);
    void intialiseTrackPropWindow(SDL_Surface* surface);
    void intialiseTrainPropWindow(SDL_Surface* surface);
    void intialiseCannonPropWindow(SDL_Surface* surface);
    void intialiseLinePropWindow(SDL_Surface* surface);
    void intialiseArcPropWindow(SDL_Surface* surface);
    void intialiseSpiralPropWindow(SDL_Surface* surface);
    void intialiseGridPropWindow(SDL_Surface* surface);
    void populateTrainPropWindow();
    void populateCannonPropWindow();
    void populateLinePropWindow();
    void populateArcPropWindow();
    void populateSpiralPropWindow();
    void populateGridPropWindow();
    void updateTrainProps();
    void updateTrainColour();
    void updateCannonProps();
    void updateGrid();
    void updateLineStartPos();
    void updateLineEndPos();
    void updateArcStartPos();
    void updateArcEndPos();
    void updateArcRadius();
    void updateArcRotation();
    void updateArcFlip();
    void updateSpiralStartPos();
    void updateSpiralCentrePos();
    void updateSpiralNumOfTurns();
    void updateSpiralRadius();
    void updateSpiralRotation();
    void toggleTrainProps();
    void toggleCannonProps();
    void toggleGridProps();

    // Level files.
    void saveLevel(const char* path);
    void saveCannon(xmlDocPtr doc, xmlNodePtr root);
    void saveTrain(xmlDocPtr doc, xmlNodePtr stations, LETrain& train);
    void saveSFXBubble(xmlDocPtr doc, xmlNodePtr parent, const char* element,
                       const char* type, bool special, int number);
    void loadLevel(const char* path);
    void loadCannon(xmlDocPtr doc, xmlNodePtr cannon);
    // False, with the reason, when a section of the train is one the game cannot read.
    bool loadTrain(xmlDocPtr doc, xmlNodePtr element, LETrain* train, ReadFailure* failure);

    // A train with the values of a new one; the caller owns it.
    static LETrain* makeTrain();
    // The pixel value of a train colour in the video surface's format. A colour that is
    // not black but maps to pixel 0 would be see-through on a window surface, so it takes
    // the nearest pixel value that is not 0.
    static Uint32 trainPixel(Uint8 red, Uint8 green, Uint8 blue);
    static void setTrainColour(LETrain* train, Uint8 red, Uint8 green, Uint8 blue);

    // Where the cannon of every saved level stands: its default spot on the game's screen.
    static const char* const CANNON_POSITION;
    static const int DEFAULT_CANNON_COLOURS = 3;
    static const int DEFAULT_RELOAD_TIME = 600;

protected:
    LETrain* train() const;
    TrackSection* section() const;
    void recolour(TrackSection* s, Uint32 newColour);
    void dropPendingPoints();
    void armTool(EditorTool t, Button* button);
    Button* toolButton(EditorTool t) const;
    TrackSection* buildSection(const Point& first, const Point& second) const;
    void showCurrentTrain();
    void defaultCannon();
    void setStatus(const char* format, ...) QUENDREL_PRINTF(2, 3);
    void rememberFileName(const char* path);
    bool writeDocument(xmlDocPtr doc, const char* path, ReadFailure* failure);
    void failLoad(const char* path, const ReadFailure& failure);
    void loadFirstCannon(xmlDocPtr doc, xmlNodePtr root);
    bool loadTrains(xmlDocPtr doc, xmlNodePtr root, List<LETrain*>* into,
                    ReadFailure* failure);
    void takeTrains(List<LETrain*>* loaded);
    void populateWindows();
    bool editFits(TrackSection* trial, bool movesPrevious, bool movesNext);
    bool startFits(Point p);
    bool endFits(Point p);
    static void deleteTrains(List<LETrain*>* list);
    Window* newPropWindow(SDL_Surface* surface, Rect r, bool shown);
    TextBox* addTextBox(Window* window, Rect r, int limit, void (LevelEditor::*change)());
    CheckBox* addCheckBox(Window* window, Point p, void (LevelEditor::*change)());
    Button* addPictureButton(Window* window, Rect r, const char* image,
                             void (LevelEditor::*click)());

    char* fileName;
    Label* statusLabel;
    EditorTool tool;
    int cannonColourNum;
    double cannonBulletSpeed;
    int cannonReloadTime;
    int cannonSfxRainbow;
    int cannonSfxSpeed;
    int cannonSfxBomb;
    int cannonSfxColourBomb;
    Uint32 activeColour;
    Uint32 inActiveColour;
    Uint32 propWindowColour;
    Uint32 canvasColour;
    List<LETrain*> trains;
    DListIterator<LETrain*> currentTrain;
    DListIterator<TrackSection*> currentSection;
    List<Point> pendingPoints;

    Window* linePropWindow;
    TextBox* lineStartXBox;
    TextBox* lineStartYBox;
    TextBox* lineEndXBox;
    TextBox* lineEndYBox;

    Window* arcPropWindow;
    TextBox* arcStartXBox;
    TextBox* arcStartYBox;
    TextBox* arcEndXBox;
    TextBox* arcEndYBox;
    TextBox* arcRadiusBox;
    CheckBox* arcRotationBox;
    CheckBox* arcFlipBox;

    Window* spiralPropWindow;
    TextBox* spiralStartXBox;
    TextBox* spiralStartYBox;
    TextBox* spiralCentreXBox;
    TextBox* spiralCentreYBox;
    TextBox* spiralTurnsBox;
    TextBox* spiralRadiusBox;
    CheckBox* spiralRotationBox;

    Window* cannonPropWindow;
    TextBox* cannonColourNumBox;
    TextBox* cannonSpeedBox;
    TextBox* cannonReloadTimeBox;
    TextBox* cannonSfxRainbowBox;
    TextBox* cannonSfxSpeedBox;
    TextBox* cannonSfxBombBox;
    TextBox* cannonSfxColourBombBox;

    Window* trainPropWindow;
    TextBox* trainCarriageNumBox;
    TextBox* trainColourNumBox;
    TextBox* trainSpeedBox;
    TextBox* trainRedBox;
    TextBox* trainGreenBox;
    TextBox* trainBlueBox;
    TextBox* trainSfxRainbowBox;
    TextBox* trainSfxSpeedBox;

    Window* trackPropWindow;
    Button* lineButton;
    Button* arcButton;
    Button* spiralButton;
    bool repeatTool;

    Window* mainPropWindow;

    int gridSpacingX;
    int gridSpacingY;
    Uint32 gridColour;
    bool showGrid;
    Window* gridPropWindow;
    TextBox* gridSpacingXBox;
    TextBox* gridSpacingYBox;
    CheckBox* showGridBox;

private:
    LevelEditor(const LevelEditor&) = delete;
    LevelEditor& operator=(const LevelEditor&) = delete;
};

#endif
