/*
 * Shared helpers for loading XML, checking files, working with pixels and surfaces, computing
 * angles and mapping names to values. loadXMLDocument reads a file through openRegularFile into a
 * bounded buffer with readWholeFile and hands the bytes to libxml2's parser. checkRootNode and
 * searchDocXpath then query the parsed document. The media-layer wrappers and saveScreenshot work
 * on the current video surface, and saveScreenshot writes through writeFileSafely. The name
 * lookups are linear scans over constant tables, and the only state in the file is those tables.
 */
#include "frame/General.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Log.h"
#include "frame/SafeFile.h"

// The whole file as plain bytes (freed with free), or null when it cannot be read or holds
// more than XML_FILE_LIMIT bytes. The buffer starts at the file's own size and grows only
// for a file that grows while it is read, so a small file costs a small buffer.
static char* readWholeFile(const char* path, size_t& size, bool* notRegularFile)
{
    FILE* const file = openRegularFile(path, notRegularFile);
    if (!file) {
        return nullptr;
    }
    // If seeking or ftell fails, expected is not positive and the buffer starts at 4096 bytes.
    long expected = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        expected = std::ftell(file);
    }
    std::rewind(file);
    size_t capacity = 4096;
    // One byte beyond the expected size lets a single fread tell whether the file grew. A 100-byte
    // file gets capacity 101, reads 100 bytes and stops.
    if (expected > 0) {
        capacity = static_cast<size_t>(expected) < XML_FILE_LIMIT
                       ? static_cast<size_t>(expected) + 1 : XML_FILE_LIMIT + 1;
    }
    char* bytes = static_cast<char*>(std::malloc(capacity));
    size = 0;
    while (bytes) {
        size += std::fread(bytes + size, 1, capacity - size, file);
        // A short read means end of file. A buffer of XML_FILE_LIMIT + 1 bytes that fills shows
        // the file is over the limit.
        if (size < capacity || capacity > XML_FILE_LIMIT) {
            break;
        }
        // Doubling is capped at XML_FILE_LIMIT + 1, so the extra byte can still detect a file that
        // is too large.
        const size_t grown = capacity * 2 < XML_FILE_LIMIT + 1 ? capacity * 2 : XML_FILE_LIMIT + 1;
        char* const larger = static_cast<char*>(std::realloc(bytes, grown));
        if (!larger) {
            std::free(bytes);
            bytes = nullptr;
            break;
        }
        bytes = larger;
        capacity = grown;
    }
    // A read error or an over-limit size discards the bytes, so the parser never sees a cut-short
    // file.
    const bool whole = bytes && !std::ferror(file) && size <= XML_FILE_LIMIT;
    std::fclose(file);
    if (!whole) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

// Parsed from the bytes in memory, so nothing is unpacked (the library would inflate a
// compressed file by itself) and nothing past the bound is ever read.
xmlDocPtr loadXMLDocument(const char* path)
{
    XMLFileRead read;
    // The bytes are not kept, so they are freed once parsed.
    return loadXMLDocument(path, &read, false);
}

// read must not be null. Its notRegularFile field is only ever set to true, so the caller chooses
// the starting value.
xmlDocPtr loadXMLDocument(const char* path, XMLFileRead* read, const bool keepBytes)
{
    xmlCheckVersion(20622);
    // This changes libxml2's process-wide default for every later parse.
    xmlKeepBlanksDefault(0);
    size_t size = 0;
    char* const bytes = readWholeFile(path, size, &read->notRegularFile);
    xmlDocPtr doc = nullptr;
    if (bytes) {
        // NONET forbids network fetches. NOERROR and NOWARNING silence the library's own output,
        // leaving the log line below as the only report.
        doc = xmlReadMemory(bytes, static_cast<int>(size), path, nullptr,
                            XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR
                                | XML_PARSE_NOWARNING);
    }
    // With keepBytes, the caller owns the buffer and must free it with free, even when parsing
    // failed.
    if (bytes && keepBytes) {
        read->bytes = bytes;
        read->size = size;
    } else {
        std::free(bytes);
    }
    if (!doc) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "loadXMLDocument failed loading file %s", path);
    }
    return doc;
}

