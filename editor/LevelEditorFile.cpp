// The editor's own reader and writer of level files. The editor's model says less than a
// level file can: one cannon with counts of special bullets, and trains whose carriages
// are only counts. What it does not hold it writes as fixed values and reads not at all.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/LevelEditor.h"
#include "frame/General.h"
#include "frame/Log.h"
#include "frame/SafeFile.h"
#include "widgets/Label.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/ReadFailure.h"
#include "world/Track.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSection.h"
#include "world/TrackSpiral.h"

// Written as the pos attribute of the one cannon that saveCannon writes; loadCannon does not read
// a position back, so every saved level gets this same spot.
const char* const LevelEditor::CANNON_POSITION = "160,230";

static Log* logger()
{
    return Log::Instance();
}

// ---- Bounded texts -----------------------------------------------------------------------

// The text in a buffer of its own size, whatever the length of the path; the caller frees
// it. Null only when no memory is left.
static char* formatArguments(const char* format, va_list args) QUENDREL_PRINTF(1, 0);

// The first vsnprintf only measures and uses up args, so a copy is taken for the second pass that
// writes. For example, "Load Level %s" with "a.xml" measures 16 characters and allocates 17 for
// the terminator.
static char* formatArguments(const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    char* text = nullptr;
    // A negative count means the format could not be produced; text stays null, and setStatus then
    // shows an empty label.
    if (needed >= 0) {
        const size_t size = static_cast<size_t>(needed) + 1;
        text = static_cast<char*>(std::malloc(size));
        if (text) {
            std::vsnprintf(text, size, format, again);
        }
    }
    va_end(again);
    return text;
}

// The formatted text is freed as soon as the label has been given it. A null result, from an
// encoding error or no memory, shows an empty status rather than failing.
void LevelEditor::setStatus(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* const text = formatArguments(format, args);
    va_end(args);
    statusLabel->setLabelText(text ? text : "");
    std::free(text);
}

// The old name is freed before the new one is taken. Here it is called at the end of a successful
// save or load, so a failed one leaves the previous name in place.
void LevelEditor::rememberFileName(const char* path)
{
    std::free(fileName);
    fileName = duplicateString(path);
}

// ---- Writing -----------------------------------------------------------------------------

static xmlNodePtr newElement(xmlNodePtr parent, const char* name, const char* what)
{
    // A node that cannot be made ends in die, named by the what text. Callers therefore go on
    // without checking for null.
    const xmlNodePtr node = LevelFile::newChild(parent, name);
    if (!node) {
        logger()->die(1, SEVERITY_ERROR, "Problem saving %s[Failed to create node]", what);
    }
    return node;
}

// The document argument is unused; the element is hung under parent. The special attribute is left
// out rather than written as false. The reader only matches special='true', so a non-special
// bubble would not be read back by the editor.
void LevelEditor::saveSFXBubble(xmlDocPtr, xmlNodePtr parent, const char* element,
                                const char* type, const bool special, const int number)
{
    const xmlNodePtr node = newElement(parent, element, element);
    LevelFile::writeText(node, "type", type);
    if (special) {
        LevelFile::writeText(node, "special", "true");
    }
    LevelFile::writeInteger(node, "number", number);
}

// Always exactly one cannons element holding one rotation cannon. Reload time, speed, colour count
// and the four special counts come from the editor's fields; the type, position and random flag
// are fixed.
void LevelEditor::saveCannon(xmlDocPtr doc, xmlNodePtr root)
{
    const xmlNodePtr cannons = newElement(root, "cannons", "cannons");
    const xmlNodePtr cannon = newElement(cannons, "cannon", "cannon");
    LevelFile::writeText(cannon, "type", "rotation");
    LevelFile::writeText(cannon, "pos", CANNON_POSITION);
    LevelFile::writeInteger(cannon, "bulletreloadtime", cannonReloadTime);
    LevelFile::writeReal(cannon, "bulletspeed", cannonBulletSpeed);
    const xmlNodePtr bullets = newElement(cannon, "bullets", "bullets");
    LevelFile::writeText(bullets, "random", "1");
    LevelFile::writeInteger(bullets, "colour-num", cannonColourNum);
    // Only counts above 0 are written. A zero count leaves no bullet element, and loading then
    // keeps defaultCannon's value for that type.
    const struct {
        const char* type;
        int count;
    } specials[] = {{"SFX_RAINBOW", cannonSfxRainbow},
                    {"SFX_SPEED", cannonSfxSpeed},
                    {"SFX_BOMB", cannonSfxBomb},
                    {"SFX_COLOUR_BOMB", cannonSfxColourBomb}};
    for (const auto& special : specials) {
        if (special.count > 0) {
            saveSFXBubble(doc, bullets, "bullet", special.type, true, special.count);
        }
    }
}

