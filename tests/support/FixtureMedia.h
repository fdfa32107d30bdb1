#ifndef QUENDREL_FIXTUREMEDIA_H
#define QUENDREL_FIXTUREMEDIA_H

#include <SDL/SDL.h>

#include <string>

#include "TestSupport.h"

// Tiny media made by the tests themselves: images, a font image, sounds and themes.

// A 24-bit image filled with one colour and saved as BMP at the path.
void saveSolidImage(const std::string& path, int width, int height, Uint8 r, Uint8 g, Uint8 b);
// Saves a surface as BMP (frees nothing).
void saveImage(const std::string& path, SDL_Surface* image);
// A 24-bit surface of the size, white, for a test to paint; the caller frees it.
SDL_Surface* blankImage(int width, int height);

// The colour of glyph n in the fixture font: exact in 16 bits and never white.
void fixtureGlyphColour(int n, Uint8* r, Uint8* g, Uint8* b);
// The fixture font: glyph n is a solid run of fixtureGlyphWidth(n) columns of its own
// colour, runs split by one white column after a white first column, 7 rows high.
int fixtureGlyphWidth(int n);
int fixtureGlyphX(int n);
const int FIXTURE_FONT_HEIGHT = 7;
void saveFixtureFont(const std::string& path);

// A mono 16-bit WAV at 22050 Hz: a square wave of the amplitude (0 gives silence).
std::string wavBytes(int frames, int amplitude);

// Writes "themes/NAME/" in the tree with a theme naming every graphic (13 by 13, the
// background opaque), every font (all one fixture font file), every sound and two music
// tracks ("one.wav", "two.wav").
void writeCompleteTheme(const TempTree& tree, const std::string& name);

#endif