bool checkRootNode(const xmlDocPtr doc, const char* name)
{
    // A null document is reported the same way as one with no root.
    const xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "checkRootNode failed [Empty Document]");
        return false;
    }
    // The comparison is case sensitive.
    if (std::strcmp(reinterpret_cast<const char*>(root->name), name) != 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "checkRootNode failed [root node not %s]", name);
        return false;
    }
    return true;
}

xmlXPathObjectPtr searchDocXpath(const xmlDocPtr doc, const xmlNodePtr node, const char* expression)
{
    const xmlXPathContextPtr context = xmlXPathNewContext(doc);
    if (!context) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "XPath: unable to create new XPath context");
        return nullptr;
    }
    // Setting node makes relative expressions start from the given node.
    context->node = node;
    context->here = node;
    const xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context);
    // Only the context is freed here. The result belongs to the caller.
    xmlXPathFreeContext(context);
    if (!result) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "XPath: unable to evaluate xpath expression \"%s\"", expression);
        return nullptr;
    }
    return result;
}

bool mergeFilename(const char* folder, const char* file, char* out, const size_t outSize)
{
    if (!out || outSize == 0) {
        return false;
    }
    // No separator is added between the parts, so "data/" and "a.xml" give "data/a.xml". A null
    // part counts as empty.
    const int written = std::snprintf(out, outSize, "%s%s", folder ? folder : "", file ? file : "");
    if (written < 0 || static_cast<size_t>(written) >= outSize) {
        // On truncation the output becomes the empty string, so a partial path is never used.
        out[0] = '\0';
        return false;
    }
    return true;
}

// Opened without waiting, so a FIFO is answered at once.
bool fileExist(const char* path)
{
    // True for any path that can be opened for reading, directories included.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

bool isRegularFile(const char* path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

const char* const NOT_A_REGULAR_FILE = "not a regular file";

const char* regularFileProblem(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        // The error text comes from strerror and may be replaced by a later strerror call.
        return std::strerror(errno);
    }
    // null means the path is a regular file.
    return S_ISREG(info.st_mode) ? nullptr : NOT_A_REGULAR_FILE;
}

// Opened without waiting and then checked, so whatever stands under the name when it is
// opened is what is checked; reads then wait as for any file.
FILE* openRegularFile(const char* path, bool* notRegularFile)
{
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info;
    const bool examined = fstat(descriptor, &info) == 0;
    const bool regular = examined && S_ISREG(info.st_mode);
    // If fstat fails, the flag is left alone and null is returned.
    if (examined && !regular && notRegularFile) {
        *notRegularFile = true;
    }
    const int flags = regular ? fcntl(descriptor, F_GETFL) : -1;
    // Reads of a regular file must block again for fread to behave as usual.
    const bool blocking = flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
    FILE* const file = blocking ? fdopen(descriptor, "rb") : nullptr;
    if (!file) {
        // fdopen failed or was skipped, so the descriptor is still this function's to close.
        close(descriptor);
    }
    return file;
}

int stricmp(const char* a, const char* b)
{
    // Letters are compared after uppercasing, and the result is the difference. "abc" against
    // "ABD" gives 'C' - 'D' = -1. A proper prefix sorts first.
    while (*a && *b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) {
            return ca - cb;
        }
        a++;
        b++;
    }
    return std::toupper(static_cast<unsigned char>(*a)) - std::toupper(static_cast<unsigned char>(*b));
}

