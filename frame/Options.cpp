#include "frame/Options.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/SafeFile.h"

Options* Options::_instance = nullptr;

static const char* const OPTIONS_FILE = "configuration.xml";

Options* Options::Instance()
{
    if (!_instance) {
        _instance = new Options();
        _instance->loadOptions();
    }
    return _instance;
}

void Options::forget()
{
    Options* const old = _instance;
    _instance = nullptr;
    if (old) {
        // The destructor would write the file; forgetting leaves it untouched.
        old->saveOnDestroy = false;
        delete old;
    }
}

Options::Options()
    : saveOnDestroy(true), fileLeftAsItIs(false), bytesAsRead(nullptr), sizeAsRead(0)
{
    setDefaults();
}

Options::~Options()
{
    if (saveOnDestroy) {
        saveOptions();
    }
    std::free(bytesAsRead);
}

void Options::setSoundEnabled(const bool enabled)
{
    soundEnabled = enabled;
    saveOptions();
}

void Options::setMusicVolume(const unsigned char volume)
{
    musicVolume = volume;
    saveOptions();
}

void Options::setEffectVolume(const unsigned char volume)
{
    effectVolume = volume;
    saveOptions();
}

void Options::setCredits(const int value)
{
    if (value < -1) {
        credits = -1;
    } else if (value == 0) {
        credits = 1;
    } else {
        credits = value;
    }
    saveOptions();
}

void Options::setMouseEnabled(const bool enabled)
{
    mouseEnabled = enabled;
    saveOptions();
}

void Options::setMouseSensitivity(const int value)
{
    mouseSensitivity = value < 1 ? 1 : (value > 100 ? 100 : value);
    saveOptions();
}

void Options::setFireKey(const int key)
{
    fireKey = key;
    saveOptions();
}

void Options::setSwapKey(const int key)
{
    swapKey = key;
    saveOptions();
}

void Options::setCannonLeftKey(const int key)
{
    cannonLeftKey = key;
}

void Options::setCannonRightKey(const int key)
{
    cannonRightKey = key;
    saveOptions();
}

// Reads one attribute as a decimal integer; false when it is missing or empty.
static bool readNumber(const xmlNodePtr node, const char* name, long& value)
{
    xmlChar* const text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!text) {
        return false;
    }
    const bool present = text[0] != '\0';
    if (present) {
        value = std::strtol(reinterpret_cast<const char*>(text), nullptr, 10);
    }
    xmlFree(text);
    return present;
}

static void readBool(const xmlNodePtr node, const char* name, bool& field)
{
    long value = 0;
    if (readNumber(node, name, value)) {
        field = value != 0;
    }
}

static void readByte(const xmlNodePtr node, const char* name, unsigned char& field)
{
    long value = 0;
    if (readNumber(node, name, value)) {
        field = static_cast<unsigned char>(value & 0xff);
    }
}

static void readInt(const xmlNodePtr node, const char* name, int& field)
{
    long value = 0;
    if (readNumber(node, name, value)) {
        field = static_cast<int>(value);
    }
}

// The one element of that name under the root, or null with the option's warning. An
// element given more than once is not read: which one the player meant is not known.
static xmlNodePtr findOptionElement(const xmlDocPtr doc, const xmlNodePtr root, const char* name,
                                    bool& givenTwice)
{
    const xmlXPathObjectPtr result = searchDocXpath(doc, root, name);
    const int matches = result && result->nodesetval ? result->nodesetval->nodeNr : 0;
    xmlNodePtr const found = matches == 1 ? result->nodesetval->nodeTab[0] : nullptr;
    if (result) {
        xmlXPathFreeObject(result);
    }
    if (matches > 1) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Options: the %s option is given more than once, so none of it is "
                             "read", name);
        givenTwice = true;
    } else if (!found) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Options: failed to find the %s option", name);
    }
    return found;
}

