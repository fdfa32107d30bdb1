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
// The fastest-times screen adopts the table as one of its controls, so closing that screen
// saves and deletes it; the next Instance() reads the file again. Every read takes the file
// as it stands, so what another copy of the game or the player put there is shown and kept.
// A result of this run that no save could write yet is kept apart from the table, outliving
// it, and added into every table read until a save writes it. A file the table cannot take
// is kept aside; loading it starts the table empty, while a save goes on from the rows the
// table read or wrote last, the ones the player was shown.
class FastestTime : public IWidget {
public:
    static FastestTime* Instance();
    // The table as the file holds it now: one in memory already (made when a finished game
    // asked about its result) is read again.
    static FastestTime* freshInstance();
    // Drops the table and the results not yet saved without writing the file (tests
    // starting afresh).
    static void forget();
    ~FastestTime() override;

    void draw(SDL_Surface* target) override;
    bool mouseDown(int, int) override { return false; }
    bool keyPress(SDLKey, SDLMod, unsigned short) override { return false; }

    // Whether the result would enter the table; the game's name takes no part.
    bool checkAddHS(const char* game, int level, int time);
    // Adds a qualifying result (both texts are copied) and saves the table.
    void addHS(const char* name, const char* game, int level, int time);
    // Reads the file into the table, replacing its rows, adds the results not yet saved,
    // and writes it back when it has rows.
    void load();
    // Reads the file again, adds the results not yet saved and replaces the file as a
    // whole, all while holding the working folder's lock, so that a save of another copy of
    // the game comes wholly before or after and neither loses the other's results. A file
    // that does not read is kept aside and the rows read or written last take its place. A
    // failed write is logged and leaves the previous file as it was; the table goes on in
    // memory and the results stay to be saved.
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
    // What reading the file came to: its rows (none when it is missing), or none because
    // it did not read and was moved aside, or none because it did not read and is still
    // there (not allowed to move it, or it could not be moved), so it must not be written
    // over.
    enum FileRead { FILE_READ, FILE_KEPT_ASIDE, FILE_LEFT_IN_PLACE };
    // Replaces the rows with those of the file. A missing file is logged only when
    // reportMissing is set.
    FileRead readFile(bool mayKeepAside, bool reportMissing);
    void addUnsaved();
    // The whole read, add and write of a save, or of a load, which writes only when the
    // table has rows and starts from no rows when the file does not read.
    void readAddAndWrite(bool saving);
    bool write();
    void deleteAllEntries();
    // The rows as the file held them when last read or written, without the results still
    // waiting: remembered from the table, and put back in its place.
    void rememberFileRows();
    void restoreFileRows();
    void deleteFileRows();

    static FastestTime* _instance;
    FastestTimeEntry* entries[MAX_ENTRIES];
    int count;
    FastestTimeEntry* fileRows[MAX_ENTRIES];
    int fileRowCount;
    bool saveOnDestroy;
};

#endif
