#ifndef QUENDREL_SCRATCHFOLDER_H
#define QUENDREL_SCRATCHFOLDER_H

#include <string>

// Everything the tests' programs make (the tests, the soak, the frame benchmark, the fuzz
// targets and the tools they run) goes under their build folder's tmp/, compiled in as
// QUENDREL_TEST_TMPDIR, never in the machine's temporary folders: a run killed outright then
// leaves nothing outside the checkout, and the next run that takes the build folder's turn
// empties it. Nothing here needs the test framework.

// Makes the build folder's tmp/ where it is missing (never a folder above it: those are the
// build's) and points TMPDIR and TEST_TMPDIR at it, for this process and whatever it starts.
// False where it cannot be made; the line that says where and why went to stderr.
bool settleInBuildTmpFolder();

// Where this process makes a folder of its own: TMPDIR where it is set, else the build
// folder's tmp/ (made where it is missing).
std::string scratchParent();

// A new folder in parent for this process's own use, WHAT-XXXXXX, its name made by mkdtemp
// and so unique among those of every process that makes its folders there at once. "" where
// none could be made, or parent is not an absolute path, with the line that says where and
// why in *failure. The caller removes it.
std::string scratchFolder(const std::string& parent, const std::string& what,
                          std::string* failure);

// The line that says the folder at path could not be made, and why (errno's error).
std::string cannotMake(const std::string& path, int error);

// Says the line on stderr and ends the process at once with status 1, so that a helper that
// has no folder of its own writes nothing anywhere and the test it serves fails.
[[noreturn]] void endForLackOfFolder(const std::string& line);

// The folder of this test process's own in the build folder's tmp/, which holds its scratch
// trees and its bubble theme; "" before the process has one. A death test's child runs its
// test again from the start and must work in its parent's trees: it finds the folder in the
// environment (QUENDREL_TEST_PROCESS_FOLDER), which a child inherits.
std::string testProcessFolder();
// Makes this process a folder of its own, named for the program, and names it in the
// environment for the children of its death tests. False where it cannot; the line that says
// where and why went to stderr.
bool makeTestProcessFolder(const std::string& program);

// Removes the tree, depth first, never following a link nor crossing into another file
// system, so that only what the tree itself holds goes; what cannot be removed stays, and
// an empty path removes nothing. Whether the tree is gone.
bool removeTree(const std::string& path);

#endif