int compareChars(const void* a, const void* b)
{
    // Takes pointers to char pointers, as qsort passes for an array of strings.
    return stricmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

double quadrantise(const double x, const double y, const bool invertY)
{
    // invertY flips the sign of y, for coordinates where y grows downward.
    const double yy = invertY ? -y : y;
    double v = 0.0;
    if (yy != 0.0 && x != 0.0) {
        // The magnitude of the angle from the x axis. The branches below place it in its quadrant.
        v = std::fabs(std::atan(yy * (1.0 / x)));
    }
    double result = 0.0;
    // On an axis the angle is chosen directly, and the origin gives 0. For example, x 0 with yy
    // negative gives 3 pi / 2.
    if (x == 0.0) {
        result = yy > 0.0 ? M_PI / 2.0 : (yy < 0.0 ? 3.0 * M_PI / 2.0 : 0.0);
    } else if (yy == 0.0) {
        result = x < 0.0 ? M_PI : 0.0;
    } else if (x > 0.0 && yy > 0.0) {
        result = v;
    } else if (x < 0.0 && yy > 0.0) {
        // For x -1 and yy 1, v is pi / 4, giving 3 pi / 4.
        result = M_PI - v;
    } else if (x < 0.0 && yy < 0.0) {
        result = M_PI + v;
    } else {
        result = 2.0 * M_PI - v;
    }
    // The angle is rounded through float precision.
    const double rounded = static_cast<double>(static_cast<float>(result));
    // Just below angle 0 the float nearest 2 pi - v can be the float above 2 pi: that is
    // angle 0 again, and the range stays [0, 2 pi) for every caller comparing with 2 pi.
    return rounded >= 2.0 * M_PI ? 0.0 : rounded;
}

double quadrantise(const Point from, const Point to, const bool invertY)
{
    // The difference is taken in float before widening to double.
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    return quadrantise(static_cast<double>(dx), static_cast<double>(dy), invertY);
}

Uint32 getPixel(SDL_Surface* s, const int x, const int y)
{
    // No bounds are checked, and the surface must be readable at this point. An unsupported byte
    // depth yields 0.
    const int bpp = s->format->BytesPerPixel;
    const Uint8* const p = pixelAddress(s, x, y);
    switch (bpp) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        // Three-byte pixels are assembled with the first byte as the lowest.
        return static_cast<Uint32>(p[0]) | (static_cast<Uint32>(p[1]) << 8)
               | (static_cast<Uint32>(p[2]) << 16);
    case 4:
        return *reinterpret_cast<const Uint32*>(p);
    default:
        return 0;
    }
}

void putPixel(SDL_Surface* s, const int x, const int y, const Uint32 colour)
{
    // Points outside the surface are ignored.
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
        return;
    }
    storePixel(pixelAddress(s, x, y), s->format->BytesPerPixel, colour);
}

SDL_Surface* videoSurface()
{
    return SDL_GetVideoSurface();
}

Uint32 mapRGB(const SDL_PixelFormat* format, const Uint8 r, const Uint8 g, const Uint8 b)
{
    return SDL_MapRGB(format, r, g, b);
}

void getRGB(const Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b)
{
    SDL_GetRGB(pixel, format, r, g, b);
}

bool setColourKey(SDL_Surface* surface, const Uint32 key, const bool runLengthCoded)
{
    const Uint32 flags = SDL_SRCCOLORKEY | (runLengthCoded ? SDL_RLEACCEL : 0);
    // Returns true only when the media layer accepts the key.
    return SDL_SetColorKey(surface, flags, key) == 0;
}

void clearColourKey(SDL_Surface* surface)
{
    // Flags of 0 remove the colour key.
    SDL_SetColorKey(surface, 0, 0);
}

void setSurfaceAlpha(SDL_Surface* surface, const Uint8 alpha)
{
    SDL_SetAlpha(surface, SDL_SRCALPHA, alpha);
}

SDL_Surface* createSurface16(const int width, const int height, const SDL_PixelFormat* format)
{
    return SDL_CreateRGBSurface(0, width, height, 16, format ? format->Rmask : 0,
                                format ? format->Gmask : 0, format ? format->Bmask : 0,
                                format ? format->Amask : 0);
}

// Room for the BMP of any surface: its header, the largest palette and rows of four bytes a
// pixel, each padded to four bytes.
static size_t bmpRoom(const SDL_Surface* surface)
{
    // For a 320 by 240 surface, a row is 1280 bytes, so the room is 54 + 1024 + 307200 = 308278.
    const size_t row = (static_cast<size_t>(surface->w) * 4 + 3) / 4 * 4;
    return 54 + 256 * 4 + row * static_cast<size_t>(surface->h);
}

