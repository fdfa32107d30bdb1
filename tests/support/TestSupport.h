#ifndef QUENDREL_TESTSUPPORT_H
#define QUENDREL_TESTSUPPORT_H

#include <SDL/SDL.h>

#include <string>

// A temporary game tree: a working folder with the data folders beside it, made current
// for the life of the object, as the game expects ("../gfx/", "../themes/" and so on).
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return rootPath; }
    std::string work() const { return rootPath + "/work"; }
    // Writes a file below the root (folders are made as needed).
    void write(const std::string& relative, const std::string& content) const;
    std::string path(const std::string& relative) const { return rootPath + "/" + relative; }

private:
    std::string rootPath;
    std::string previousFolder;
};

// The screen, mixer and joystick opened once per test process, headless.
SDL_Surface* testScreen();
// Puts the singletons and the frame loop back to how a run starts.
void resetGameState();
std::string readFile(const std::string& path);
// Makes the folder and every folder above it that is missing.
void makeFolders(const std::string& path);
bool fileExists(const std::string& path);
// Runs the frame loop for n frames with the fake clock moving 33 ms a frame.
void runFrames(int n);

#endif
