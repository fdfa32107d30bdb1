#include "world/FastestTime.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"

FastestTime* FastestTime::_instance = nullptr;
const char* const FastestTime::FILE_NAME = "quendrel.hsc";
const char* const FastestTime::TEMP_FILE_NAME = "quendrel.hsc.tmp";

// The game column leaves out the file's extension.
static const size_t EXTENSION_LENGTH = 4;

FastestTime* FastestTime::Instance()
{
    if (!_instance) {
        _instance = new FastestTime();
        _instance->load();
    }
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
}

FastestTime::FastestTime() : count(0), saveOnDestroy(true)
{
    for (int i = 0; i < MAX_ENTRIES; i++) {
        entries[i] = nullptr;
    }
    active = false;
    visible = true;
}

FastestTime::~FastestTime()
{
    if (saveOnDestroy) {
        save();
    }
    for (int i = 0; i < count; i++) {
        deleteEntry(i);
    }
    count = 0;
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
    std::free(entries[i]->name);
    std::free(entries[i]->game);
    delete entries[i];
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
    FastestTimeEntry* const entry = new FastestTimeEntry;
    entry->name = duplicateString(name ? name : "");
    entry->game = duplicateString(game ? game : "");
    entry->level = level;
    entry->time = time;
    entries[count] = entry;
    count++;
    sort();
    return true;
}

void FastestTime::addHS(const char* name, const char* game, const int level, const int time)
{
    if (insert(name, game, level, time)) {
        save();
    }
}

// The attribute's text (freed with xmlFree); a missing or empty one ends the process.
static xmlChar* requireAttribute(const xmlNodePtr node, const char* attribute)
{
    xmlChar* const text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
    if (!text || text[0] == '\0') {
        Log::Instance()->die(1, SEVERITY_ERROR, "FastestTime: Failed to load attribute %s",
                             attribute);
    }
    return text;
}

static int readDecimal(const xmlChar* text)
{
    return static_cast<int>(std::strtol(reinterpret_cast<const char*>(text), nullptr, 10));
}

static bool isRow(const xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE
           && std::strcmp(reinterpret_cast<const char*>(node->name), "fastesttime") == 0;
}

// The rows are gathered in memory and the file is written once at the end, so a row that
// cannot be read ends the process with the file still as it was.
void FastestTime::load()
{
    const xmlDocPtr doc = loadXMLDocument(FILE_NAME);
    if (!doc) {
        return;
    }
    if (!checkRootNode(doc, "fastesttimes")) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "FastestTime load failed [root node not fastesttimes]");
    }
    int rowsRead = 0;
    for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
        if (!isRow(node)) {
            continue;
        }
        xmlChar* const name = requireAttribute(node, "name");
        xmlChar* const game = requireAttribute(node, "game");
        xmlChar* const level = requireAttribute(node, "level");
        xmlChar* const score = requireAttribute(node, "score");
        insert(reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(game),
               readDecimal(level), readDecimal(score));
        xmlFree(name);
        xmlFree(game);
        xmlFree(level);
        xmlFree(score);
        rowsRead++;
    }
    xmlFreeDoc(doc);
    if (rowsRead > 0) {
        save();
    }
}

static void setNumber(const xmlNodePtr node, const char* name, const int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    xmlNewProp(node, reinterpret_cast<const xmlChar*>(name),
               reinterpret_cast<const xmlChar*>(text));
}

[[noreturn]] static void saveFailed(const char* reason)
{
    std::remove(FastestTime::TEMP_FILE_NAME);
    Log::Instance()->die(1, SEVERITY_ERROR, "Problem saving high score table [%s]", reason);
}

// Written beside the table and renamed over it, so the table is replaced whole or not at all.
void FastestTime::save()
{
    const xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("fastesttimes"));
    xmlDocSetRootElement(doc, root);
    for (int i = 0; i < count; i++) {
        const xmlNodePtr row =
            xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("fastesttime"), nullptr);
        if (!row) {
            saveFailed("Failed to create node");
        }
        xmlNewProp(row, reinterpret_cast<const xmlChar*>("name"),
                   reinterpret_cast<const xmlChar*>(entries[i]->name));
        xmlNewProp(row, reinterpret_cast<const xmlChar*>("game"),
                   reinterpret_cast<const xmlChar*>(entries[i]->game));
        setNumber(row, "level", entries[i]->level);
        setNumber(row, "score", entries[i]->time);
    }
    const int written = xmlSaveFormatFileEnc(TEMP_FILE_NAME, doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    if (written == -1 || std::rename(TEMP_FILE_NAME, FILE_NAME) != 0) {
        saveFailed("Failed to save file");
    }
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

void FastestTime::drawRow(SDL_Surface* target, const int i)
{
    Theme* const theme = Theme::Instance();
    const float y = 50.0f + 10.0f * static_cast<float>(i);
    char game[GAME_TEXT_SIZE];
    gameColumnText(entries[i]->game, game, sizeof(game));
    theme->drawText(target, FONT_MENU, Rect(8, y, 42, y + 20), VALIGN_TOP, HALIGN_LEFT, "%d)",
                    i + 1);
    theme->drawText(target, FONT_MENU, Rect(28, y, 62, y + 20), VALIGN_TOP, HALIGN_LEFT, "%s",
                    entries[i]->name);
    theme->drawText(target, FONT_MENU, Rect(72, y, 142, y + 20), VALIGN_TOP, HALIGN_LEFT, "%s",
                    game);
    theme->drawText(target, FONT_MENU, Rect(152, y, 170, y + 20), VALIGN_TOP, HALIGN_LEFT, "%d",
                    entries[i]->level);
    theme->drawText(target, FONT_MENU, Rect(180, y, 220, y + 20), VALIGN_TOP, HALIGN_LEFT, "%d",
                    entries[i]->time);
}

void FastestTime::draw(SDL_Surface* target)
{
    Theme* const theme = Theme::Instance();
    theme->drawText(target, FONT_MENU, Rect(28, 30, 62, 100), VALIGN_TOP, HALIGN_LEFT, "Name");
    theme->drawText(target, FONT_MENU, Rect(72, 30, 142, 100), VALIGN_TOP, HALIGN_LEFT, "Game");
    theme->drawText(target, FONT_MENU, Rect(152, 30, 170, 100), VALIGN_TOP, HALIGN_LEFT, "Lvl");
    theme->drawText(target, FONT_MENU, Rect(180, 30, 220, 100), VALIGN_TOP, HALIGN_LEFT, "Time");
    for (int i = 0; i < count; i++) {
        drawRow(target, i);
    }
}
