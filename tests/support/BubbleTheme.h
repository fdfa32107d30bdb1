#ifndef QUENDREL_BUBBLETHEME_H
#define QUENDREL_BUBBLETHEME_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "tests/support/XmlText.h"

// A tiny theme for the game world's tests, made once per test process in its own folder:
// every bubble graphic a 13x13 disc of its own colour, a font with a glyph for every
// character, and every sound a few seconds of silence, so that a sound still counts as
// playing when the test looks. Loading it makes the screen the theme's drawing surface. Its
// folder is in the test process's own (tests/support/ScratchFolder.h); where it cannot be
// made, the process ends at once with the line that says where and why.
void loadBubbleTheme();
// The pixel value at the centre of a bubble graphic, in the screen's format.
Uint32 bubbleGraphicColour(GfxRes res);
// How many mixer channels are playing the theme's sound res now.
int soundsPlaying(SndRes res);
void stopSounds();

#endif
