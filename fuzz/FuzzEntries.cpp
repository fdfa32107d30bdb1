#include "fuzz/FuzzEntries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/LevelEditor.h"
#include "frame/Font.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "screens/Game.h"
#include "world/FastestTime.h"
#include "world/Level.h"

#ifdef QUENDREL_FUZZING
#include "fuzz/FuzzDeath.h"
#endif

const FuzzTarget FUZZ_TARGETS[] = {
    {"options", fuzzOptionsFile},
    {"theme", fuzzThemeFile},
    {"font", fuzzFontImage},
    {"fastesttime", fuzzFastestTimeFile},
    {"editorlevel", fuzzEditorLevelFile},
    {"level", fuzzLevelFile},
    {"game", fuzzGameFile},
};
const int FUZZ_TARGET_COUNT = sizeof(FUZZ_TARGETS) / sizeof(FUZZ_TARGETS[0]);

const FuzzTarget* findFuzzTarget(const char* name)
{
    for (int i = 0; i < FUZZ_TARGET_COUNT; i++) {
        if (std::strcmp(FUZZ_TARGETS[i].name, name) == 0) {
            return &FUZZ_TARGETS[i];
        }
    }
    return nullptr;
}

static void writeInput(const char* path, const uint8_t* data, const size_t size)
{
    FILE* const file = std::fopen(path, "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::perror(path);
        std::abort();
    }
    std::fclose(file);
}

// Runs a reader over the input. In fuzz builds a death comes back here: afterDeath
// releases what the entry owns, then the XML library's leftovers of the input go.
template <class Read, class AfterDeath>
static void readInput(Read read, AfterDeath afterDeath)
{
#ifdef QUENDREL_FUZZING
    beginFuzzInput();
    try {
        read();
    } catch (const FuzzDeath&) {
        afterDeath();
        sweepDeadInput();
    }
    endFuzzInput();
#else
    (void)afterDeath;
    read();
#endif
}

static void nothingOwned() {}

void fuzzOptionsFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput("configuration.xml", data, size);
    readInput([] { Options::Instance(); }, Options::forget);
    Options::forget();
}

void fuzzThemeFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput("../themes/fuzz/theme.xml", data, size);
    readInput([] { Theme::Instance()->load("", "fuzz"); }, nothingOwned);
    // Drops every path the input named, so the next input starts from the same state.
    Theme::Instance()->load("", "clean");
}

static Font* fontInUse = nullptr;

static void dropFont()
{
    delete fontInUse;
    fontInUse = nullptr;
}

// Measures and draws every character with each alignment, over the glyphs the scan found.
static void useFont(Font& font)
{
    font.textWidth(CHARACTERLIST);
    font.textWidth("a b\t\x80o%s");
    const HorizontalAlign across[] = {HALIGN_LEFT, HALIGN_CENTRE, static_cast<HorizontalAlign>(2),
                                      HALIGN_RIGHT};
    const VerticalAlign down[] = {VALIGN_TOP, VALIGN_CENTRE, VALIGN_BOTTOM};
    for (const HorizontalAlign h : across) {
        for (const VerticalAlign v : down) {
            font.drawText(screen, Rect(0, 0, 319, 239), v, h, CHARACTERLIST);
            font.drawText(screen, Rect(-50, 200, 20, 260), v, h, "Jo o J");
        }
    }
}

void fuzzFontImage(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput("font.png", data, size);
    readInput(
        [] {
            fontInUse = new Font("font.png");
            useFont(*fontInUse);
        },
        nothingOwned);
    dropFont();
}

void fuzzFastestTimeFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput(FastestTime::FILE_NAME, data, size);
    readInput([] { FastestTime::Instance()->draw(screen); }, FastestTime::forget);
    FastestTime::forget();
}

static LevelEditor* editor = nullptr;

// The editor is made once: it loads its pictures and the default theme, which is slow.
// Each input is loaded and drawn, then an empty file, which fails to load and leaves the
// editor with one new empty track whatever the input did.
void fuzzEditorLevelFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    if (!editor) {
        editor = new LevelEditor(screen);
    }
    writeInput("level.xml", data, size);
    readInput(
        [] {
            editor->loadLevel("level.xml");
            editor->draw(screen);
        },
        nothingOwned);
    writeInput("level.xml", nullptr, 0);
    editor->loadLevel("level.xml");
}

static Level* levelInUse = nullptr;

static void dropLevel()
{
    delete levelInUse;
    levelInUse = nullptr;
}

// A level that has loaded is drawn and played for a few frames, as the game would: its
// tracks are drawn from the file's geometry and its trains set off along them.
void fuzzLevelFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput("../levels/fuzz.xml", data, size);
    levelInUse = new Level(screen);
    readInput(
        [] {
            levelInUse->load("../levels/", "fuzz.xml");
            levelInUse->draw(screen);
            levelInUse->startLevel();
            for (int frame = 0; frame < 3; frame++) {
                levelInUse->animate();
                levelInUse->draw(screen);
            }
        },
        nothingOwned);
    dropLevel();
}

static Game* gameInUse = nullptr;

// A game that has loaded its first level (and that level's theme) draws one frame. The
// theme is read afresh afterwards, as an input may have named another.
void fuzzGameFile(const uint8_t* data, const size_t size)
{
    setUpFuzzing();
    writeInput("../levels/fuzz.gms", data, size);
    gameInUse = new Game(screen);
    readInput(
        [] {
            gameInUse->load("../levels/", "fuzz.gms");
            gameInUse->draw(screen);
        },
        nothingOwned);
    delete gameInUse;
    gameInUse = nullptr;
    Theme::Instance()->load("", "clean");
    Theme::Instance()->load("", "default");
}
