#ifndef QUENDREL_SCREENROUTES_H
#define QUENDREL_SCREENROUTES_H

// The frame cannot include the splash screen, nor the menu the editor: this room, over all
// the others, hands both down. Called once before the start-up, by the game and the tests.
void handDownScreens();

#endif
