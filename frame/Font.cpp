/*
 * Turns one strip image into a bitmap font and draws text with it. The constructor loads the
 * image, copies its path and calls loadFont. loadFont scans the image column by column for runs of
 * non-background pixels and records each run as the next glyph's rectangle, in CHARACTERLIST
 * order. Text is mapped byte by byte through CHARACTERMAPPING, and glyphOf hides any glyph the
 * scan did not reach. textWidth and drawText advance by the same amount (glyph width plus one
 * pixel, or the space width), so the width used for alignment is the width that is drawn.
 */
#include "frame/Font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"

const char CHARACTERLIST[GLYPH_COUNT + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "!\"o$%^&*()_+-=[]{};'#:@~\\/|?,.<>";

// Read only through getCharacterIndex, which casts the byte to unsigned char, so every byte value
// has an entry here.
const int CHARACTERMAPPING[256] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 62, 63, 82, 65, 66, 68, 81, 70, 71, 69, 73, 90, 74, 91, 87,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 83, 80, 92, 75, 93, 89,
    84, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 76, 86, 77, 67, 72,
    -1, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 78, 88, 79, 85, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// The glyph whose width a space takes.
static const int SPACE_GLYPH = 9;

// The path is copied only once the image is in hand, so that a font that cannot be had
// leaves nothing behind when a fuzz build hands the failure back instead of exiting.
Font::Font(const char* file) : bitmap(nullptr), spaceWidth(0), fontFile(nullptr), foundGlyphs(0)
{
    // Zeroing first means glyphs the scan never reaches read back from getGlyph as empty
    // rectangles rather than garbage.
    std::memset(glyphs, 0, sizeof(glyphs));
    if (!file || file[0] == '\0') {
        Log::Instance()->die(1, SEVERITY_FATAL, "Font::load unable to load blank filename");
    }
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Font::load fontfile %s", file);
    bitmap = DisplayFormat_IMG_Load(file);
    if (!bitmap) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Font::load unable to load file %s", file);
    }
    fontFile = duplicateString(file);
    // Must run after bitmap is set: every glyph rectangle and the space width come from this scan.
    loadFont();
}

Font::~Font()
{
    // fontFile is null when duplicateString could not allocate; free accepts null.
    std::free(fontFile);
    SDL_FreeSurface(bitmap);
}

int Font::height() const
{
    // Zero without an image, so vertical alignment then treats the text as having no height.
    return bitmap ? bitmap->h : 0;
}

// The caller must have locked the surface and must pass x inside its width, since getPixel checks
// no bounds. A surface of height 0 reports every column blank.
bool Font::isColumnBlank(SDL_Surface* surface, const int x, const Uint32 key) const
{
    for (int y = 0; y < surface->h; y++) {
        if (getPixel(surface, x, y) != key) {
            return false;
        }
    }
    return true;
}

// end is exclusive, so start 3 and end 8 give a glyph at x 3 that is 5 pixels wide. The glyph
// spans the whole image height. An n outside the table, or a call with no image, changes nothing.
void Font::setCharacterRect(const int n, const int start, const int end)
{
    if (n < 0 || n >= GLYPH_COUNT || !bitmap) {
        return;
    }
    Glyph& glyph = glyphs[n];
    glyph.character = CHARACTERLIST[n];
    glyph.x = static_cast<Sint16>(start);
    glyph.w = static_cast<Uint16>(end - start);
    glyph.y = 0;
    glyph.h = static_cast<Uint16>(bitmap->h);
}

void Font::loadFont()
{
    if (!bitmap) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Couldn't find font surface to load");
        return;
    }
    // Pixels are read only while the surface is locked. If the lock fails, foundGlyphs keeps its
    // last value, which is 0 for a new font, so no text is drawn.
    if (SDL_LockSurface(bitmap) != 0) {
        return;
    }
    const bool hasPixels = bitmap->w > 0 && bitmap->h > 0;
    // The top-left pixel is taken as the background colour. For an empty image the loop below
    // never runs, and key 0 is never compared with anything.
    const Uint32 key = hasPixels ? getPixel(bitmap, 0, 0) : 0;
    int n = 0;
    int start = -1;
    // A run of non-blank columns is one glyph. For example, columns 0 to 2 blank, 3 to 7 inked and
    // 8 blank give glyph 0 at x 3, 5 pixels wide. The scan stops after GLYPH_COUNT glyphs.
    for (int x = 0; n < GLYPH_COUNT && x < bitmap->w; x++) {
        const bool blank = isColumnBlank(bitmap, x, key);
        if (!blank && start < 0) {
            start = x;
        } else if (blank && start >= 0) {
            setCharacterRect(n++, start, x);
            start = -1;
        }
    }
    // A glyph that touches the right edge has no blank column after it, so it is closed at the
    // image width.
    if (start >= 0) {
        setCharacterRect(n++, start, bitmap->w);
    }
    SDL_UnlockSurface(bitmap);
    // The background colour becomes transparent, so blitting a glyph copies only its inked pixels.
    SDL_SetColorKey(bitmap, SDL_SRCCOLORKEY, key);
    foundGlyphs = n;
    // An image without a J has no width for a space; spaces then take none.
    spaceWidth = n > SPACE_GLYPH ? glyphs[SPACE_GLYPH].w : 0;
}