void Options::setDefaults()
{
    soundEnabled = true;
    musicVolume = 64;
    effectVolume = 64;
    credits = 3;
    mouseEnabled = true;
    mouseSensitivity = 1;
    fireKey = 120;
    swapKey = 98;
    cannonLeftKey = 276;
    cannonRightKey = 275;
}

Options::Reading Options::readDocument(const xmlDocPtr doc)
{
    const xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Options load failed [Empty Document]");
        return NOT_READ;
    }
    // Another root is read on: its children are still the player's settings.
    const bool otherRoot = !checkRootNode(doc, "options");
    if (otherRoot) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Options load failed [root node not options]");
    }
    bool givenTwice = false;
    xmlNodePtr node = findOptionElement(doc, root, "sound", givenTwice);
    if (node) {
        readBool(node, "enabled", soundEnabled);
        readByte(node, "musicvolume", musicVolume);
        readByte(node, "effectvolume", effectVolume);
    }
    node = findOptionElement(doc, root, "game", givenTwice);
    if (node) {
        readInt(node, "credits", credits);
    }
    node = findOptionElement(doc, root, "mouse", givenTwice);
    if (node) {
        readBool(node, "enabled", mouseEnabled);
        readInt(node, "sensitivity", mouseSensitivity);
    }
    node = findOptionElement(doc, root, "key", givenTwice);
    if (node) {
        readInt(node, "fire", fireKey);
        readInt(node, "swap", swapKey);
        readInt(node, "left", cannonLeftKey);
        readInt(node, "right", cannonRightKey);
    }
    return otherRoot || givenTwice ? READ_BUT_NOT_AS_WRITTEN : READ_AS_WRITTEN;
}

// A missing element or attribute leaves its default. A file that does not parse is kept
// aside with its bytes, and the game goes on with the defaults, which the next save writes.
// One that parses but is not as the game writes it (another root, an element twice) is read
// as far as it goes; the first save would lose what was not read, so the bytes as read are
// held until then and copied beside it first.
void Options::loadOptions()
{
    // Anything under the name counts, a file that cannot be opened too: it is not read,
    // so its bytes are kept before the defaults are written.
    if (!pathTaken(OPTIONS_FILE)) {
        return;
    }
    XMLFileRead read;
    const xmlDocPtr doc = loadXMLDocument(OPTIONS_FILE, &read, true);
    const Reading reading = doc ? readDocument(doc) : NOT_READ;
    if (doc) {
        xmlFreeDoc(doc);
    }
    if (reading == READ_BUT_NOT_AS_WRITTEN) {
        std::free(bytesAsRead);
        bytesAsRead = read.bytes;
        sizeAsRead = read.size;
        return;
    }
    std::free(read.bytes);
    if (reading == NOT_READ) {
        setDefaults();
        fileLeftAsItIs = !keepUnreadableFile(OPTIONS_FILE);
    }
}

// Whether the name is one the game gives a copy of the file: the file's name, ".replaced-"
// and the six letters or digits of mkstemp. No other name is touched, a player's own among
// them.
static bool copyAsideName(const char* name)
{
    static const char* const MARK = ".replaced-";
    const size_t fileLength = std::strlen(OPTIONS_FILE);
    const size_t markLength = std::strlen(MARK);
    if (std::strncmp(name, OPTIONS_FILE, fileLength) != 0
        || std::strncmp(name + fileLength, MARK, markLength) != 0
        || std::strlen(name) != fileLength + markLength + 6) {
        return false;
    }
    for (const char* c = name + fileLength + markLength; *c; c++) {
        const bool letterOrDigit =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

// Whether the open regular file holds exactly these bytes.
static bool holdsBytes(const int descriptor, const char* bytes, const size_t size)
{
    char block[4096];
    size_t compared = 0;
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof(block));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0 && compared == size;
        }
        const size_t length = static_cast<size_t>(got);
        if (length > size - compared || std::memcmp(block, bytes + compared, length) != 0) {
            return false;
        }
        compared += length;
    }
}