// The picture is made in memory and written whole by the safe writer, so a card that fills
// half-way leaves no shot cut short or empty: the media layer's file writer does not report
// a failed close, which is where the last buffered bytes are written.
bool saveScreenshot(const char* path)
{
    SDL_Surface* const screen = videoSurface();
    if (!screen || screen->w <= 0 || screen->h <= 0) {
        return false;
    }
    const size_t room = bmpRoom(screen);
    // SDL_RWFromMem takes an int size.
    if (room > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    char* const bytes = static_cast<char*>(std::malloc(room));
    SDL_RWops* const memory = bytes ? SDL_RWFromMem(bytes, static_cast<int>(room)) : nullptr;
    bool saved = memory && SDL_SaveBMP_RW(screen, memory, 0) == 0;
    // The stream position after saving is the number of BMP bytes written.
    const int size = memory ? SDL_RWtell(memory) : 0;
    if (memory) {
        SDL_RWclose(memory);
    }
    // Nothing is written unless the whole picture was built in memory.
    saved = saved && size > 0 && writeFileSafely(path, bytes, static_cast<size_t>(size));
    std::free(bytes);
    return saved;
}

struct NamedValue {
    const char* name;
    int value;
};

// The first exact, case-sensitive match wins. -1 means not found, so every table value must be
// non-negative.
static int findName(const NamedValue* table, const int size, const char* name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < size; i++) {
        if (std::strcmp(table[i].name, name) == 0) {
            return table[i].value;
        }
    }
    return -1;
}

// Compared in this order, as the colour words were always looked up.
static const NamedValue COLOUR_NAMES[] = {
    {"red", COLOUR_RED}, {"yellow", COLOUR_YELLOW}, {"blue", COLOUR_BLUE},
    {"green", COLOUR_GREEN}, {"orange", COLOUR_ORANGE},
};

Colour mapColour(const char* name)
{
    const int found = findName(COLOUR_NAMES, 5, name);
    // An unknown or null name logs a warning and gives red.
    if (found < 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "MapColour: colour %s not found defaulting to red", name ? name : "");
        return COLOUR_RED;
    }
    return static_cast<Colour>(found);
}

static const NamedValue SFX_NAMES[] = {
    {"SFX_RAINBOW", SFX_RAINBOW}, {"SFX_SPEED", SFX_SPEED},
    {"SFX_BOMB", SFX_BOMB}, {"SFX_COLOUR_BOMB", SFX_COLOUR_BOMB},
};

SFX mapSfxResourceID(const char* name)
{
    const int found = findName(SFX_NAMES, 4, name);
    // Unknown names give SFX_NONE without a log entry.
    return found < 0 ? SFX_NONE : static_cast<SFX>(found);
}

static const NamedValue GFX_NAMES[] = {
    {"GFX_BUBBLE_RED", GFX_BUBBLE_RED}, {"GFX_BUBBLE_ORANGE", GFX_BUBBLE_ORANGE},
    {"GFX_BUBBLE_GREEN", GFX_BUBBLE_GREEN}, {"GFX_BUBBLE_BLUE", GFX_BUBBLE_BLUE},
    {"GFX_BUBBLE_YELLOW", GFX_BUBBLE_YELLOW}, {"GFX_BUBBLE_BOMB", GFX_BUBBLE_BOMB},
    {"GFX_BUBBLE_COLOURBOMB", GFX_BUBBLE_COLOURBOMB}, {"GFX_BUBBLE_SPEED", GFX_BUBBLE_SPEED},
    {"GFX_CANNON", GFX_CANNON}, {"GFX_BACKGROUND", GFX_BACKGROUND}, {"GFX_HUD", GFX_HUD},
};

GfxRes mapGfxResourceID(const char* name)
{
    const int found = findName(GFX_NAMES, GFX_COUNT, name);
    if (found < 0) {
        // Unlike colours and sound effects, an unknown graphics name ends the program through die.
        Log::Instance()->die(1, SEVERITY_ERROR, "MapGfxResourceID: gfx resource %s not found dying",
                             name ? name : "");
    }
    return static_cast<GfxRes>(found);
}

static const NamedValue FONT_NAMES[] = {
    {"FONT_DEFAULT_LARGE", FONT_DEFAULT_LARGE}, {"FONT_DEFAULT", FONT_DEFAULT},
    {"FONT_DEFAULT_SMALL", FONT_DEFAULT_SMALL}, {"FONT_SCORE", FONT_SCORE},
    {"FONT_MENU", FONT_MENU}, {"FONT_BUTTON", FONT_BUTTON}, {"FONT_DIALOG", FONT_DIALOG},
};

FontRes mapFontResourceID(const char* name)
{
    // Unknown font names go to die.
    const int found = findName(FONT_NAMES, FONT_COUNT, name);
    if (found < 0) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "mapFontResourceID: font resource %s not found dying", name ? name : "");
    }
    return static_cast<FontRes>(found);
}

