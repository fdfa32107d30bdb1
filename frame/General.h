#ifndef QUENDREL_GENERAL_H
#define QUENDREL_GENERAL_H

#include <SDL/SDL.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "frame/Types.h"

// The longest file loadXMLDocument reads, far above any file the game writes or ships.
const size_t XML_FILE_LIMIT = 16 * 1024 * 1024;

// XML documents: blank text between elements is dropped. The caller frees the result.
xmlDocPtr loadXMLDocument(const char* path);
// What loadXMLDocument saw of the file besides the document.
struct XMLFileRead {
    XMLFileRead() : notRegularFile(false), bytes(nullptr), size(0) {}
    // Something other than a regular file (a FIFO, a device, a folder) had the name.
    bool notRegularFile;
    // The bytes as read, whether they parsed or not, when asked for; freed with free.
    char* bytes;
    size_t size;
};
xmlDocPtr loadXMLDocument(const char* path, XMLFileRead* read, bool keepBytes);
bool checkRootNode(xmlDocPtr doc, const char* name);
// Evaluates an expression relative to node; the caller frees the result with
// xmlXPathFreeObject. An expression that matches nothing is no failure.
xmlXPathObjectPtr searchDocXpath(xmlDocPtr doc, xmlNodePtr node, const char* expression);

// Appends file to folder (which carries its own trailing separator) into out, which holds
// outSize bytes. A result that would not fit is refused: out becomes "" and the answer false.
bool mergeFilename(const char* folder, const char* file, char* out, size_t outSize);
// The build defines _FILE_OFFSET_BITS=64: with 32-bit offsets readdir fails (EOVERFLOW)
// wherever a folder's entries need 64-bit offsets or inode numbers, and the game chooser and
// the file box list nothing.
static_assert(sizeof(off_t) == 8, "build with -D_FILE_OFFSET_BITS=64");
bool fileExist(const char* path);
// Whether the path names a regular file (a link is followed). Nothing else is opened for
// reading: a FIFO would hold the game until someone wrote to it.
bool isRegularFile(const char* path);
// The file opened for reading in binary, or null when it cannot be opened or is no regular
// file (then *notRegularFile, when given, is set); the open itself never waits.
FILE* openRegularFile(const char* path, bool* notRegularFile = nullptr);
// The reason a log line gives for a file that is refused because it is none.
extern const char* const NOT_A_REGULAR_FILE;
// Why the path cannot be read as a regular file (a link is followed), for a log line:
// NOT_A_REGULAR_FILE or the system's reason ("No such file or directory"); null when it can.
const char* regularFileProblem(const char* path);
int stricmp(const char* a, const char* b);
int compareChars(const void* a, const void* b);

// Direction angle of a vector in [0, 2pi), reduced to float precision. With invertY the
// angle grows anticlockwise on the screen (whose y axis points down).
double quadrantise(double x, double y, bool invertY);
double quadrantise(Point from, Point to, bool invertY);

Uint32 getPixel(SDL_Surface* s, int x, int y);
// Points outside the surface are skipped, so drawing may run past its edges.
void putPixel(SDL_Surface* s, int x, int y, Uint32 colour);

// The first byte of the pixel at (x, y); the point is not checked.
inline Uint8* pixelAddress(SDL_Surface* s, const int x, const int y)
{
    return static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// Writes a pixel value of bpp bytes (1 to 4, the lowest byte first for 3) at p.
inline void storePixel(Uint8* p, const int bpp, const Uint32 colour)
{
    switch (bpp) {
    case 1:
        *p = static_cast<Uint8>(colour);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(colour);
        break;
    case 3:
        p[0] = static_cast<Uint8>(colour & 0xff);
        p[1] = static_cast<Uint8>((colour >> 8) & 0xff);
        p[2] = static_cast<Uint8>((colour >> 16) & 0xff);
        break;
    case 4:
        *reinterpret_cast<Uint32*>(p) = colour;
        break;
    default:
        break;
    }
}

// Loads an image converted to the screen's pixel format; null when it cannot be loaded.
SDL_Surface* DisplayFormat_IMG_Load(const char* path);

// The surface shown on the display; null before the video mode is set.
SDL_Surface* videoSurface();
// A colour as a pixel value of the format, and a pixel value back as its colour.
Uint32 mapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
void getRGB(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b);
// Pixels of the key are left out when the surface is copied; run-length coded, a copy skips
// them in runs. False when the key could not be set.
bool setColourKey(SDL_Surface* surface, Uint32 key, bool runLengthCoded);
void clearColourKey(SDL_Surface* surface);
// The whole surface is blended over what it is copied on (255 opaque).
void setSurfaceAlpha(SDL_Surface* surface, Uint8 alpha);
// A 16-bit surface with the colour masks of the format (the media layer's own when null);
// null on failure.
SDL_Surface* createSurface16(int width, int height, const SDL_PixelFormat* format);
// Writes the display to a BMP file whole, or leaves no new file there and returns false.
bool saveScreenshot(const char* path);

Colour mapColour(const char* name);
SFX mapSfxResourceID(const char* name);
GfxRes mapGfxResourceID(const char* name);
FontRes mapFontResourceID(const char* name);
SndRes mapSndResourceID(const char* name);

// Display name of a key code; "" for every code outside the name table.
const char* getKeyText(int key);

// Duplicates a string with malloc (freed with free); null stays null.
char* duplicateString(const char* text);

#endif
