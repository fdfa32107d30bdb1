#ifndef QUENDREL_SHIPPEDDATA_H
#define QUENDREL_SHIPPEDDATA_H

#include <string>
#include <vector>

// The shipped games and levels as the game meets them, for the frame benchmark and the
// soak: a working folder of its own with the data folders beside it.

// One level entry of a shipped game file.
struct ShippedLevel {
    std::string game;   // the game file that lists it ("Hard Ride.gms")
    std::string src;    // its level file ("hard-06.xml")
    std::string theme;  // the theme the game file gives it
    int number;         // its place in the game, from 1
};

// How much a level asks of a frame: its train stations and all the carriages they hold.
struct LevelWeight {
    int stations;
    int carriages;
};

// A working folder with links to the shipped gfx, snd and themes folders and a levels folder
// of links to every shipped file, so that game files of one level can be written beside them,
// in the folder of scratchParent() (tests/support/ScratchFolder.h). It is the current folder
// for the object's life and is removed with it.
class ShippedTree {
public:
    explicit ShippedTree(const std::string& dataFolder);
    ~ShippedTree();
    ShippedTree(const ShippedTree&) = delete;
    ShippedTree& operator=(const ShippedTree&) = delete;

    // False when the folder could not be made; the line that says where and why went to
    // stderr, and nothing was written.
    bool ready() const { return made; }
    // Writes a game file of the one level into the levels folder; returns its name, "" (and
    // writes nothing) when the tree was not made.
    std::string writeSoloGame(const ShippedLevel& level) const;

private:
    bool build(const std::string& dataFolder);

    std::string root;
    std::string previousFolder;
    bool made;
};

// Every level entry of every game file in the data folder's levels, game files in name
// order and levels as their game lists them.
std::vector<ShippedLevel> readShippedLevels(const std::string& dataFolder);

// Reads the level with the game's own reader (the media layer must be open and the
// current folder a working folder with the levels beside it).
LevelWeight weighLevel(const ShippedLevel& level);

// The level with the most carriages, and of those the one with the most stations; the
// first of them in game order. Null when there are none.
const ShippedLevel* heaviestLevel(const std::vector<ShippedLevel>& levels, LevelWeight* weight);

#endif