static const NamedValue SND_NAMES[] = {
    {"SND_FIREBULLET", SND_FIREBULLET}, {"SND_CANNONMOVE", SND_CANNONMOVE},
    {"SND_CANNONRELOAD", SND_CANNONRELOAD}, {"SND_REMOVEDGROUP", SND_REMOVEDGROUP},
    {"SND_GAMEOVER", SND_GAMEOVER}, {"SND_GAMEWON", SND_GAMEWON}, {"SND_BOMB", SND_BOMB},
    {"SND_COLOURBOMB", SND_COLOURBOMB}, {"SND_CLICK", SND_CLICK},
};

SndRes mapSndResourceID(const char* name)
{
    // Unknown sound names go to die.
    const int found = findName(SND_NAMES, SND_COUNT, name);
    if (found < 0) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "mapSndResourceID: Sound resource %s not found dying", name ? name : "");
    }
    return static_cast<SndRes>(found);
}

static const NamedValue KEY_NAMES[] = {
    {"FIRST", 0}, {"BACKSPACE", 8}, {"TAB", 9}, {"CLEAR", 12}, {"RETURN", 13}, {"PAUSE", 19},
    {"ESCAPE", 27}, {"SPACE", 32}, {"EXCLAIM", 33}, {"DBL QUOTE", 34}, {"HASH", 35},
    {"DOLLAR", 36}, {"AMPERSAND", 38}, {"QUOTE", 39}, {"LEFT PAREN", 40}, {"RIGH TPAREN", 41},
    {"ASTERISK", 42}, {"PLUS", 43}, {"COMMA", 44}, {"MINUS", 45}, {"PERIOD", 46},
    {"SLASH", 47}, {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53},
    {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57}, {"COLON", 58}, {"SEMICOLON", 59},
    {"LESS", 60}, {"EQUALS", 61}, {"GREATER", 62}, {"QUESTION", 63}, {"AT", 64},
    {"LEFT BRACKET", 91}, {"BACKSLASH", 92}, {"RIGHT BRACKET", 93}, {"CARET", 94},
    {"UNDERSCORE", 95}, {"BACKQUOTE", 96}, {"a", 97}, {"b", 98}, {"c", 99}, {"d", 100},
    {"e", 101}, {"f", 102}, {"g", 103}, {"h", 104}, {"i", 105}, {"j", 106}, {"k", 107},
    {"l", 108}, {"m", 109}, {"n", 110}, {"o", 111}, {"p", 112}, {"q", 113}, {"r", 114},
    {"s", 115}, {"t", 116}, {"u", 117}, {"v", 118}, {"w", 119}, {"x", 120}, {"y", 121},
    {"z", 122}, {"DELETE", 127}, {"KEYPAD 0", 256}, {"KEYPAD 1", 257}, {"KEYPAD 2", 258},
    {"KEYPAD 3", 259}, {"KEYPAD 4", 260}, {"KEYPAD 5", 261}, {"KEYPAD 6", 262},
    {"KEYPAD 7", 263}, {"KEYPAD 8", 264}, {"KEYPAD 9", 265}, {"KEYPAD PERIOD", 266},
    {"KEYPAD DIVIDE", 267}, {"KEYPAD MULTIPLY", 268}, {"KEYPAD MINUS", 269},
    {"KEYPAD PLUS", 270}, {"KEYPAD ENTER", 271}, {"KEYPAD EQUALS", 272}, {"UP Arrow", 273},
    {"DOWN Arrow", 274}, {"RIGHT Arrow", 275}, {"LEFT Arrow", 276}, {"INSERT", 277},
    {"HOME", 278}, {"END", 279}, {"PAGE UP", 280}, {"PAGE DOWN", 281}, {"F1", 282},
    {"F2", 283}, {"F3", 284}, {"F4", 285}, {"F5", 286}, {"F6", 287}, {"F7", 288},
    {"F8", 289}, {"F9", 290}, {"F10", 291}, {"F11", 292}, {"F12", 293}, {"F13", 294},
    {"F14", 295}, {"F15", 296},
};

const char* getKeyText(const int key)
{
    // The first entry with this value wins. An unlisted key gives the empty string.
    for (const NamedValue& entry : KEY_NAMES) {
        if (entry.value == key) {
            return entry.name;
        }
    }
    return "";
}

char* duplicateString(const char* text)
{
    // Returns null for null text or a failed allocation. The copy is freed with free.
    if (!text) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    char* const copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}
