#include "world/FastestTime.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/List.h"
#include "frame/Log.h"
#include "frame/SafeFile.h"
#include "frame/Theme.h"

FastestTime* FastestTime::_instance = nullptr;
const char* const FastestTime::FILE_NAME = "quendrel.hsc";

// Beside a name the file cannot hold as it is, its exact bytes in hex.
static const char* const NAME_BYTES = "namebytes";
static const char* const GAME_BYTES = "gamebytes";

// The game column leaves out the file's extension.
static const size_t EXTENSION_LENGTH = 4;

// A copy of at most ROW_TEXT_LIMIT bytes, so every table written reads back. The game's
// own names (initials, file names) are far shorter.
static char* boundedCopy(const char* text)
{
    const size_t length = text ? strnlen(text, FastestTime::ROW_TEXT_LIMIT) : 0;
    char* const copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text ? text : "", length);
        copy[length] = '\0';
    }
    return copy;
}

static FastestTimeEntry* newEntry(const char* name, const char* game, const int level,
                                  const int time)
{
    FastestTimeEntry* const entry = new FastestTimeEntry;
    entry->name = boundedCopy(name);
    entry->game = boundedCopy(game);
    entry->level = level;
    entry->time = time;
    return entry;
}

static void freeEntry(FastestTimeEntry* entry)
{
    std::free(entry->name);
    std::free(entry->game);
    delete entry;
}

// The results of this run that no save has written yet, in the order they came in. The
// table is deleted whenever its screen closes; these stay until a save writes them.
static List<FastestTimeEntry*>* unsavedResults()
{
    static List<FastestTimeEntry*>* const results = new List<FastestTimeEntry*>();
    return results;
}

static void clearUnsaved()
{
    List<FastestTimeEntry*>* const results = unsavedResults();
    while (results->head) {
        freeEntry(results->head->data);
        results->removeHead();
    }
}

FastestTime* FastestTime::Instance()
{
    if (!_instance) {
        _instance = new FastestTime();
        _instance->load();
    }
    return _instance;
}

FastestTime* FastestTime::freshInstance()
{
    if (!_instance) {
        return Instance();
    }
    _instance->load();
    return _instance;
}

void FastestTime::forget()
{
    FastestTime* const old = _instance;
    if (old) {
        old->saveOnDestroy = false;
        delete old;
    }
    _instance = nullptr;
    clearUnsaved();
}

FastestTime::FastestTime() : count(0), fileRowCount(0), saveOnDestroy(true)
{
    for (int i = 0; i < MAX_ENTRIES; i++) {
        entries[i] = nullptr;
        fileRows[i] = nullptr;
    }
    active = false;
    visible = true;
}

FastestTime::~FastestTime()
{
    if (saveOnDestroy) {
        save();
    }
    deleteAllEntries();
    deleteFileRows();
    if (_instance == this) {
        _instance = nullptr;
    }
}

const FastestTimeEntry* FastestTime::getEntry(const int i) const
{
    if (i < 0 || i >= count) {
        return nullptr;
    }
    return entries[i];
}

void FastestTime::deleteEntry(const int i)
{
    if (!entries[i]) {
        return;
    }
    freeEntry(entries[i]);
    entries[i] = nullptr;
}

// The sign of a - b. A table file may hold any int, so the difference itself could
// overflow.
static int signOfDifference(const int a, const int b)
{
    return (a > b) - (a < b);
}

// Positive when row i ranks above row j.
int FastestTime::compare(const int i, const int j) const
{
    if (entries[i]->level == entries[j]->level) {
        return signOfDifference(entries[j]->time, entries[i]->time);
    }
    return signOfDifference(entries[i]->level, entries[j]->level);
}

// Positive when row i ranks above the result.
int FastestTime::compareValues(const int i, const int level, const int time) const
{
    if (entries[i]->level == level) {
        return signOfDifference(time, entries[i]->time);
    }
    return signOfDifference(entries[i]->level, level);
}

bool FastestTime::checkAddHS(const char*, const int level, const int time)
{
    if (count < MAX_ENTRIES) {
        return true;
    }
    return compareValues(MAX_ENTRIES - 1, level, time) <= 0;
}

// A bubble sort swaps only a pair whose second row ranks strictly above the first, so
// equal results stay in the order they were added.
void FastestTime::sort()
{
    for (int pass = 0; pass < count - 1; pass++) {
        for (int i = 0; i < count - 1 - pass; i++) {
            if (compare(i, i + 1) < 0) {
                FastestTimeEntry* const held = entries[i];
                entries[i] = entries[i + 1];
                entries[i + 1] = held;
            }
        }
    }
}

