#ifndef QUENDREL_LEVELFILE_H
#define QUENDREL_LEVELFILE_H

// The values of the level file, read and written in one place so that every reader (track
// sections, tracks, trains, carriages, cannons, levels, the editor) agrees on them.
//
// Missing values: an attribute that is absent and one whose value is empty are the same
// thing, "missing". What a reader does then (end the process, warn, take a default) is its
// own business; these helpers only say which case it is.
//
// Reading an attribute (node is the element, name the attribute):
//   ValueResult readInteger(node, name, int* out)      VALUE_OK, VALUE_MISSING
//   ValueResult readReal(node, name, double* out)      VALUE_OK, VALUE_MISSING,
//                                                      VALUE_INVALID ("nan", "inf", ...)
//   ValueResult readPoint(node, name, Point* out)      VALUE_OK, VALUE_MISSING,
//                                                      VALUE_IGNORED (no comma),
//                                                      VALUE_INVALID (not finite, or a
//                                                      coordinate beyond MAX_COORDINATE)
//   ValueResult readColour(node, name, RGBColour* out) VALUE_OK, VALUE_MISSING,
//                                                      VALUE_IGNORED (not seven characters)
//   ValueResult readRotation(node, name, Rotation*)    VALUE_OK, VALUE_MISSING,
//                                                      VALUE_INVALID (another word)
// *out is written only on VALUE_OK. Integers outside int's range are clamped to it.
//
// The same rules on a text already in hand (never null; "" is simply an empty value):
//   parseInteger(text), parseReal(text), parsePoint(text, &p), parseColour(text, &c),
//   parseRotation(text, &r).
//
// The raw text, for messages that quote it ("Incorrect value [%s]"):
//   AttributeText word(node, "rotation");  word.missing(), word.text() ("" when missing).
//   The object frees the library's copy when it goes out of scope.
//
// Elements: isElement(node, name) tests the node's type and exact name; nodeName(node)
// gives its name for messages ("" for null).
//
// Writing (each returns false when the library could not add the attribute):
//   writeText(node, name, text), writeInteger ("%d"), writeReal ("%.2f"),
//   writePoint ("x,y": a whole coordinate as "%d", a fraction as "%.2f", or as "%d" when it
//   rounds to a whole one; NaN and coordinates beyond int are written as before, truncated
//   and clamped), writeColour
//   ("#%02X%02X%02X"), writeRotation ("clockwise", anything else "anticlockwise").
//   Numbers are written in full whatever their size.
//   newChild(parent, name) adds an empty child element; null when it cannot be made.

#include <libxml/tree.h>

#include <SDL/SDL.h>

#include "frame/Types.h"

namespace LevelFile {

enum ValueResult {
    VALUE_OK = 0,
    VALUE_MISSING = 1,
    VALUE_IGNORED = 2,
    VALUE_INVALID = 3
};

// Level coordinates live on or near a 320x240 screen; anything farther is refused so that
// every pixel position derived from them stays inside 16-bit rectangles.
const float MAX_COORDINATE = 8192.0f;

struct RGBColour {
    RGBColour() : red(0), green(0), blue(0) {}
    RGBColour(Uint8 r, Uint8 g, Uint8 b) : red(r), green(g), blue(b) {}
    Uint8 red;
    Uint8 green;
    Uint8 blue;
};

class AttributeText {
public:
    AttributeText(xmlNodePtr node, const char* name);
    ~AttributeText();
    AttributeText(const AttributeText&) = delete;
    AttributeText& operator=(const AttributeText&) = delete;

    bool missing() const;
    const char* text() const;

private:
    xmlChar* value;
};

int parseInteger(const char* text);
double parseReal(const char* text);
ValueResult parsePoint(const char* text, Point* out);
ValueResult parseColour(const char* text, RGBColour* out);
ValueResult parseRotation(const char* text, Rotation* out);

ValueResult readInteger(xmlNodePtr node, const char* name, int* out);
ValueResult readReal(xmlNodePtr node, const char* name, double* out);
ValueResult readPoint(xmlNodePtr node, const char* name, Point* out);
ValueResult readColour(xmlNodePtr node, const char* name, RGBColour* out);
ValueResult readRotation(xmlNodePtr node, const char* name, Rotation* out);

bool isElement(xmlNodePtr node, const char* name);
const char* nodeName(xmlNodePtr node);

xmlNodePtr newChild(xmlNodePtr parent, const char* name);
bool writeText(xmlNodePtr node, const char* name, const char* text);
bool writeInteger(xmlNodePtr node, const char* name, int value);
bool writeReal(xmlNodePtr node, const char* name, double value);
bool writePoint(xmlNodePtr node, const char* name, Point value);
bool writeColour(xmlNodePtr node, const char* name, RGBColour value);
bool writeRotation(xmlNodePtr node, const char* name, Rotation value);

} // namespace LevelFile

#endif