// The train element holds its speed, a track with the sections in list order, and a carriages
// element with the counts. Special carriages are written only when their count is above 0.
void LevelEditor::saveTrain(xmlDocPtr doc, xmlNodePtr stations, LETrain& t)
{
    const xmlNodePtr element = newElement(stations, "train", "train");
    LevelFile::writeReal(element, "speed", t.speed);
    const xmlNodePtr track = newElement(element, "track", "trackstation");
    // Black (0,0,0) writes no colour attribute. On load, readTrackColour then finds nothing to
    // parse, and the train keeps makeTrain's colour.
    if (t.red != 0 || t.green != 0 || t.blue != 0) {
        LevelFile::writeColour(track, "colour", LevelFile::RGBColour(t.red, t.green, t.blue));
    }
    DListIterator<TrackSection*> it(&t.sections);
    for (it.toFirst(); it.isValid(); it.next()) {
        it.current()->save(doc, track);
    }
    const xmlNodePtr carriages = newElement(element, "carriages", "carriages");
    LevelFile::writeText(carriages, "random", "1");
    LevelFile::writeInteger(carriages, "colour-num", t.colourNum);
    LevelFile::writeInteger(carriages, "carriage-num", t.carriageNum);
    if (t.sfxRainbowNum > 0) {
        saveSFXBubble(doc, carriages, "carriage", "SFX_RAINBOW", true, t.sfxRainbowNum);
    }
    if (t.sfxSpeedNum > 0) {
        saveSFXBubble(doc, carriages, "carriage", "SFX_SPEED", true, t.sfxSpeedNum);
    }
}

// The level in the file, read by the game's own reader; false with the game's reason.
static bool gameReads(const char* path, ReadFailure* failure)
{
    // The file just written is opened the same way a level file is. A missing document or a root
    // that is not level fails with that reason.
    const xmlDocPtr doc = loadXMLDocument(path);
    if (!doc || !checkRootNode(doc, "level")) {
        if (doc) {
            xmlFreeDoc(doc);
        }
        return failure->fail("Level load failed loading file %s [root node not level]", path);
    }
    // This Level on the video surface is built only so that the game's reader runs on the
    // document. Only the answer is kept; the level itself is dropped on return.
    Level probe(videoSurface());
    const bool read = probe.read(doc, xmlDocGetRootElement(doc), failure);
    // The document is freed whether the read succeeded or not, before the result is returned.
    xmlFreeDoc(doc);
    return read;
}

// The check of a written level: the game's reader must take it.
static bool gameReadsWritten(const char* temporary, void* failure)
{
    // This has the void* shape that writeXMLDocumentSafely passes its check argument in; the
    // pointer is always the ReadFailure that writeDocument was given.
    return gameReads(temporary, static_cast<ReadFailure*>(failure));
}

// Written to a new file of its own beside the target (so no file of the user's is touched),
// read back by the game's reader, and only then renamed over the target: a level the game
// could not play is never saved, and a failed save leaves the old level whole.
bool LevelEditor::writeDocument(xmlDocPtr doc, const char* path, ReadFailure* failure)
{
    // The failure object is shared between the check and this method. If the check filled it, its
    // reason is kept; an empty failure means the writing step itself went wrong.
    if (writeXMLDocumentSafely(doc, path, gameReadsWritten, failure)) {
        return true;
    }
    // The game's reason when its reader refused the file; else the write itself failed.
    return failure->failed() ? false : failure->fail("Failed to save file %s", path);
}