// Looks through the copies kept beside the file in the working folder: removes each empty
// one, which a run killed between making the copy's name and writing its bytes leaves, and
// gives the name of one that holds exactly these bytes (freed with free), or null. Only
// regular files count, never followed through a link (a link to the file itself would lose
// its bytes when the file is replaced) and never waited on; the one found is synced to the
// device, as a copy made now would be.
static char* findCopyAside(const char* bytes, const size_t size)
{
    DIR* const listing = opendir(".");
    if (!listing) {
        return nullptr;
    }
    char* found = nullptr;
    while (const dirent* const entry = readdir(listing)) {
        if (!copyAsideName(entry->d_name)) {
            continue;
        }
        const int descriptor =
            openat(dirfd(listing), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        struct stat info;
        const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
        if (regular && info.st_size == 0) {
            if (unlinkat(dirfd(listing), entry->d_name, 0) == 0) {
                Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                                     "Removed %s, an empty copy left by a save that did not "
                                     "finish", entry->d_name);
            }
        } else if (regular && !found && static_cast<size_t>(info.st_size) == size
                   && holdsBytes(descriptor, bytes, size) && fsync(descriptor) == 0) {
            found = duplicateString(entry->d_name);
        }
        close(descriptor);
    }
    closedir(listing);
    return found;
}

// Why the file may not be written over, or null when it may: the copy of a file read though
// it was not as the game writes it is made first, and a save that cannot make it writes
// nothing. A copy of the same bytes that stands already, as a run whose save failed after its
// copy leaves it, is that copy: no other is made. Another copy of the game saving at the same
// time makes its copy under the working folder's lock too, so its copy, empty until the
// bytes are in, is never removed as one an unfinished save left, nor made twice; one that
// holds the lock past the wait is taken for hung, and the bytes wait for the next save.
const char* Options::whyNotWritable()
{
    if (fileLeftAsItIs) {
        return "Failed to save file";
    }
    if (!bytesAsRead) {
        return nullptr;
    }
    const FolderLock lock(".", FolderLock::SAVE_WAIT_MILLISECONDS);
    if (!lock.granted()) {
        return "Failed to lock the working folder";
    }
    char* const standing = findCopyAside(bytesAsRead, sizeAsRead);
    if (standing) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "A copy of %s is already kept as %s", OPTIONS_FILE, standing);
        std::free(standing);
    } else if (!keepCopyAside(OPTIONS_FILE, bytesAsRead, sizeAsRead)) {
        return "Failed to save file";
    }
    std::free(bytesAsRead);
    bytesAsRead = nullptr;
    sizeAsRead = 0;
    return nullptr;
}

static void writeNumber(const xmlNodePtr node, const char* name, const long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", value);
    xmlNewProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(text));
}

static xmlNodePtr addElement(const xmlNodePtr parent, const char* name)
{
    return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

void Options::saveOptions()
{
    const xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("options"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr node = addElement(root, "sound");
    writeNumber(node, "enabled", soundEnabled ? 1 : 0);
    writeNumber(node, "musicvolume", musicVolume);
    writeNumber(node, "effectvolume", effectVolume);
    node = addElement(root, "game");
    writeNumber(node, "credits", credits);
    node = addElement(root, "mouse");
    writeNumber(node, "enabled", mouseEnabled ? 1 : 0);
    writeNumber(node, "sensitivity", mouseSensitivity);
    node = addElement(root, "key");
    writeNumber(node, "fire", fireKey);
    writeNumber(node, "swap", swapKey);
    writeNumber(node, "left", cannonLeftKey);
    writeNumber(node, "right", cannonRightKey);
    // A file that did not read and could not be kept aside is never written over, nor one
    // read as far as it went whose copy could not be made.
    const char* failure = whyNotWritable();
    if (!failure && !writeXMLDocumentSafely(doc, OPTIONS_FILE)) {
        failure = "Failed to save file";
    }
    if (failure) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Problem saving options table [%s]",
                             failure);
    }
    xmlFreeDoc(doc);
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "options::end saving");
}