bool FastestTime::insert(const char* name, const char* game, const int level, const int time)
{
    if (count == MAX_ENTRIES) {
        if (compareValues(MAX_ENTRIES - 1, level, time) > 0) {
            return false;
        }
        deleteEntry(MAX_ENTRIES - 1);
        count--;
    }
    entries[count] = newEntry(name, game, level, time);
    count++;
    sort();
    return true;
}

// A result that does not enter the table as it stands changes nothing and saves nothing.
void FastestTime::addHS(const char* name, const char* game, const int level, const int time)
{
    if (checkAddHS(game, level, time)) {
        unsavedResults()->append(newEntry(name, game, level, time));
        save();
    }
}

// The attribute's text (freed with xmlFree); null, with the reason logged, when it is
// missing or empty.
static xmlChar* requireAttribute(const xmlNodePtr node, const char* attribute)
{
    xmlChar* const text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
    if (!text || text[0] == '\0') {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "FastestTime: Failed to load attribute %s", attribute);
        xmlFree(text);
        return nullptr;
    }
    return text;
}

// Whether a name of a row is short enough to be taken; logs the reason when it is not.
static bool withinRowLimit(const char* text, const char* attribute)
{
    if (std::strlen(text) <= FastestTime::ROW_TEXT_LIMIT) {
        return true;
    }
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                         "FastestTime: attribute %s holds more than %d bytes", attribute,
                         static_cast<int>(FastestTime::ROW_TEXT_LIMIT));
    return false;
}

static int readDecimal(const xmlChar* text)
{
    return static_cast<int>(std::strtol(reinterpret_cast<const char*>(text), nullptr, 10));
}

static int hexDigit(const char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The exact bytes of a name, kept in hex beside a name the file could not hold as it is;
// null (the name is read as written) when absent or not a name of bytes 1 to 255.
static char* exactBytes(const xmlNodePtr node, const char* attribute)
{
    xmlChar* const hex = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
    if (!hex) {
        return nullptr;
    }
    const size_t length = std::strlen(reinterpret_cast<const char*>(hex));
    char* bytes = length > 0 && length % 2 == 0
                      ? static_cast<char*>(std::malloc(length / 2 + 1)) : nullptr;
    for (size_t i = 0; bytes && i < length; i += 2) {
        const int high = hexDigit(static_cast<char>(hex[i]));
        const int low = hexDigit(static_cast<char>(hex[i + 1]));
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            std::free(bytes);
            bytes = nullptr;
        } else {
            bytes[i / 2] = static_cast<char>(high * 16 + low);
            bytes[i / 2 + 1] = '\0';
        }
    }
    xmlFree(hex);
    return bytes;
}

static bool isRow(const xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE
           && std::strcmp(reinterpret_cast<const char*>(node->name), "fastesttime") == 0;
}

void FastestTime::deleteAllEntries()
{
    for (int i = 0; i < count; i++) {
        deleteEntry(i);
    }
    count = 0;
}

void FastestTime::deleteFileRows()
{
    for (int i = 0; i < fileRowCount; i++) {
        freeEntry(fileRows[i]);
        fileRows[i] = nullptr;
    }
    fileRowCount = 0;
}

// Copies of the first rows of one list into the empty slots of another.
static void copyRows(FastestTimeEntry* const* from, const int rows, FastestTimeEntry** to)
{
    for (int i = 0; i < rows; i++) {
        to[i] = newEntry(from[i]->name, from[i]->game, from[i]->level, from[i]->time);
    }
}

void FastestTime::rememberFileRows()
{
    deleteFileRows();
    copyRows(entries, count, fileRows);
    fileRowCount = count;
}

// In rank order already, so the rows go back as they were.
void FastestTime::restoreFileRows()
{
    deleteAllEntries();
    copyRows(fileRows, fileRowCount, entries);
    count = fileRowCount;
}

bool FastestTime::readRows(const xmlDocPtr doc)
{
    if (!checkRootNode(doc, "fastesttimes")) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "FastestTime load failed [root node not fastesttimes]");
        return false;
    }
    for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
        if (!isRow(node)) {
            continue;
        }
        const char* const names[] = {"name", "game", "level", "score"};
        xmlChar* values[4] = {nullptr, nullptr, nullptr, nullptr};
        bool whole = true;
        for (int i = 0; i < 4 && whole; i++) {
            values[i] = requireAttribute(node, names[i]);
            whole = values[i] != nullptr;
        }
        char* const exactName = whole ? exactBytes(node, NAME_BYTES) : nullptr;
        char* const exactGame = whole ? exactBytes(node, GAME_BYTES) : nullptr;
        const char* const name = exactName ? exactName : reinterpret_cast<const char*>(values[0]);
        const char* const game = exactGame ? exactGame : reinterpret_cast<const char*>(values[1]);
        whole = whole && withinRowLimit(name, "name") && withinRowLimit(game, "game");
        if (whole) {
            insert(name, game, readDecimal(values[2]), readDecimal(values[3]));
        }
        std::free(exactName);
        std::free(exactGame);
        for (xmlChar* const value : values) {
            xmlFree(value);
        }
        if (!whole) {
            return false;
        }
    }
    return true;
}