void LevelEditor::saveLevel(const char* path)
{
    // A null path, such as a cancelled file box, does nothing, and the status stays as it was.
    if (!path) {
        return;
    }
    setStatus("Save Level to (%s)", path);
    logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "LevelEditor::saveLevel");
    xmlCheckVersion(20622);
    // An existing file is only logged. The overwrite goes ahead, through writeDocument's rename.
    if (fileExist(path)) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                      "The file %s already exists we are overwriting OK", path);
    }
    // The document is built in memory in full before anything touches the disk.
    const xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("level"));
    xmlDocSetRootElement(doc, root);
    saveCannon(doc, root);
    // Unlike newElement, a failure here is logged and reported in the status, and the document is
    // freed without writing.
    const xmlNodePtr stations = LevelFile::newChild(root, "trainstations");
    if (!stations) {
        logger()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                      "Problem saving trackstation[Failed to create node]");
        statusLabel->setLabelText("Problem saving level");
        xmlFreeDoc(doc);
        return;
    }
    // A train without sections would make a track that no reader accepts.
    DListIterator<LETrain*> it(&trains);
    for (it.toFirst(); it.isValid(); it.next()) {
        if (it.current()->sections.count > 0) {
            saveTrain(doc, stations, *it.current());
        }
    }
    // On a refused or failed write, the document is freed and the file name stays as it was. Only
    // success reaches rememberFileName.
    ReadFailure failure;
    if (!writeDocument(doc, path, &failure)) {
        logger()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Problem saving level [%s]",
                      failure.reason());
        setStatus("Problem saving level [%s]", failure.reason());
        xmlFreeDoc(doc);
        return;
    }
    xmlFreeDoc(doc);
    rememberFileName(path);
    logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "LevelEditor::end saveLevel");
}

// ---- Reading -----------------------------------------------------------------------------

// The nodes of an XPath match, or none.
class Matches {
public:
    // Owns the XPath result and frees it in the destructor; copying is deleted so that the result
    // is freed once.
    Matches(xmlDocPtr doc, xmlNodePtr node, const char* expression)
        : result(searchDocXpath(doc, node, expression))
    {
    }
    ~Matches()
    {
        if (result) {
            xmlXPathFreeObject(result);
        }
    }
    Matches(const Matches&) = delete;
    Matches& operator=(const Matches&) = delete;

    // 0 when the search gave no result or no node set, so loops and the count() == 0 checks cover
    // both cases.
    int count() const
    {
        return result && result->nodesetval ? result->nodesetval->nodeNr : 0;
    }
    // No range check is made here: callers keep i below count(), and at(0) is only taken after
    // count() has been checked.
    xmlNodePtr at(int i) const { return result->nodesetval->nodeTab[i]; }

private:
    xmlXPathObjectPtr result;
};

// Starts at 0, so a bubble whose number readInteger does not store counts as 0.
static int numberOf(xmlNodePtr node)
{
    int number = 0;
    LevelFile::readInteger(node, "number", &number);
    return number;
}

// Any result other than VALUE_OK is logged with the caller's warning; the load goes on either way.
static void readCount(xmlNodePtr node, const char* name, int* out, const char* warning)
{
    if (LevelFile::readInteger(node, name, out) != LevelFile::VALUE_OK) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "%s", warning);
    }
}

