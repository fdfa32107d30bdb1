#ifndef QUENDREL_PIXELSUPPORT_H
#define QUENDREL_PIXELSUPPORT_H

// Reading what was drawn: surfaces in the screen's format and their pixels.

#include <SDL/SDL.h>

#include <utility>
#include <vector>

#include "frame/General.h"
#include "tests/support/TestSupport.h"

// A surface of the size in the screen's format, cleared to 0; the caller frees it.
inline SDL_Surface* screenCanvas(const int w, const int h)
{
    const SDL_PixelFormat* const f = testScreen()->format;
    SDL_Surface* const s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask,
                                                f->Gmask, f->Bmask, f->Amask);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// Calls visit(x, y, value) for every pixel of the surface, row by row. The surface is not
// locked: locking a run-length coded surface would decode it.
template <class Visit> void forEachPixel(SDL_Surface* s, Visit visit)
{
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            visit(x, y, getPixel(s, x, y));
        }
    }
}

// Every pixel value of the surface, row by row.
inline std::vector<Uint32> pixelsOf(SDL_Surface* s)
{
    std::vector<Uint32> pixels;
    forEachPixel(s, [&pixels](int, int, Uint32 value) { pixels.push_back(value); });
    return pixels;
}

// How many pixels hold the value.
inline int countPixels(SDL_Surface* s, const Uint32 value)
{
    int count = 0;
    forEachPixel(s, [&count, value](int, int, Uint32 pixel) { count += pixel == value; });
    return count;
}

// How many pixels differ from 0, the cleared canvas.
inline int inkedPixels(SDL_Surface* s)
{
    return s->w * s->h - countPixels(s, 0);
}

// The first pixel holding the value, row by row, or (-1, -1).
inline std::pair<int, int> findPixel(SDL_Surface* s, const Uint32 value)
{
    std::pair<int, int> found(-1, -1);
    forEachPixel(s, [&found, value](int x, int y, Uint32 pixel) {
        if (pixel == value && found.first < 0) {
            found = std::make_pair(x, y);
        }
    });
    return found;
}

// Paints a pattern in which no two neighbours match, so that a pixel copied or skipped
// wrongly shows.
inline void paintPattern(SDL_Surface* s)
{
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            putPixel(s, x, y, static_cast<Uint32>((x * 7 + y * 131) & 0xffff));
        }
    }
}

#endif