// A file the table cannot take, whether it does not parse or holds what the reader
// refuses, is kept aside, so none of its rows is ever written over. Only a reader that
// holds the lock may move it: another copy may be writing. A file that is not there is
// news only when the table is first read, and is no damage: the table starts empty.
FastestTime::FileRead FastestTime::readFile(const bool mayKeepAside, const bool reportMissing)
{
    deleteAllEntries();
    if (!reportMissing && !pathTaken(FILE_NAME)) {
        return FILE_READ;
    }
    const xmlDocPtr doc = loadXMLDocument(FILE_NAME);
    const bool taken = doc && readRows(doc);
    if (doc) {
        xmlFreeDoc(doc);
    }
    if (taken) {
        return FILE_READ;
    }
    deleteAllEntries();
    if (!pathTaken(FILE_NAME)) {
        return FILE_READ;
    }
    return mayKeepAside && keepUnreadableFile(FILE_NAME) ? FILE_KEPT_ASIDE : FILE_LEFT_IN_PLACE;
}

// A table that cannot be written stays in memory and the game goes on; the file keeps the
// table it held.
static void saveFailed(const char* reason)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Problem saving high score table [%s]",
                         reason);
}

// Each once, after the file's rows, ranked as any result is.
void FastestTime::addUnsaved()
{
    DListIterator<FastestTimeEntry*> it(unsavedResults());
    for (it.toFirst(); it.isValid(); it.next()) {
        const FastestTimeEntry* const result = it.current();
        insert(result->name, result->game, result->level, result->time);
    }
}

// Under the lock, another copy's save falls wholly before the read or after the write, so
// the results of both stay. Without it (a copy hung holding it) the table still shows the
// file and this run's results, but nothing is written and the results stay to be saved.
// A save that finds the file damaged (cut short by a program copying over it) goes on from
// the rows the player was shown, which would otherwise be in neither the file nor the
// table; the damaged bytes are kept aside all the same.
void FastestTime::readAddAndWrite(const bool saving)
{
    const FolderLock lock(".", FolderLock::SAVE_WAIT_MILLISECONDS);
    const FileRead read = readFile(lock.granted(), !saving);
    if (read != FILE_READ && saving) {
        restoreFileRows();
    } else {
        rememberFileRows();
    }
    addUnsaved();
    if (!saving && count == 0) {
        return;
    }
    if (!lock.granted()) {
        saveFailed("Failed to lock the working folder");
    } else if (read == FILE_LEFT_IN_PLACE) {
        saveFailed("Failed to save file");
    } else if (write()) {
        rememberFileRows();
        clearUnsaved();
    }
}

// The rows are gathered in memory and the file is written once at the end, when it had
// rows.
void FastestTime::load()
{
    readAddAndWrite(false);
}

static void setNumber(const xmlNodePtr node, const char* name, const int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    xmlNewProp(node, reinterpret_cast<const xmlChar*>(name),
               reinterpret_cast<const xmlChar*>(text));
}

