#ifndef QUENDREL_FUZZENTRIES_H
#define QUENDREL_FUZZENTRIES_H

#include <cstddef>
#include <cstdint>

// The entries that feed arbitrary bytes through the game's own file readers. Each writes
// its input to the file its reader opens, in a working tree made once per process, runs
// the reader and leaves the game's state as it found it, so that inputs do not affect one
// another. The fuzzers (fuzz/) and the replay of the kept inputs (tests/) share them.
//
// In fuzz builds a fatal reading error comes back to the entry (fuzz/FuzzDeath.h); in
// every other build it ends the process with its status, as the game does.

typedef void (*FuzzEntry)(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;
    FuzzEntry run;
};

extern const FuzzTarget FUZZ_TARGETS[];
extern const int FUZZ_TARGET_COUNT;

// The target of that name, or null.
const FuzzTarget* findFuzzTarget(const char* name);

// Opens the media layer headless and makes the working tree (a default theme of tiny
// made-up media beside it), once per process, in TMPDIR where it is set, else in the build
// folder's tmp/, held for the life of the process (heldFolder, tests/support/ScratchFolder.h);
// the tree goes when the process ends. Where it cannot be made, the process ends with status
// 1 and the line that says where and why.
void setUpFuzzing();
// The root of the working tree ("" before the set-up).
const char* fuzzTreeRoot();

void fuzzOptionsFile(const uint8_t* data, size_t size);
void fuzzThemeFile(const uint8_t* data, size_t size);
void fuzzFontImage(const uint8_t* data, size_t size);
void fuzzFastestTimeFile(const uint8_t* data, size_t size);
// The level editor's own reader of level files.
void fuzzEditorLevelFile(const uint8_t* data, size_t size);
// The game's reader of level files (the level, its cannons and stations, their tracks,
// trains and supplies), then a few frames of play.
void fuzzLevelFile(const uint8_t* data, size_t size);
// The game file's reader, which then loads the first level it names, and one frame.
void fuzzGameFile(const uint8_t* data, size_t size);

#endif
