#ifndef QUENDREL_FASTESTTIME_H
#define QUENDREL_FASTESTTIME_H

#include <SDL/SDL.h>
#include <libxml/tree.h>

#include <cstddef>

#include "frame/IWidget.h"

// One result: the player's initials, the game file it was played from, the levels
// completed and the total time in seconds.
struct FastestTimeEntry {
    char* name;
    char* game;
    int level;
    int time;
};

// The ten best results of all games, kept in "quendrel.hsc" in the working folder. More
// levels rank higher, then the shorter time; equal results keep the order they came in.
// The table is read once and lives for the run, so a result the card refused stays in it
// until a later save succeeds; the fastest-times screen shows it as one of its controls and
// saves it when it closes. A file the table cannot take is kept aside and the table starts
// empty.
class FastestTime : public IWidget {
public:
    static FastestTime* Instance();
    // Drops the table without writing the file (tests starting afresh).
    static void forget();
    ~FastestTime() override;

    void draw(SDL_Surface* target) override;
    bool mouseDown(int, int) override { return false; }
    bool keyPress(SDLKey, SDLMod, unsigned short) override { return false; }

    // Whether the result would enter the table; the game's name takes no part.
    bool checkAddHS(const char* game, int level, int time);
    // Adds a qualifying result (both texts are copied) and saves the table.
    void addHS(const char* name, const char* game, int level, int time);
    void load();
    // Replaces the file as a whole: a failed write is logged and leaves the previous file as
    // it was, and the table goes on in memory.
    void save();
    void sort();

    int getCount() const { return count; }
    // Row i in rank order, or null outside the rows.
    const FastestTimeEntry* getEntry(int i) const;

    // The game column: the name less its last four characters (the extension), bounded by
    // outSize.
    static void gameColumnText(const char* game, char* out, size_t outSize);

    // The table's columns, left to right: the rank, the initials, the game, the levels and
    // the time, each as the left and right edge of its texts within the window.
    enum Column { COLUMN_RANK, COLUMN_NAME, COLUMN_GAME, COLUMN_LEVEL, COLUMN_TIME };
    static const int COLUMN_COUNT = 5;
    static const float COLUMN_LEFT[COLUMN_COUNT];
    static const float COLUMN_RIGHT[COLUMN_COUNT];

    static const int MAX_ENTRIES = 10;
    static const size_t GAME_TEXT_SIZE = 100;
    // The longest initials or game name a row of the file may hold, in bytes: far beyond
    // any file name or initials, and short enough that the table as written, with each
    // name's bytes in hex beside it, always reads back.
    static const size_t ROW_TEXT_LIMIT = 1024;
    static const char* const FILE_NAME;

private:
    FastestTime();
    FastestTime(const FastestTime&) = delete;
    FastestTime& operator=(const FastestTime&) = delete;

    int compare(int i, int j) const;
    int compareValues(int i, int level, int time) const;
    // Adds a qualifying result in rank order without saving; false when it does not qualify.
    bool insert(const char* name, const char* game, int level, int time);
    void deleteEntry(int i);
    void drawRow(SDL_Surface* target, int i);
    // Reads every row of the document into the table; false, with the reason logged, when
    // the document is no table the game can take.
    bool readRows(xmlDocPtr doc);
    void deleteAllEntries();

    static FastestTime* _instance;
    FastestTimeEntry* entries[MAX_ENTRIES];
    int count;
    bool saveOnDestroy;
    // Set when a file that did not read could not be kept aside: it is never written over.
    bool fileLeftAsItIs;
};

#endif