// Length of the UTF-8 sequence at text that stands for a character XML 1.0 can hold, or 0:
// overlong forms, surrogates, U+FFFE, U+FFFF, code points past U+10FFFF and the control
// characters other than tab, line feed and carriage return give 0.
static size_t xmlCharacterLength(const unsigned char* text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    }
    size_t length = 0;
    unsigned long code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; i++) {
        if ((text[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (text[i] & 0x3F);
    }
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < smallest[length] || surrogate || code == 0xFFFE || code == 0xFFFF
        || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

// The name as text the file can hold (freed with free): every byte that is no part of such
// a character is read as Latin-1, and the control characters, which XML cannot hold at
// all, become '?'. A card formatted FAT gives file names in Latin-1.
static char* xmlSafeText(const char* name)
{
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(name);
    const size_t length = std::strlen(name);
    char* const text = static_cast<char*>(std::malloc(2 * length + 1));
    if (!text) {
        return nullptr;
    }
    size_t out = 0;
    for (size_t i = 0; i < length;) {
        const size_t character = xmlCharacterLength(bytes + i);
        if (character > 0) {
            std::memcpy(text + out, bytes + i, character);
            out += character;
            i += character;
        } else if (bytes[i] < 0x80) {
            text[out++] = '?';
            i++;
        } else {
            text[out++] = static_cast<char>(0xC0 | (bytes[i] >> 6));
            text[out++] = static_cast<char>(0x80 | (bytes[i] & 0x3F));
            i++;
        }
    }
    text[out] = '\0';
    return text;
}

// Writes the name as the file can hold it and, when that is not the name itself, its
// exact bytes in hex beside it, so that it reads back as the same bytes.
static bool setName(const xmlNodePtr row, const char* attribute, const char* bytesAttribute,
                    const char* name)
{
    char* const text = xmlSafeText(name);
    if (!text) {
        return false;
    }
    bool set = xmlNewProp(row, reinterpret_cast<const xmlChar*>(attribute),
                          reinterpret_cast<const xmlChar*>(text)) != nullptr;
    if (set && std::strcmp(text, name) != 0) {
        const size_t length = std::strlen(name);
        char* const hex = static_cast<char*>(std::malloc(2 * length + 1));
        for (size_t i = 0; hex && i < length; i++) {
            std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char>(name[i]));
        }
        set = hex && xmlNewProp(row, reinterpret_cast<const xmlChar*>(bytesAttribute),
                                reinterpret_cast<const xmlChar*>(hex)) != nullptr;
        std::free(hex);
    }
    std::free(text);
    return set;
}

void FastestTime::save()
{
    readAddAndWrite(true);
}

bool FastestTime::write()
{
    const xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("fastesttimes"));
    xmlDocSetRootElement(doc, root);
    for (int i = 0; i < count; i++) {
        const xmlNodePtr row =
            xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("fastesttime"), nullptr);
        if (!row || !setName(row, "name", NAME_BYTES, entries[i]->name)
            || !setName(row, "game", GAME_BYTES, entries[i]->game)) {
            xmlFreeDoc(doc);
            saveFailed("Failed to create node");
            return false;
        }
        setNumber(row, "level", entries[i]->level);
        setNumber(row, "score", entries[i]->time);
    }
    const bool written = writeXMLDocumentSafely(doc, FILE_NAME);
    xmlFreeDoc(doc);
    if (!written) {
        saveFailed("Failed to save file");
    }
    return written;
}

// A name shorter than the extension (only a hand-edited file holds one) is shown whole.
void FastestTime::gameColumnText(const char* game, char* out, const size_t outSize)
{
    std::snprintf(out, outSize, "%s", game);
    const size_t length = std::strlen(out);
    if (length >= EXTENSION_LENGTH) {
        out[length - EXTENSION_LENGTH] = '\0';
    }
}

// The columns are wider than a shadowed font needs, so the ringed menu font's widest initials
// ("WWW") and the headings show whole.
const float FastestTime::COLUMN_LEFT[COLUMN_COUNT] = {8, 28, 72, 152, 180};
const float FastestTime::COLUMN_RIGHT[COLUMN_COUNT] = {42, 70, 146, 178, 230};

static void drawInColumn(SDL_Surface* target, const FastestTime::Column column, const float top,
                         const float bottom, const char* text)
{
    Theme::Instance()->drawText(target, FONT_MENU,
                                Rect(FastestTime::COLUMN_LEFT[column], top,
                                     FastestTime::COLUMN_RIGHT[column], bottom),
                                VALIGN_TOP, HALIGN_LEFT, "%s", text);
}

void FastestTime::drawRow(SDL_Surface* target, const int i)
{
    const float y = 50.0f + 10.0f * static_cast<float>(i);
    char game[GAME_TEXT_SIZE];
    gameColumnText(entries[i]->game, game, sizeof(game));
    char number[16];
    std::snprintf(number, sizeof(number), "%d)", i + 1);
    drawInColumn(target, COLUMN_RANK, y, y + 20, number);
    drawInColumn(target, COLUMN_NAME, y, y + 20, entries[i]->name);
    drawInColumn(target, COLUMN_GAME, y, y + 20, game);
    std::snprintf(number, sizeof(number), "%d", entries[i]->level);
    drawInColumn(target, COLUMN_LEVEL, y, y + 20, number);
    std::snprintf(number, sizeof(number), "%d", entries[i]->time);
    drawInColumn(target, COLUMN_TIME, y, y + 20, number);
}

void FastestTime::draw(SDL_Surface* target)
{
    drawInColumn(target, COLUMN_NAME, 30, 100, "Name");
    drawInColumn(target, COLUMN_GAME, 30, 100, "Game");
    drawInColumn(target, COLUMN_LEVEL, 30, 100, "Lvl");
    drawInColumn(target, COLUMN_TIME, 30, 100, "Time");
    for (int i = 0; i < count; i++) {
        drawRow(target, i);
    }
}