// Resetting to the defaults first means a special type missing from the file does not keep the
// count of the work before the load.
void LevelEditor::loadCannon(xmlDocPtr doc, xmlNodePtr cannon)
{
    defaultCannon();
    if (!LevelFile::isElement(cannon, "cannon")) {
        logger()->die(1, SEVERITY_ERROR, "LevelEditor: node trying to load is not cannon but %s",
                      LevelFile::nodeName(cannon));
    }
    if (LevelFile::readReal(cannon, "bulletspeed", &cannonBulletSpeed) != LevelFile::VALUE_OK) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                      "LevelEditor: bulletspeed found but not correct.");
    }
    readCount(cannon, "bulletreloadtime", &cannonReloadTime,
              "LevelEditor: bulletrate found but not correct defaulting");
    // Only the first bullets element is read. Without one, the method returns before populating;
    // loadLevel's populateWindows still refreshes the cannon window afterwards.
    const Matches bullets(doc, cannon, "bullets");
    if (bullets.count() == 0) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Failed to load file");
        return;
    }
    const xmlNodePtr supply = bullets.at(0);
    readCount(supply, "colour-num", &cannonColourNum,
              "LevelEditor: colournum found but not correct defaulting");
    // Only bullets marked special='true' are read. Unknown types fall to default and are ignored,
    // and a type listed twice keeps its last number.
    const Matches specials(doc, supply, "bullet[@special='true']");
    for (int i = 0; i < specials.count(); i++) {
        const LevelFile::AttributeText type(specials.at(i), "type");
        const int number = numberOf(specials.at(i));
        switch (mapSfxResourceID(type.text())) {
        case SFX_RAINBOW:
            cannonSfxRainbow = number;
            break;
        case SFX_SPEED:
            cannonSfxSpeed = number;
            break;
        case SFX_BOMB:
            cannonSfxBomb = number;
            break;
        case SFX_COLOUR_BOMB:
            cannonSfxColourBomb = number;
            break;
        default:
            break;
        }
    }
    populateCannonPropWindow();
}

// A missing or unparsable colour attribute leaves the train with the colour makeTrain gave it.
static void readTrackColour(xmlNodePtr track, LETrain* t)
{
    const LevelFile::AttributeText text(track, "colour");
    logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Track colour %s", text.text());
    LevelFile::RGBColour colour;
    if (LevelFile::parseColour(text.text(), &colour) == LevelFile::VALUE_OK) {
        logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "changing track colour");
        LevelEditor::setTrainColour(t, colour.red, colour.green, colour.blue);
    }
}

// The game's own reading of the sections; each takes its train's colour.
static bool readSections(xmlDocPtr doc, xmlNodePtr track, LETrain* t, ReadFailure* failure)
{
    // The sections are appended to the train by the game's reader, so anything it rejects fails
    // the whole load with its reason.
    if (!Track::readSections(doc, track, &t->sections, failure)) {
        return false;
    }
    DListIterator<TrackSection*> it(&t->sections);
    for (it.toFirst(); it.isValid(); it.next()) {
        // Each section takes the train's pixel colour. Dropping its cached surface makes the next
        // drawing use that colour.
        it.current()->colour = t->colour;
        it.current()->dropCachedSurface();
    }
    return true;
}

bool LevelEditor::loadTrain(xmlDocPtr doc, xmlNodePtr element, LETrain* t,
                            ReadFailure* failure)
{
    // The result of reading speed is not checked; a missing speed keeps makeTrain's value.
    LevelFile::readReal(element, "speed", &t->speed);
    const Matches tracks(doc, element, "track");
    // A train without a track still counts as read, with no sections; saveLevel later skips such a
    // train.
    if (tracks.count() == 0) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Failed to find track");
        return true;
    }
    // Only the first track element of the train is used, for both the colour and the sections.
    readTrackColour(tracks.at(0), t);
    if (!readSections(doc, tracks.at(0), t, failure)) {
        return false;
    }
    // Missing carriages also counts as read; the carriage counts keep makeTrain's values.
    const Matches supplies(doc, element, "carriages");
    if (supplies.count() == 0) {
        logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Failed to find carriages");
        return true;
    }
    const xmlNodePtr carriages = supplies.at(0);
    readCount(carriages, "colour-num", &t->colourNum,
              "LevelEditor: colournum found but not correct defaulting");
    readCount(carriages, "carriage-num", &t->carriageNum,
              "LevelEditor: carriage-num found but not correct defaulting");
    // Only rainbow and speed specials are held for carriages; other special types are ignored.
    const Matches specials(doc, carriages, "carriage[@special='true']");
    for (int i = 0; i < specials.count(); i++) {
        const LevelFile::AttributeText type(specials.at(i), "type");
        const SFX kind = mapSfxResourceID(type.text());
        if (kind == SFX_RAINBOW) {
            t->sfxRainbowNum = numberOf(specials.at(i));
        } else if (kind == SFX_SPEED) {
            t->sfxSpeedNum = numberOf(specials.at(i));
        }
    }
    return true;
}

