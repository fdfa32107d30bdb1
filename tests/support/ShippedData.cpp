/*
 * Builds a scratch working tree of links to the shipped gfx, snd and themes folders and to each
 * file in the shipped levels folder, moves the process into its work folder, and reads the shipped
 * game files with libxml2 to list and weigh their levels. ShippedTree's constructor records the
 * current folder, makes the scratch root and calls build; the destructor goes back to the recorded
 * folder and removes the root. readShippedLevels hands each .gms file to readGame, and
 * heaviestLevel weighs every entry through weighLevel, whose relative level path only resolves
 * from that work folder.
 */
#include "tests/support/ShippedData.h"

#include <dirent.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "frame/Log.h"
#include "frame/QuendrelWorld.h"
#include "world/CarriageFactory.h"
#include "world/Level.h"
#include "world/Train.h"
#include "world/TrainStation.h"
#include "tests/support/ScratchFolder.h"

static const char* const LEVELS = "levels";

// On failure the reason goes to stderr and false is returned, so build stops at the first link
// that cannot be made.
static bool linkTo(const std::string& target, const std::string& link)
{
    if (symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "cannot link %s to %s: %s\n", link.c_str(), target.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

static bool makeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0) {
        std::fprintf(stderr, "%s\n", cannotMake(path, errno).c_str());
        return false;
    }
    return true;
}

// Names starting with '.' are skipped, which drops '.', '..' and hidden files; a folder that
// cannot be opened gives an empty list because the loop ends at once on a null dir.
static std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* const dir = opendir(folder.c_str());
    while (dirent* const entry = dir ? readdir(dir) : nullptr) {
        if (entry->d_name[0] != '.') {
            names.push_back(entry->d_name);
        }
    }
    if (dir) {
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ShippedTree::ShippedTree(const std::string& dataFolder) : made(false)
{
    char current[4096];
    // previousFolder stays empty when getcwd fails, and the destructor then does not try to go
    // back.
    previousFolder = getcwd(current, sizeof(current)) ? current : "";
    std::string failure;
    root = scratchFolder(scratchParent(), "shipped", &failure);
    if (root.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return;
    }
    // made is true only when every link, both folders and the chdir succeeded, and only then is
    // the log run restarted.
    made = build(dataFolder);
    if (made) {
        Log::Instance()->restartRun();
    }
}

bool ShippedTree::build(const std::string& dataFolder)
{
    for (const char* folder : {"gfx", "snd", "themes"}) {
        if (!linkTo(dataFolder + "/" + folder, root + "/" + folder)) {
            return false;
        }
    }
    const std::string levels = root + "/" + LEVELS;
    // work is the folder the process enters, so "../levels/" from there reaches the linked levels.
    if (!makeFolder(levels) || !makeFolder(root + "/work")) {
        return false;
    }
    for (const std::string& name : folderEntries(dataFolder + "/" + LEVELS)) {
        if (!linkTo(dataFolder + "/" + LEVELS + "/" + name, levels + "/" + name)) {
            return false;
        }
    }
    // The chdir comes last, so a build that fails at any step leaves the process in its previous
    // folder.
    if (chdir((root + "/work").c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s/work: %s\n", root.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

ShippedTree::~ShippedTree()
{
    if (!root.empty() && !previousFolder.empty() && chdir(previousFolder.c_str()) != 0) {
        std::fprintf(stderr, "cannot go back to %s\n", previousFolder.c_str());
    }
    // The links are removed, never what they point to.
    removeTree(root);
}

std::string ShippedTree::writeSoloGame(const ShippedLevel& level) const
{
    // Without its tree the path would lead to /levels.
    if (!made) {
        return "";
    }
    const std::string name = "solo.gms";
    // Every call truncates the same solo.gms, so only the level written last stays; the returned
    // name is relative to the levels folder.
    std::ofstream out(root + "/" + LEVELS + "/" + name, std::ios::binary | std::ios::trunc);
    out << "<game><level src=\"" << level.src << "\" theme=\"" << level.theme
        << "\"/></game>\n";
    return name;
}

static std::string attribute(xmlNodePtr node, const char* name)
{
    xmlChar* const value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

static bool isElement(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE
           && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

static void readGame(const std::string& folder, const std::string& file,
                     std::vector<ShippedLevel>* levels)
{
    // NONET keeps the parser off the network and NOBLANKS drops whitespace-only text nodes; an
    // unreadable file gives a null doc and adds no levels.
    xmlDocPtr const doc = xmlReadFile((folder + "/" + file).c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    xmlNodePtr const root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // Only level elements are counted, from 1 within each game file.
    int number = 0;
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
        if (isElement(node, "level")) {
            levels->push_back({file, attribute(node, "src"), attribute(node, "theme"), ++number});
        }
    }
    xmlFreeDoc(doc);
}

std::vector<ShippedLevel> readShippedLevels(const std::string& dataFolder)
{
    const std::string folder = dataFolder + "/" + LEVELS;
    std::vector<ShippedLevel> levels;
    for (const std::string& name : folderEntries(folder)) {
        // The size check needs at least one character before ".gms", so a file named just ".gms"
        // is skipped.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gms") == 0) {
            readGame(folder, name, &levels);
        }
    }
    return levels;
}

LevelWeight weighLevel(const ShippedLevel& shipped)
{
    Level level(screen);
    level.load("../levels/", shipped.src.c_str());
    // Carriages still in each station's factory count alongside those already on its train.
    LevelWeight weight = {level.getStationCount(), 0};
    for (int s = 0; s < weight.stations; s++) {
        TrainStation* const station = level.getStation(s);
        weight.carriages += static_cast<int>(station->getCarriageFactory()->count()
                                             + station->getTrain()->carriageCount());
    }
    return weight;
}

const ShippedLevel* heaviestLevel(const std::vector<ShippedLevel>& levels,
                                  LevelWeight* weight)
{
    const ShippedLevel* heaviest = nullptr;
    LevelWeight most = {0, 0};
    for (const ShippedLevel& level : levels) {
        const LevelWeight w = weighLevel(level);
        // Ties on carriages go to more stations: with most at {3 stations, 30 carriages}, {4, 30}
        // wins and {2, 30} does not; a full tie keeps the earlier level.
        const bool heavier = w.carriages > most.carriages
                             || (w.carriages == most.carriages && w.stations > most.stations);
        // The first entry is always taken, even one that weighs {0, 0}.
        if (!heaviest || heavier) {
            heaviest = &level;
            most = w;
        }
    }
    // The weight is optional; for an empty list it is set to {0, 0} and null is returned.
    if (weight) {
        *weight = most;
    }
    return heaviest;
}
