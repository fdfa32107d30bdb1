#ifndef QUENDREL_FONT_H
#define QUENDREL_FONT_H

#include <SDL/SDL.h>

#include "frame/Types.h"

// One glyph's rectangle in the font image.
struct Glyph {
    char character;
    Uint16 h;
    Uint16 w;
    Sint16 x;
    Sint16 y;
};

const int GLYPH_COUNT = 94;
// The order of the glyphs in a font image (index 64 is a second 'o', never drawn).
extern const char CHARACTERLIST[GLYPH_COUNT + 1];
// Index in CHARACTERLIST of each byte's first occurrence, -1 for bytes without a glyph.
extern const int CHARACTERMAPPING[256];

// A bitmap font: one image whose glyphs stand side by side, split by blank columns (those
// wholly of the top-left pixel's colour), in the order of CHARACTERLIST.
class Font {
public:
    // Ends the process when the image cannot be had.
    explicit Font(const char* file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const char* fontName() const { return fontFile; }
    int height() const;
    void loadFont();
    int textWidth(const char* text) const;
    // Draws the text aligned in the Rect; stops at the first glyph that would cross its
    // left or right edge.
    void drawText(SDL_Surface* surface, Rect rect, VerticalAlign valign, HorizontalAlign halign,
                  const char* text);

    int getCharacterIndex(char c) const;
    bool isColumnBlank(SDL_Surface* surface, int x, Uint32 key) const;
    void setCharacterRect(int n, int start, int end);

    // What the scan found: glyphs past glyphCount() are absent and their characters are
    // skipped like those without a glyph.
    int glyphCount() const { return foundGlyphs; }
    const Glyph& getGlyph(int n) const { return glyphs[n]; }
    int getSpaceWidth() const { return spaceWidth; }

private:
    // The glyph of a byte, or null when the byte or the image has none.
    const Glyph* glyphOf(char c) const;

    Glyph glyphs[GLYPH_COUNT];
    SDL_Surface* bitmap;
    int spaceWidth;
    char* fontFile;
    int foundGlyphs;
};

#endif