int Font::getCharacterIndex(const char c) const
{
    // Without the cast, a byte above 127 held in a signed char would index before the start of the
    // table.
    return CHARACTERMAPPING[static_cast<unsigned char>(c)];
}

const Glyph* Font::glyphOf(const char c) const
{
    const int index = getCharacterIndex(c);
    // A character whose glyph lies past the ones found, for example in an image that ends early,
    // is treated like a character that has no glyph.
    if (index < 0 || index >= foundGlyphs) {
        return nullptr;
    }
    return &glyphs[index];
}

int Font::textWidth(const char* text) const
{
    int width = 0;
    // A null text measures 0. Each glyph adds its width plus a one-pixel gap, including after the
    // last glyph. Spaces add spaceWidth with no gap, so "AB" with glyphs 5 and 6 wide measures 13.
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == ' ') {
            width += spaceWidth;
        } else if (const Glyph* const glyph = glyphOf(*p)) {
            width += glyph->w + 1;
        }
    }
    return width;
}

static int horizontalStart(const Rect& rect, const int halign, const int width)
{
    switch (halign) {
    case HALIGN_LEFT:
    case 2:
        return static_cast<int>(rect.x1);
    case HALIGN_CENTRE:
        // For x1 10, x2 110 and width 40, this gives 10 + 50 - 20 = 40. An alignment value with no
        // case starts the text at 0.
        return static_cast<int>(rect.x1) + static_cast<int>(std::fabs(rect.x2 - rect.x1) * 0.5f)
               - width / 2;
    case HALIGN_RIGHT:
        return static_cast<int>(rect.x2) - width;
    default:
        return 0;
    }
}

static int verticalStart(const Rect& rect, const int valign, const int height)
{
    switch (valign) {
    case VALIGN_TOP:
        return static_cast<int>(rect.y1);
    case VALIGN_CENTRE:
        // y1 is added before truncating. For y1 0, y2 240 and height 16, this gives 120 - 8 = 112.
        return static_cast<int>(std::fabs(rect.y2 - rect.y1) * 0.5f + rect.y1) - height / 2;
    case VALIGN_BOTTOM:
        return static_cast<int>(rect.y2) - height;
    default:
        return 0;
    }
}

void Font::drawText(SDL_Surface* surface, const Rect rect, const VerticalAlign valign,
                    const HorizontalAlign halign, const char* text)
{
    if (!surface || !bitmap || !text) {
        return;
    }
    // The text is measured with textWidth, the same advance the loop below uses, so centring
    // matches what is drawn.
    const int left = horizontalStart(rect, halign, textWidth(text));
    const int top = verticalStart(rect, valign, height());
    int cursor = 0;
    for (const char* p = text; *p; p++) {
        if (*p == ' ') {
            cursor += spaceWidth;
            continue;
        }
        const Glyph* const glyph = glyphOf(*p);
        if (!glyph) {
            continue;
        }
        const int x = left + cursor;
        cursor += glyph->w + 1;
        // The text stops at the first glyph outside the rect. Text wider than a centred or
        // right-aligned rect therefore starts left of x1, and nothing of it is drawn.
        if (static_cast<float>(x) < rect.x1 || static_cast<float>(x + glyph->w) > rect.x2) {
            break;
        }
        // The media layer's blit uses only the target's x and y, taking the size from source.
        SDL_Rect source = {glyph->x, glyph->y, glyph->w, static_cast<Uint16>(height())};
        SDL_Rect target = {static_cast<Sint16>(x), static_cast<Sint16>(top), 0, 0};
        // A failed blit is logged and the following glyphs are still tried.
        if (SDL_BlitSurface(bitmap, &source, surface, &target) < 0) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                                 "Font::drawText - SDL_BlitSurface failed");
        }
    }
}