// The work in hand is left as it was; the windows show it again.
void LevelEditor::failLoad(const char* path, const ReadFailure& failure)
{
    logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Failed to load file %s", path);
    logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Problem loading level [%s]",
                  failure.reason());
    setStatus("Problem loading level [%s]", failure.reason());
}

// Every train element anywhere in the document, in document order, onto the list; false
// when there is none or one does not read.
bool LevelEditor::loadTrains(xmlDocPtr doc, xmlNodePtr root, List<LETrain*>* into,
                             ReadFailure* failure)
{
    // "//train" searches the whole document, not only under trainstations, so a train element
    // anywhere is taken.
    const Matches elements(doc, root, "//train");
    if (elements.count() == 0) {
        return failure->fail("no train found");
    }
    for (int i = 0; i < elements.count(); i++) {
        LETrain* const t = makeTrain();
        // The train joins the list before it is read, so one that fails is still freed by the
        // caller's deleteTrains.
        into->append(t);
        if (!loadTrain(doc, elements.at(i), t, failure)) {
            return false;
        }
    }
    return true;
}

void LevelEditor::loadFirstCannon(xmlDocPtr doc, xmlNodePtr root)
{
    // Only the first cannon anywhere in the document is loaded; any others are ignored.
    const Matches cannons(doc, root, "//cannon");
    if (cannons.count() > 0) {
        loadCannon(doc, cannons.at(0));
        return;
    }
    logger()->log(SEVERITY_WARNING, SEVERITY_WARNING, "Failed to find any cannons defaulting");
    defaultCannon();
}

// The trains read become the model, the first of them current.
void LevelEditor::takeTrains(List<LETrain*>* loaded)
{
    // The old model is freed before the loaded trains take its place.
    clearTrains();
    // The pointers move head by head, so loaded ends empty, and loadLevel's later deleteTrains
    // frees nothing the model now owns.
    while (loaded->count > 0) {
        trains.append(loaded->head->data);
        loaded->removeHead();
    }
    // The iterator is rebuilt on the new list, since the old one pointed into what clearTrains
    // just emptied.
    currentTrain = DListIterator<LETrain*>(&trains);
    currentTrain.toFirst();
    showCurrentTrain();
}

// Every window from the model, so that none holds values of the work before a load.
void LevelEditor::populateWindows()
{
    highlightTrackSection();
    populateTrainPropWindow();
    populateCannonPropWindow();
    populateGridPropWindow();
}

// The whole file is read before anything of the model changes: a file that does not read
// leaves the work as it was.
void LevelEditor::loadLevel(const char* path)
{
    // A null path, such as a cancelled file box, does nothing.
    if (!path) {
        return;
    }
    setStatus("Load Level %s", path);
    logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "LevelEditor::loadLevel");
    ReadFailure failure;
    XMLFileRead file;
    const xmlDocPtr doc = loadXMLDocument(path, &file, false);
    List<LETrain*> loaded;
    bool read = false;
    // Without a document the reason names a non-regular file when the reader flagged one;
    // otherwise the text is not XML.
    if (!doc) {
        failure.fail("%s", file.notRegularFile ? NOT_A_REGULAR_FILE : "not an XML document");
    } else if (!checkRootNode(doc, "level")) {
        failure.fail("root node not level");
    } else {
        const xmlNodePtr root = xmlDocGetRootElement(doc);
        // takeTrains and the cannon read run only after every train has read. On failure, trains
        // and the cannon fields are untouched.
        read = loadTrains(doc, root, &loaded, &failure);
        if (read) {
            takeTrains(&loaded);
            loadFirstCannon(doc, root);
        }
    }
    if (doc) {
        xmlFreeDoc(doc);
    }
    // After a success this frees nothing; after a failure it frees the trains read before the one
    // that failed.
    deleteTrains(&loaded);
    // The windows are refreshed on both paths; after a failure they show the unchanged work again.
    populateWindows();
    if (!read) {
        failLoad(path, failure);
        return;
    }
    // The file name changes only when the whole load succeeded.
    rememberFileName(path);
    logger()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "LevelEditor::end loadLevel");
}
