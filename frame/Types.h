/*
 * Plain value types and enumerations that the game's parts pass between them: points and
 * rectangles in float screen coordinates, bubble colours and effects, turn and travel directions,
 * level states, log severities and outputs, text alignments, and the indexes of a theme's
 * graphics, fonts and sounds.
 */
#ifndef QUENDREL_TYPES_H
#define QUENDREL_TYPES_H

// Small value types shared by every part of the game.

struct Point {
    Point() : x(0.0f), y(0.0f) {}
    Point(float px, float py) : x(px), y(py) {}
    float x;
    float y;
};

// A screen rectangle by two corners; a widget built from one takes the first corner.
struct Rect {
    Rect() : x1(0.0f), y1(0.0f), x2(0.0f), y2(0.0f) {}
    Rect(float ax, float ay, float bx, float by) : x1(ax), y1(ay), x2(bx), y2(by) {}
    float x1;
    float y1;
    float x2;
    float y2;
};

enum Colour {
    COLOUR_BLUE = 0,
    COLOUR_RED = 1,
    COLOUR_GREEN = 2,
    COLOUR_YELLOW = 3,
    COLOUR_ORANGE = 4
};
// Must equal the number of Colour values (0 to 4), so that any value below it names a colour.
const int NUM_COLOURS = 5;

enum SFX {
    SFX_NONE = 0,
    SFX_RAINBOW = 1,
    SFX_SPEED = 2,
    SFX_BOMB = 3,
    SFX_COLOUR_BOMB = 4
};

enum Rotation {
    ROTATION_CLOCKWISE = 0,
    ROTATION_ANTICLOCKWISE = 1
};

enum Direction {
    DIRECTION_FORWARD = 0,
    DIRECTION_BACKWARD = 1
};

enum LevelState {
    LEVEL_READY = 0,
    LEVEL_PLAYING = 1,
    LEVEL_LOST = 2,
    LEVEL_WON = 3
};

// Ordered from the most severe at 0 to the least at 4.
enum Severity {
    SEVERITY_FATAL = 0,
    SEVERITY_ERROR = 1,
    SEVERITY_WARNING = 2,
    SEVERITY_INFO = 3,
    SEVERITY_DEBUG = 4
};

enum LogLevel {
    LOG_NONE = 0,
    LOG_CONSOLE = 1,
    LOG_FILE = 2
};

// Each *_COUNT closes its list and sizes tables indexed by the values before it, so a new entry
// goes in before it. The bubble graphics keep their own order, so a Colour value is not a GfxRes
// index: blue is 0 in Colour but 3 here.
enum GfxRes {
    GFX_BUBBLE_RED = 0,
    GFX_BUBBLE_ORANGE,
    GFX_BUBBLE_GREEN,
    GFX_BUBBLE_BLUE,
    GFX_BUBBLE_YELLOW,
    GFX_BUBBLE_BOMB,
    GFX_BUBBLE_COLOURBOMB,
    GFX_BUBBLE_SPEED,
    GFX_CANNON,
    GFX_BACKGROUND,
    GFX_HUD,
    GFX_COUNT
};

enum FontRes {
    FONT_DEFAULT_LARGE = 0,
    FONT_DEFAULT,
    FONT_DEFAULT_SMALL,
    FONT_SCORE,
    FONT_MENU,
    FONT_BUTTON,
    FONT_DIALOG,
    FONT_COUNT
};

enum SndRes {
    SND_FIREBULLET = 0,
    SND_CANNONMOVE,
    SND_CANNONRELOAD,
    SND_REMOVEDGROUP,
    SND_GAMEOVER,
    SND_GAMEWON,
    SND_BOMB,
    SND_COLOURBOMB,
    SND_CLICK,
    SND_COUNT
};

enum VerticalAlign {
    VALIGN_TOP = 0,
    VALIGN_CENTRE = 1,
    VALIGN_BOTTOM = 2
};

// Right is 3; the value 2 places a text as left does.
enum HorizontalAlign {
    HALIGN_LEFT = 0,
    HALIGN_CENTRE = 1,
    HALIGN_RIGHT = 3
};

#endif
